#include "input_lines.h"

#include "exchange/text_file.h"

namespace cheheng::cli {

bool readLine(std::istream& in, std::string& line, bool& overlong) {
    line.clear();
    overlong = false;
    std::streambuf* from = in.rdbuf();
    const std::size_t limit = exchange::inputLimits().lineBytes;
    using Traits = std::char_traits<char>;
    Traits::int_type c = from->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    for (; !Traits::eq_int_type(c, Traits::eof()); c = from->sbumpc()) {
        if (c == '\n') return true;
        if (c == '\r') {
            // sgetc looks without taking, so after a lone CR the next line's first character stays
            // in the stream.
            if (from->sgetc() == '\n') from->sbumpc();
            return true;
        }
        if (line.size() < limit)
            line.push_back(Traits::to_char_type(c));
        else
            overlong = true;
    }
    // A last line without a terminator still counts; after a final terminator the next call
    // returns false at once.
    return true;
}

void eachInputLine(std::istream& in, std::ostream& err, int& status,
                   const std::function<void(int number, std::string_view text)>& row) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::string line;
    bool overlong = false;
    for (int number = 1; readLine(in, line, overlong); ++number) {
        if (overlong) {
            err << "第 " << number << " 行：" << exchange::overlongLineText() << "，未读\n";
            status = 1;
            continue;
        }
        std::string_view text = line;
        if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        if (!text.empty()) row(number, text);
    }
}

} // namespace cheheng::cli
