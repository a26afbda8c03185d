// CSV as spreadsheets write it and the blank-separated text of instruments.
#include <gtest/gtest.h>

#include "exchange/csv.h"

namespace cheheng::exchange {
namespace {

using Fields = std::vector<std::string>;

struct Expected {
    int line;
    Fields fields;
    bool unterminated = false;
};

void expectRecords(std::string_view text, CsvOptions options, const std::vector<Expected>& expected) {
    const std::vector<CsvRecord> records = readCsv(text, options);
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].line, expected[i].line);
        EXPECT_EQ(records[i].fields, expected[i].fields);
        EXPECT_EQ(records[i].unterminatedQuote, expected[i].unterminated);
    }
}

TEST(CsvReader, QuotingAndLineEndsAsSpreadsheetsWriteThem) {
    // Quoted commas and quotes, a cell holding a line break, every kind of line end.
    expectRecords("a,\"b,c\",\"d\"\"e\"\r\n"
                  "\"two\r\nlines\",x\n"
                  "\n"
                  "cr,only\r"
                  "last,,",
                  {},
                  {{1, {"a", "b,c", "d\"e"}},
                   {2, {"two\r\nlines", "x"}},
                   {4, {""}},
                   {5, {"cr", "only"}},
                   {6, {"last", "", ""}}});
    // A line end at the very end makes no record; text after a closing quote and a
    // quote inside a field stay as they are.
    expectRecords("\"ab\"c,d\"e\r\n", {}, {{1, {"abc", "d\"e"}}});
    expectRecords("", {}, {});
    // A quote never closed runs to the end.
    expectRecords("1,2\n\"open,3\n4", {}, {{1, {"1", "2"}}, {2, {"open,3\n4"}, true}});
}

TEST(CsvReader, PointFilesEndARecordAtTheLineEndEvenInsideAQuote) {
    const CsvOptions perLine{Separator::Comma, false};
    expectRecords("\"P1,0,1\n2,3\r\n", perLine, {{1, {"P1,0,1"}, true}, {2, {"2", "3"}}});
}

TEST(CsvReader, BlankSeparatedFieldsAreRunsOfSpacesAndTabs) {
    const CsvOptions blanks{Separator::Blanks, false};
    expectRecords("  P1   100.5\t200  \r\n"
                  "\"P 2\" \"\" 3\n"
                  "\t \n"
                  "a\"b c",
                  blanks, {{1, {"P1", "100.5", "200"}}, {2, {"P 2", "", "3"}}, {3, {}}, {4, {"a\"b", "c"}}});
    EXPECT_TRUE(readCsv("\t \n", blanks)[0].blank());
    EXPECT_TRUE(readCsv(" , ,\n")[0].blank());
    EXPECT_FALSE(readCsv(" ,x\n")[0].blank());
}

TEST(CsvWriter, QuotesWhatWouldSplitAFieldAndReadsBack) {
    EXPECT_EQ(csvLine(Fields{"K0+600", "", "1,5", "say \"hi\""}, Separator::Comma),
              "K0+600,,\"1,5\",\"say \"\"hi\"\"\"\r\n");
    EXPECT_EQ(csvLine(Fields{"P 1", "", "2", "", ""}, Separator::Blanks, "\n"), "\"P 1\" \"\" 2\n");
    EXPECT_EQ(csvField("a\nb", Separator::Comma), "\"a\nb\"");

    const std::vector<Fields> records = {
        {"a", "b,c", "\"", ""}, {"桩号", "two\r\nlines", " lead", "tab\there"}, {"", ""}};
    for (const Fields& f : records) {
        const std::vector<CsvRecord> back = readCsv(csvLine(f, Separator::Comma));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].fields, f);
    }
    const Fields blanks = {"P 1", "", "x\"y", "\t", "end"};
    const std::vector<CsvRecord> back =
        readCsv(csvLine(blanks, Separator::Blanks), {Separator::Blanks, false});
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, blanks);
}

} // namespace
} // namespace cheheng::exchange
