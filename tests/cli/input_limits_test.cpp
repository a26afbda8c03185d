// Oversized and malformed inputs, reader by reader: each one's exit status, its
// message, and the memory the tool took for it, measured by getrusage around a
// child process that runs the tool in-process (its standard input a pipe, so that
// a long input is not held by the test).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "cli_test_support.h"
#include "exchange/text_file.h"

namespace cheheng::cli::test {
namespace {

namespace fs = std::filesystem;

struct Finding {
    int status = -1;
    std::string out, err;
    long peakKiB = 0; // the child's peak resident memory
};

// Runs the tool in a child on `args`; `feed` writes its standard input (closed
// after). `limits` are the readers' limits in the child.
Finding runInChild(const std::vector<std::string>& args, const std::function<void(int)>& feed,
                   exchange::InputLimits limits = {}) {
    const fs::path dir = fs::temp_directory_path() / ("cheheng-limits-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int input[2];
    if (::pipe(input) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(input[1]);
        ::dup2(input[0], 0);
        exchange::inputLimits() = limits;
        std::ofstream out(dir / "out"), err(dir / "err");
        std::ios::sync_with_stdio(false);
        const int status = runCli(args, std::cin, out, err);
        out.close();
        err.close();
        ::_exit(status);
    }
    ::close(input[0]);
    // A tool that stops reading early (a bound met) closes the pipe: the feed then
    // ends with EPIPE instead of the test by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        if (feed) feed(input[1]);
        ::close(input[1]);
    });
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    writer.join();
    Finding f;
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    f.peakKiB = usage.ru_maxrss;
    const auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    f.out = bytes(dir / "out");
    f.err = bytes(dir / "err");
    fs::remove_all(dir);
    return f;
}

void feedText(int fd, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return; // the tool stopped reading
        at += static_cast<std::size_t>(n);
    }
}

// `count` bytes of 'x' without a line end, in pieces, never held whole.
void feedLongLine(int fd, std::size_t count) {
    const std::string piece(1 << 16, 'x');
    for (std::size_t sent = 0; sent < count; sent += piece.size())
        if (::write(fd, piece.data(), piece.size()) <= 0) return;
}

class Files {
  public:
    Files() : dir_(fs::temp_directory_path() / ("cheheng-limits-files-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Files() { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

  private:
    fs::path dir_;
};

// A LandXML file of one straight alignment of 100 m, written piece by piece so that
// the test never holds it: `root` adds to the document before the alignments,
// `attribute` is written into the alignment's start tag.
std::string writeLandXml(const Files& files, const std::string& name,
                         const std::function<void(std::ostream&)>& root,
                         const std::function<void(std::ostream&)>& attribute = {}) {
    std::ofstream out(files.path(name), std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\">\n<Units><Metric "
           "linearUnit=\"meter\"/></Units>\n";
    if (root) root(out);
    out << "<Alignments><Alignment name=\"A\" staStart=\"0\"";
    if (attribute) attribute(out);
    out << "><CoordGeom><Line><Start>0 0</Start><End>100 0</End></Line></CoordGeom></Alignment>"
           "</Alignments>\n</LandXML>\n";
    return files.path(name);
}

// A terrain surface of `megabytes` MB, of points of 6-decimal coordinates.
void writeSurface(std::ostream& out, std::size_t megabytes) {
    out << "<Surfaces><Surface name=\"地面\"><Definition surfType=\"TIN\"><Pnts>\n";
    const std::size_t bytes = megabytes << 20;
    for (std::size_t written = 0, id = 1; written < bytes; ++id) {
        const std::string p = "<P id=\"" + std::to_string(id) + "\">" + std::to_string(3000000 + id) +
                              ".123456 500123.654321 35.125</P>\n";
        out << p;
        written += p.size();
    }
    out << "</Pnts></Definition></Surface></Surfaces>\n";
}

// Under AddressSanitizer freed memory stays held in its quarantine (256 MB at most)
// and the shadow takes an eighth more: room for that, and only there.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSanitizerSlackMiB = 512;
#else
constexpr long kSanitizerSlackMiB = 0;
#endif

const std::string kHeader = "交点号,X,Y,桩号,R,Ls1,Ls2\n";
// The circle of the fixtures (circle_jd.csv) with JD1's row given.
std::string circleWith(const std::string& jd1) {
    return kHeader + "BP,0,0,K4+119.990,,,\n" + jd1 + "\nEP,1724.171861,689.619544,,,,\n";
}

TEST(InputLimits, OversizedAndMalformedInputsAreRefusedWithTheirCauseWithinBoundedMemory) {
    Files files;
    const std::string circle = circleWith("JD1,1000,0,K5+119.990,300,0,0");
    const std::string jd = files.write("jd.csv", circle);
    ::mkfifo(files.path("fifo.csv").c_str(), 0600);
    // A straight road of 20 km: at 1 mm, 2·10⁷ stations.
    const std::string straight = files.write("straight.csv", kHeader + "BP,0,0,0,,,\nEP,20000,0,,,,\n");
    // 5000 rows of which each has an X that is not a number.
    std::string faulty = kHeader + "BP,0,0,0,,,\n";
    for (int i = 1; i <= 5000; ++i)
        faulty += "JD" + std::to_string(i) + ",x" + std::to_string(i) + ",0,,300,0,0\n";
    faulty += "EP,9000,0,,,,\n";
    // 5000 points whose Y is not a number.
    std::string badPoints;
    for (int i = 1; i <= 5000; ++i)
        badPoints += "P" + std::to_string(i) + ",,y" + std::to_string(i) + ",200,0\r\n";
    // The straight road with a profile and a two-lane template, for the 路基设计表; and
    // one of 2 km.
    const std::string profile = files.write("profile.csv", "桩号,高程,R\n0,100,0\n20000,120,0\n");
    const std::string formation = files.write(
        "formation.csv", "侧别,行车道,土路肩,路拱横坡,土路肩横坡\n左,3.5,0.75,2,3\n右,3.5,0.75,2,3\n");
    const std::string short2km = files.write("short.csv", kHeader + "BP,0,0,0,,,\nEP,2000,0,,,,\n");
    // The straight road as a route workbook, for distortion --route.
    const std::string straightBook = files.path("straight.xlsx");
    {
        std::ostringstream out, err;
        std::istringstream none;
        runCli({"convert", "--jd", straight, "--profile", profile, straightBook}, none, out, err);
    }
    // A line of 2 MB in a table, past a limit of 1 MB.
    const std::string longLine = files.write("long.csv", kHeader + std::string(2 << 20, '1') + "\n");

    const exchange::InputLimits small{1 << 20, 1 << 20}; // files and lines of 1 MB
    // A LandXML file of 64 MB, nearly all of it a surface the route does not use,
    // and one of 48 MB of which all but the route is one attribute's value. Each is
    // held as its bytes, once, beside a process of under 64 MB: a copy of the bytes
    // more, or the surface's 1.2·10⁶ points held as nodes, passes 64 + 64 MB.
    const std::string surfaceXml =
        writeLandXml(files, "surface.xml", [](std::ostream& out) { writeSurface(out, 64); });
    const std::string attributeXml = writeLandXml(files, "attribute.xml", {}, [](std::ostream& out) {
        out << " desc=\"" << std::string(std::size_t{48} << 20, 'x') << '"';
    });
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void(int)> feed;
        int status;
        std::vector<std::string> says; // each in the error output
        long mostMiB;                  // peak memory of the child
        exchange::InputLimits limits = {};
    };
    const Case cases[] = {
        {"a coordinate of 1e17 m",
         {"info", "--jd", files.write("big.csv", circleWith("JD1,1e17,0,K5+119.990,300,0,0"))},
         {},
         2,
         {"big.csv 第3行 X 列", "X 坐标“1e17”大得不合理"},
         64},
        {"a radius of 1e308 m written as a number",
         {"info", "--jd", files.write("r.csv", circleWith("JD1,1000,0,K5+119.990,1e308,0,0"))},
         {},
         2,
         {"半径“1e308”大得不合理"},
         64},
        {"an element of length 1e308",
         {"info", "--elements",
          files.write("el.csv", "起点桩号,X,Y,方位角,长度,起点半径,终点半径,转向\n0,0,0,0,1e308,,,\n")},
         {},
         2,
         {"“1e308”大得不合理"},
         64},
        {"a decimal comma in a route row",
         {"info", "--jd", files.write("comma.csv", circleWith("JD1,1000,0,K5+119.990,300,5,0,0"))},
         {},
         2,
         {"comma.csv 第3行", "此行有 8 个字段，多于表头的 7 列", "逗号作小数点"},
         64},
        {"a device as the route (/dev/zero)", {"info", "--jd", "/dev/zero"}, {}, 2, {"不是普通文件"}, 64},
        {"a FIFO as the route", {"info", "--jd", files.path("fifo.csv")}, {}, 2, {"不是普通文件"}, 64},
        {"a route file past the file limit",
         {"info", "--jd", files.write("huge.csv", circle + std::string(2 << 20, '\n'))},
         {},
         2,
         {"huge.csv", "文件过大", "上限为 1 MB"},
         64,
         small},
        {"a line past the line limit",
         {"info", "--jd", longLine},
         {},
         2,
         {"long.csv 第2行：此行过长（超过 1 MB）"},
         64,
         {8 << 20, 1 << 20}},
        {"a LandXML file with a surface of 64 MB that the route does not use",
         {"info", surfaceXml},
         {},
         0,
         {"未读入本程序不用的内容：Surfaces（1 处）"},
         64 + 64},
        {"a LandXML attribute of 48 MB", {"info", attributeXml}, {}, 0, {}, 64 + 48},
        {"a LandXML file past the file limit",
         {"info", surfaceXml},
         {},
         2,
         {"surface.xml", "文件过大", "上限为 1 MB"},
         64,
         small},
        {"5000 faulty rows: the first 100 told and a count",
         {"info", "--jd", files.write("faulty.csv", faulty)},
         {},
         2,
         // JDk stands on line k + 2: the hundredth on line 102.
         {"第102行 X 列", "此外还有 4900 处错误未列出"},
         64},
        {"5000 unreadable points: the first 100 told and a count",
         {"locate", "--jd", jd, "--points", files.write("bad.dat", badPoints)},
         {},
         1,
         {"bad.dat 第100行", "此外还有 4900 行未读"},
         64},
        {"a standard input line of 100 MB",
         {"at", "--jd", jd},
         [](int fd) {
             feedText(fd, "K4+200\n");
             feedLongLine(fd, std::size_t{100} << 20);
             feedText(fd, "\nK4+300\n");
         },
         1,
         {"第 2 行：此行过长（超过 1 MB）"},
         64},
        {"line ends of a lone CR on standard input",
         {"at", "--jd", jd},
         [](int fd) { feedText(fd, "K4+200\rK4+300\r"); },
         0,
         {},
         64},
        {"at --skew 0, as stakes refuses it",
         {"at", "--jd", jd, "--station", "K4+200", "--skew", "0"},
         {},
         2,
         {"斜交角须在 0.1° 与 179.9° 之间"},
         64},
        {"at --offset 1e308",
         {"at", "--jd", jd, "--station", "K4+200", "--offset", "1e308"},
         {},
         2,
         {"偏距须在 ±10000 m 之内"},
         64},
        {"a --from of 1e308: refused as a table refuses it, not told with 300 digits",
         {"stakes", "--jd", jd, "--from", "1e308"},
         {},
         2,
         {"选项 --from 的桩号“1e308”大得不合理（绝对值须小于 10 亿米）"},
         64},
        {"an extra station of -1e17",
         {"stakes", "--jd", jd, "--extra", "K4+200,-1e17"},
         {},
         2,
         {"选项 --extra 的桩号“-1e17”大得不合理"},
         64},
        {"at rows of 1e308",
         {"at", "--jd", jd},
         [](int fd) { feedText(fd, "1e308\nK4+200 1e308\n"); },
         1,
         {"第 1 行：桩号“1e308”大得不合理", "第 2 行：偏距“1e308”大得不合理"},
         64},
        {"locate rows of 1e308",
         {"locate", "--jd", jd},
         [](int fd) { feedText(fd, "P,1e308,0\n"); },
         1,
         {"第 1 行：x“1e308”大得不合理"},
         64},
        {"an offset of 20 km in a row",
         {"at", "--jd", jd},
         [](int fd) { feedText(fd, "K4+200 20000\n"); },
         1,
         {"第 1 行：偏距须在 ±10000 m 之内"},
         64},
        {"a stake list of 2·10⁷ stations",
         {"stakes", "--jd", straight, "--interval", "0.001"},
         {},
         2,
         {"个桩号，多于 10000000 个的上限"},
         64},
        {"a stake workbook past a sheet's rows",
         {"stakes", "--jd", jd, "--interval", "0.001", "--format", "xlsx", "-o", files.path("stakes.xlsx")},
         {},
         2,
         // 1988.306 m of route at 1 mm: 1988307 stations (ends included).
         {"逐桩坐标表有 1988307 个桩号，一张工作表只能容纳 1048575 个"},
         64},
        {"a structure table of 1 KB with 3·10⁷ piles",
         {"structures", "--jd", short2km, "--structures",
          files.write("piles.csv",
                      [] {
                          // Grids of 1000 by 1000 piles, each within a grid's bound: the first
                          // (line 3) alone passes the table's 10⁵ and is told.
                          std::string t = "构造物,桩号,部件,名称,行数,列数,行距,列距\nB1,K0+500,,,,,,\n";
                          for (int i = 1; i <= 30; ++i)
                              t += "B1,,桩基,P" + std::to_string(i) + ",1000,1000,1,1\n";
                          return t;
                      }())},
         {},
         2,
         {"piles.csv 第3行 行数 列：到此处构造物表的桩已有 1000000 根，多于 100000 根的上限"},
         64},
        {"a 路基设计表 of 2·10⁷ stations",
         {"formation", "--jd", straight, "--profile", profile, "--formation", formation, "--interval",
          "0.001"},
         {},
         2,
         {"个桩号，多于 10000000 个的上限"},
         64},
        {"a 路基设计表 workbook past a sheet's rows, said before any row is made",
         {"formation", "--jd", short2km, "--profile", profile, "--formation", formation, "--interval",
          "0.001", "-o", files.path("formation.xlsx")},
         {},
         2,
         // 2000 m at 1 mm, both ends: 2000001 stations.
         {"路基设计表有 2000001 个桩号，一张工作表只能容纳 1048575 个"},
         64},
        {"distortion along a route at 1 µm: 2·10¹⁰ points",
         {"distortion", "--route", straightBook, "--meridian", "117", "--interval", "0.000001"},
         {},
         2,
         {"个点，多于 10000000 个的上限"},
         64},
        {"distortion along the 20 km road every 2 cm: 10⁶ points, told as they are made",
         {"distortion", "--route", straightBook, "--meridian", "117", "--interval", "0.02"},
         {},
         0,
         {"最大长度变形："},
         64},
        {"a standard input line of 100 MB to a coordinate command",
         {"xy2bl", "--meridian", "117"},
         [](int fd) {
             feedText(fd, "3000000,500000\n");
             feedLongLine(fd, std::size_t{100} << 20);
             feedText(fd, "\n3000100,500000\n");
         },
         1,
         {"第 2 行：此行过长（超过 1 MB）"},
         64},
        {"10⁶ points from standard input into a point file: written as they come, none held",
         {"rezone", "--meridian", "117", "--to-meridian", "120", "-o", files.path("rezoned.csv")},
         [](int fd) {
             // Written from one buffer: the test itself allocates nothing per row.
             std::string rows;
             rows.reserve(1 << 17);
             char row[64];
             for (int i = 0; i < 1000000; ++i) {
                 rows.append(row, static_cast<std::size_t>(std::snprintf(
                                      row, sizeof row, "P%d,3000000.123456,500000.654321\n", i)));
                 if (rows.size() > (1 << 16)) {
                     feedText(fd, rows);
                     rows.clear();
                 }
             }
             feedText(fd, rows);
         },
         0,
         {},
         64},
        {"plane coordinates of 1e17 and 1e308 on standard input",
         {"xy2bl", "--meridian", "117"},
         [](int fd) { feedText(fd, "P1,3000000,1e17\nP2,1e308,500000\n"); },
         1,
         {"第 1 行：y“1e17”大得不合理（绝对值须小于 10 亿米）", "第 2 行：x“1e308”大得不合理"},
         64},
        {"a four-parameter scale of 1e300: results of 300 digits",
         {"four-param", "--params", "0,0,0,1e300"},
         [](int fd) { feedText(fd, "A,1,2\n"); },
         1,
         {"第 1 行：换算得的坐标 x=1E+300 y=2E+300 大得不合理"},
         64},
        {"a y of 9·10⁸, within the bound but nowhere on the ellipsoid",
         {"xy2bl", "--meridian", "117"},
         [](int fd) { feedText(fd, "P,3000000,9e8\n"); },
         1,
         {"第 1 行：点 x=3000000.000 y=900000000.000 离中央子午线超过 30°"},
         64},
        {"ground heights of 10⁸ and −9·10⁸ m: a ground distance below zero, 未超限",
         {"ground", "--meridian", "117"},
         [](int fd) { feedText(fd, "3000000,500000,1e8,3000100,500000,-9e8\n"); },
         1,
         {"第 1 行：高程 H=100000000 m 不在 −1000～9000 m 之内"},
         64},
        {"10⁶ common points for a four-parameter solution: a point list given by mistake",
         {"four-param", "--solve"},
         [](int fd) {
             std::string rows;
             for (int i = 0; i < 1000000 && rows.size() < (std::size_t{8} << 20); ++i)
                 rows += "P" + std::to_string(i) + ",3000000,500000,3000001,500001\n";
             feedText(fd, rows);
         },
         2,
         {"公共点多于 10000 个"},
         64},
        {"a seven-parameter scale of 1e300 ppm",
         {"seven-param", "--convention", "pv", "--params", "0,0,0,0,0,0,1e300"},
         [](int fd) { feedText(fd, "A,1,2,3\n"); },
         1,
         {"第 1 行：换算得的坐标大得不合理"},
         64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finding f = runInChild(c.args, c.feed, c.limits);
        EXPECT_EQ(f.status, c.status) << f.err;
        for (const std::string& said : c.says)
            EXPECT_NE(f.err.find(said), std::string::npos) << "“" << said << "” not in:\n"
                                                           << f.err.substr(0, 2000);
        EXPECT_EQ(f.out.find("NaN"), std::string::npos) << f.out.substr(0, 2000);
        EXPECT_GT(f.peakKiB, 0); // measured at all
        EXPECT_LT(f.peakKiB, (c.mostMiB + kSanitizerSlackMiB) * 1024) << "peak " << f.peakKiB << " KiB";
    }
    EXPECT_FALSE(fs::exists(files.path("stakes.xlsx")));
    EXPECT_FALSE(fs::exists(files.path("formation.xlsx")));
}

TEST(InputLimits, CrOnlyLineEndsOnStandardInputAreRows) {
    Files files;
    const std::string jd = files.write("jd.csv", circleWith("JD1,1000,0,K5+119.990,300,0,0"));
    // Each row answered once, as with LF line ends.
    const Finding cr =
        runInChild({"at", "--jd", jd}, [](int fd) { feedText(fd, "K4+200\rK4+300 5\r\r\nK4+400"); });
    const Finding lf =
        runInChild({"at", "--jd", jd}, [](int fd) { feedText(fd, "K4+200\nK4+300 5\n\nK4+400"); });
    EXPECT_EQ(cr.status, 0) << cr.err;
    EXPECT_EQ(lines(cr.out).size(), 4u) << cr.out;
    EXPECT_EQ(cr.out, lf.out);

    // The coordinate commands read their rows the same way.
    const Finding crPlane = runInChild({"xy2bl", "--meridian", "117"},
                                       [](int fd) { feedText(fd, "3000000,500000\r3000100,500000\r"); });
    const Finding lfPlane = runInChild({"xy2bl", "--meridian", "117"},
                                       [](int fd) { feedText(fd, "3000000,500000\n3000100,500000\n"); });
    EXPECT_EQ(crPlane.status, 0) << crPlane.err;
    EXPECT_EQ(lines(crPlane.out).size(), 3u) << crPlane.out; // the header and two rows
    EXPECT_EQ(crPlane.out, lfPlane.out);
}

TEST(InputLimits, AGbkPointFileWhoseNamesAreAlsoUtf8ReadsByItsFormatsConventionWithANote) {
    Files files;
    const std::string jd = files.write("jd.csv", circleWith("JD1,1000,0,K5+119.990,300,0,0"));
    // 石1, 路2, 山头3 in GBK (iconv: CA AF, C2 B7, C9 BD CD B7): also UTF-8, as ʯ1, ·2, ɽͷ3.
    const std::string gbk = "\xCA\xAF"
                            "1,,5,200,0\r\n"
                            "\xC2\xB7"
                            "2,,5,300,0\r\n"
                            "\xC9\xBD\xCD\xB7"
                            "3,,5,400,0\r\n";
    const Outcome cass = run({"locate", "--jd", jd, "--points", files.write("pts.dat", gbk)});
    const std::vector<std::string> rows = lines(cass.out);
    ASSERT_EQ(rows.size(), 4u) << cass.out << cass.err;
    EXPECT_EQ(rows[1].substr(0, rows[1].find(',')), "石1");
    EXPECT_EQ(rows[2].substr(0, rows[2].find(',')), "路2");
    EXPECT_EQ(rows[3].substr(0, rows[3].find(',')), "山头3");
    EXPECT_NE(cass.err.find("注意：" + files.path("pts.dat") +
                            "：文件的文字既可读作 GBK 也可读作 UTF-8，按这种文件的习惯读作 GBK"),
              std::string::npos)
        << cass.err;
    EXPECT_EQ(cass.status, 0);

    // A spreadsheet's CSV follows its own convention, UTF-8, and says so.
    const std::string csv = "点名,X,Y,H\r\n" + gbk.substr(0, gbk.find(",,")) + ",200,5,0\r\n";
    const Outcome sheet = run({"locate", "--jd", jd, "--points", files.write("pts.csv", csv)});
    EXPECT_NE(sheet.err.find("按这种文件的习惯读作 UTF-8"), std::string::npos) << sheet.err;
    // A UTF-8 file of plain Chinese names is UTF-8, with nothing to note.
    const Outcome utf8 =
        run({"locate", "--jd", jd, "--points", files.write("utf8.dat", "桩号1,,5,200,0\r\n")});
    EXPECT_EQ(lines(utf8.out).at(1).substr(0, lines(utf8.out).at(1).find(',')), "桩号1");
    EXPECT_EQ(utf8.err.find("注意"), std::string::npos) << utf8.err;
}

} // namespace
} // namespace cheheng::cli::test
