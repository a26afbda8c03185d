/*
 * Runs one cheheng-route command from its argument list. Arguments become an Options, the
 * command's own option values are read from it, the route is loaded, and a function for the
 * command writes answers to one stream and messages to another; geodesy commands branch off before
 * any of this. Faults travel in three ways: a UsageError ends the run with status 2, a RowError
 * costs one input row and makes the status 1, and a refused route comes back as nullopt and gives
 * 2. The order matters, because later steps dereference optionals that the earlier checks have
 * proved to be set.
 */
#include "cli.h"

#include <cmath>
#include <filesystem>
#include <istream>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "exchange/csv.h"
#include "exchange/landxml.h"
#include "exchange/point_files.h"
#include "exchange/route_csv.h"
#include "exchange/route_files.h"
#include "exchange/route_workbook.h"
#include "exchange/stake_files.h"
#include "exchange/stake_workbook.h"
#include "exchange/text_file.h"
#include "formation_command.h"
#include "geodesy_command.h"
#include "input_lines.h"
#include "route/route.h"
#include "route/slope_staking.h"
#include "route/stakes.h"
#include "structures_command.h"

namespace cheheng::cli {
namespace {

using route::Route;

// The text repeats numbers and rules held in code below, such as the 100 messages a file in
// tell(), the limit kLargestValue and the exit statuses, so a change there needs one here as well.
// Being a raw string, it is printed exactly as laid out, line breaks and indentation included.
const char kHelp[] = R"(用法：cheheng-route 子命令 线路 [选项]

由设计单位的表格定义一条线路，回答线路上任意桩号和任意实测点。

子命令：
  info      输出曲线要素表、线元、主点（有纵断面时还有竖曲线和纵断面主点），CSV
  at        由桩号求坐标：从标准输入逐行读“桩号 [偏距 [斜交角]]”，
            或用 --station、--offset、--skew 只求一点；
            输出 CSV：station,offset,x,y,azimuth,z（有标准横断面时加 crossfall，
            该点所在部分的横坡，%，正为向外下降）
  locate    由坐标求桩号和偏距：从标准输入逐行读“[点名,]x,y[,z]”，或用
            --points 读点文件；输出 CSV：name,x,y,station,offset,z_design,dz
            （有标准横断面时加 crossfall）
  stakes    逐桩坐标：按桩距、主点、断链、加桩列出桩号，每桩一行中桩、
            每个边桩各一行；输出 CSV：name,station,offset,x,y,z,azimuth,tag，
            或用 --format 写成点文件或逐桩坐标表工作簿
  formation 路基设计表：须有标准横断面；按 stakes 的 --from、--to、--interval、
            --mode、--keypoints、--extra 列桩，每桩一行：桩号,设计高程,左横坡,
            右横坡（%，向外下降为正）,加宽值,加宽侧，各点（中央分隔带边缘、路缘带
            边缘、行车道边缘、硬路肩边缘、路基边缘）的距离与高程，内侧（曲线内侧
            为左或右）,超高阶段,曲线；-o 文件.xlsx 写成
            工作簿（工作表“路基设计表”），-o 其他文件写 CSV；
            --curves 改为每曲线一行：超高缓和段的起终点与长度、按渐变率所需的长度
            及核对、外侧横坡为 0 处和临界断面的桩号、加宽值
  slope     边坡放样：从标准输入逐行读实测点“[点名,]x,y,z”，或用 --points
            读点文件；求坡脚（填方）或坡口（挖方）离测点多远；输出 CSV：
            name,station,offset,side,fill_cut,catch_offset,move,message
  structures
            构造物放样：由构造物表（墩台、桩基、承台、基础、台背、翼墙、涵洞）求
            各点坐标，并反算桩号和偏距；输出构造物放样表 CSV：构造物,部件,点名,
            桩号,偏距,X,Y,H,高程说明,顶高程,底高程,d1,d2,往返差,闭合差,说明，
            或用 --format 写成点文件或工作簿
  convert   转换线路的形式：cheheng-route convert 输入 输出，输入为下面任一种
            线路（用 --jd 等选项给出时只写输出），输出的形式由扩展名定：.xlsx
            为路线工作簿，.xml 为 LandXML，其他（没有扩展名的路径或已有的文件夹）
            为 CSV 表的文件夹；线路须能建成才写出（横断面不写入 LandXML）；
            路线工作簿的“构造物”工作表随之写入输出的路线工作簿

线路（CSV 表文件，UTF-8（带不带 BOM 均可）或 GBK，列按表头识别）：
  --jd 文件         交点表：交点号,X,Y,桩号,R,Ls1,Ls2；首行 BP，末行 EP
  --elements 文件   线元表：起点桩号,X,Y,方位角,长度,起点半径,终点半径,转向
  --profile 文件    竖曲线表：桩号,高程,R（可不给）
  --sections 文件   横断面表：桩号,左宽,左横坡,右宽,右横坡，可有坡率各列（可不给）
  --formation 文件  标准横断面表，每侧一行：侧别,中央分隔带,路缘带,行车道,硬路肩,
                    土路肩,路拱横坡,土路肩横坡,填方坡率,挖方坡率，及整条线路的
                    设计高程位置（中线、路基内边缘、中央分隔带边缘）,提肩长度,
                    反向曲线连续过渡,超高渐变率（如 1/250）,取整（可不给）；
                    给出时各点高程由它和超高加宽表求出，横断面表不再用于高程
  --superelevation 文件
                    超高加宽表，每曲线一行：交点号,超高横坡度,超高缓和段长度,
                    超高起点提前,旋转轴（绕中线旋转、绕内边线旋转、绕中央分隔带
                    边缘旋转）,超高过渡方式（线性、三次）,加宽值,加宽过渡段长度,
                    加宽过渡方式（比例、高次抛物线）；长度不给时取缓和曲线长（可不给）
  --equations 文件  断链表：断前桩号,断后桩号（可不给）
  --jd 与 --elements 给且只给一个。

线路也可写在子命令之后，为以下之一：
  路线.xlsx         路线工作簿：工作表“交点”或“线元”（给且只给一个），可有
                    “竖曲线”、“横断面”、“断链”，各表的列与上面的 CSV 表相同，
                    表头在第 1 行；数可存为数或文本，桩号可写 K 表示法，角度可写
                    度分秒；其他工作表不读
  文件夹            CSV 表的文件夹：交点.csv 或 线元.csv（给且只给一个），可有
                    竖曲线.csv、横断面.csv、断链.csv；只有表头的表视为没有
  文件.xml          LandXML 文件，平面、纵断面和断链都由文件给出
  --alignment 名称  LandXML 文件中有几条线路时指明其中一条；不给时只有一条的
                    文件直接读入，有几条的列出各条的名称并以状态 2 退出
  --sections 文件   LandXML 文件可另给横断面表，也可另给 --formation、--superelevation

选项：
  --station 桩号    at：只求这一个桩号
  --offset 偏距     at：偏距，米，左负右正，默认 0
  --skew 斜交角     at：自前进方向顺时针量的角度，90 为正交，默认 90
  --all             locate：列出所有解（回头曲线等处一点可有几个垂足），每解一行；
                    默认只列最近的一个

  stakes 的选项：
  --from 桩号       起点桩号，默认线路起点
  --to 桩号         终点桩号，默认线路终点
  --interval 桩距   米，默认 20
  --mode 方式       whole：整桩号（桩号为桩距的整倍数，断链前后各自取整，默认）；
                    from-start：整桩距（自起点桩号起每隔一个桩距）
  --keypoints       加列平面主点（ZH、HY、QZ、YH、HZ、ZY、YZ 等）和纵断面主点
                    （变坡点、竖曲线起点、竖曲线终点）
  --extra 桩号,…    加桩，逗号分隔
  --offsets 偏距,…  边桩偏距，米，左负右正，逗号分隔，如 -7.5,7.5
  --edges           边桩放在横断面的路基边缘（左、右各一个），须有横断面；
                    有标准横断面时放在它的每个分界点，tag 列注明点名
  --skew 斜交角     边桩方向，自前进方向顺时针量，默认 90（正交）
  --format 格式     csv（默认；-o 的文件名以 .xlsx 结尾时为 xlsx）；
                    cass（CASS .dat：点名,编码,Y,X,H，GBK）；
                    pnezd、penzd、pne、pen（仪器文本，逗号分隔，GBK）；
                    xlsx（逐桩坐标表工作簿：每桩一行，桩号,X,Y,高程,方位角，
                    各边桩的 X,Y,高程，备注；须用 -o 给出文件）
  -o 文件           写入文件（写完整才替换原文件，保留其权限；符号链接写到
                    所指的文件；设备、管道直接写入），默认写到标准输出；
                    csv 写入文件时为 UTF-8 带 BOM、CR LF，便于表格软件打开
  起点、终点、断链两侧的桩号总会列出；断链处前后两个桩号各列一次（同一点）；
  主点与整桩号在显示精度（毫米）上相同时只列一次，标签照列。tag 为主点名、
  “断链”或“加桩”，几项重合时以“/”相连；点名如 K0+600、K0+600-L7.5、
  K1+040#2-R3.75，点文件的编码栏为平面主点名。

  structures 的选项：
  --structures 文件 构造物表：CSV 文件，或工作簿（其“构造物”工作表）；线路为
                    路线工作簿且其中有“构造物”工作表时可不给。列：构造物,桩号,
                    偏距,右夹角,布置,部件,名称,d1,d2,长,宽,行数,列数,行距,列距,
                    d1终,d2终,进口,出口,涵宽,进口翼墙角,进口翼墙长,出口翼墙角,
                    出口翼墙长,顶高程,底高程；给出桩号的行定一个构造物，桩号为空
                    的行是其上同名构造物的部件。右夹角自路线前进方向顺时针量到
                    构造物轴线，90 为正交；布置为 斜交斜做（横向线沿路线方向）、
                    斜交正做（垂直于轴线）或 径向。d1 沿轴线（左负右正），d2 垂直
                    于轴线（后负前正）
  --format 格式     csv（默认）；cass、pnezd、penzd、pne、pen（点文件，编码栏为
                    “构造物-部件”）；xlsx（构造物放样表和构造物检核两张工作表，
                    须用 -o 给出文件）
  -o 文件           写入文件，同 stakes
  各承台、基础绕行一周的闭合差和桩距的检核写到标准错误，每行以“检核：”开头；
  未给顶高程、底高程的点取路面设计高程（高程说明为“设计高程”）。

  locate、slope 的选项：
  --points 文件     读点文件（点名、x、y、高程）
  --points-format 格式
                    cass、csv（点名,编码,X,Y,H 带表头）、pnezd、penzd、pne、pen；
                    默认按扩展名：.dat 为 cass，.csv 为 csv
  slope 的选项：
  --tolerance 限差  米，测点离坡脚或坡口在此之内即可钉桩，默认 0.05
  side 为 左 或 右；fill_cut 为路基边缘（坡脚、坡口起坡处）高程减实测高程，
  正为填、负为挖；catch_offset 为坡脚或坡口的偏距（左负右正），按测点高程、
  地面水平时算得；move 为测点应移的平距，向外为正、向内为负；message 说明
  已到或应往哪边移。须有纵断面和带坡率的横断面（左填方坡率、左挖方坡率、
  右填方坡率、右挖方坡率，写作 1:1.5 或 1.5）。
  --k               桩号写成 K 表示法（K1+234.5670），默认写米数
  --dms             方位角和转角写成度分秒，默认为十进制度（6 位小数）
  --help            显示本说明

限度：坐标、长度、半径、桩号、高程须小于 10 亿米；偏距在 ±10000 m 之内，
斜交角 0.1°～179.9°；逐桩坐标表至多 10000000 个桩号；文件至多 256 MB、
每行至多 1 MB；每个文件的错误只列出前 100 条。

约定：x 为北坐标，y 为东坐标，方位角自北顺时针；长度保留 4 位小数；
偏距左负右正（面向桩号增加的方向）；无纵断面时 z 为空，偏距不为 0 的点
还需横断面才有高程。桩号可写 K1+234.5、1+234.5 或米数；长链使同一桩号出现
两次时，后一段的桩号带段号，如 K1+040#2。角度可写十进制度或度分秒
（30°15′23.5″、30 15 23.5）。

输入行的各项以逗号分隔，没有逗号时以空格分隔（度分秒中有空格时请用逗号）。
locate 的输入：两项为 x,y；三项时第一项不是数即为 点名,x,y，否则为 x,y,z；
四项为 点名,x,y,z（点名是数字而没有高程时写“点名,x,y,”）。

退出状态：
  0  全部算出
  1  有输入行不能回答（超出线路、有歧义、不是数）：在标准错误中注明行号，
     其余各行照常输出
  2  线路被拒绝（注明文件、工作表、行、列和原因），或命令行有误，或 stakes、
     convert 的结果文件写不出（原文件保持不变）；structures：构造物表被拒绝，
     或结果文件写不出；有构造物的桩号不在线路上时为 1，其余照常写出
)";

// The forms a route is given in.
enum class RouteForm {
    Tables,   // --jd or --elements, and the other tables, one CSV file each
    Workbook, // the route workbook (.xlsx)
    LandXml,  // a LandXML file (.xml)
    Folder    // a folder of CSV tables
};

// Values stay the text that was typed: parseArgs checks which options go together, and the readers
// of each command turn the text into numbers, stations or angles later. An empty optional means
// the option was not given, which differs from one given an empty value, as --station= does.
struct Options {
    std::string command;
    // With a workbook or a folder as the route none of these may be set. A LandXML route allows
    // sections, formation and superelevation, and a route from tables needs exactly one of jd and
    // elements.
    std::optional<std::string> jd, elements, profile, sections, equations, formation, superelevation;
    // For convert the last of these is the output. What is left after that may be one route path
    // at most.
    std::vector<std::string> positionals; // after the command
    // ROUTE given as one path (a workbook, a LandXML file, a folder), and its form.
    std::optional<std::string> route;
    // Tables stays in place when no route path is given, and parseArgs then insists on --jd or
    // --elements. For the three other forms route is set, so readRoute dereferences it without a
    // test.
    RouteForm form = RouteForm::Tables;
    std::optional<std::string> target; // convert: OUT
    // Means something for convert alone, where parseArgs sets it together with target. It is never
    // set to Tables.
    RouteForm targetForm = RouteForm::Workbook;
    std::optional<std::string> alignment; // of a LandXML file
    std::optional<std::string> station, offset, skew;
    // stakes
    std::optional<std::string> from, to, interval, mode, extra, offsets, format, output;
    // slope
    std::optional<std::string> points, pointsFormat, tolerance;
    // structures
    std::optional<std::string> structures;
    // k and dms are accepted with every route command; the others are refused by parseArgs where
    // the command has no use for them.
    bool k = false, dms = false, all = false, help = false, keypoints = false, edges = false, curves = false;
};

// Thrown for a fault in the command line and caught in runCommand, which adds the hint at --help
// and returns 2. It does not derive from std::exception, so the catch blocks of runStakes and
// runConvert would not take it; code that throws it has to run inside one of the two try blocks of
// runCommand.
struct UsageError {
    std::string text;
};

// A file or folder named on the command line. Arguments are UTF-8 on every system
// (main.cpp takes Windows' wide command line), never text in the code page.
std::filesystem::path filePath(const std::string& name) {
    return exchange::pathFromText(name);
}

// The extension of a path, in lower case (".xlsx"); "" where it has none.
std::string extensionOf(const std::string& name) {
    // Only A to Z are folded, so the bytes of Chinese characters in UTF-8 stay as they are
    // whatever the locale. "ROAD.XLSX" gives ".xlsx"; a file named just ".xlsx" has no extension
    // by the rules of std::filesystem and gives "".
    std::string ext = exchange::pathText(filePath(name).extension());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool isFolder(const std::string& name) {
    // The overload with an error_code reports through it instead of throwing, so a path that does
    // not exist or cannot be examined counts as no folder.
    std::error_code error;
    return std::filesystem::is_directory(filePath(name), error);
}

// The form of a route given as one path: by its extension, or a folder.
std::optional<RouteForm> routeForm(const std::string& name) {
    // The extension is asked before the disk, so a folder named road.xml is taken for a LandXML
    // file. nullopt leaves the caller to word the refusal.
    const std::string ext = extensionOf(name);
    if (ext == ".xlsx") return RouteForm::Workbook;
    if (ext == ".xml") return RouteForm::LandXml;
    if (isFolder(name)) return RouteForm::Folder;
    return std::nullopt;
}

std::string formName(RouteForm form) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a form is added. Tables leaves the switch and takes the return below it.
    switch (form) {
    case RouteForm::Workbook:
        return "路线工作簿（.xlsx）";
    case RouteForm::LandXml:
        return "LandXML 文件";
    case RouteForm::Folder:
        return "CSV 表的文件夹";
    case RouteForm::Tables:
        break;
    }
    return "CSV 表文件";
}

// Reads the command line. Throws UsageError.
Options parseArgs(const std::vector<std::string>& args) {
    // Works in two stages: the loop sorts the arguments into o without judging how they combine,
    // and the checks after it go from the command to the route to the single options. The first
    // fault throws, so a run tells one usage fault even where there are several.
    Options o;
    // Ties each option name to the member it fills. A new option with a value needs a member, a
    // row here and its lines in the help, and a check below if some commands must refuse it.
    const std::pair<const char*, std::optional<std::string> Options::*> valued[] = {
        {"jd", &Options::jd},
        {"elements", &Options::elements},
        {"profile", &Options::profile},
        {"sections", &Options::sections},
        {"equations", &Options::equations},
        {"formation", &Options::formation},
        {"superelevation", &Options::superelevation},
        {"alignment", &Options::alignment},
        {"station", &Options::station},
        {"offset", &Options::offset},
        {"skew", &Options::skew},
        {"from", &Options::from},
        {"to", &Options::to},
        {"interval", &Options::interval},
        {"mode", &Options::mode},
        {"extra", &Options::extra},
        {"offsets", &Options::offsets},
        {"format", &Options::format},
        {"points", &Options::points},
        {"points-format", &Options::pointsFormat},
        {"tolerance", &Options::tolerance},
        {"structures", &Options::structures},
    };
    const std::pair<const char*, bool Options::*> flags[] = {{"k", &Options::k},
                                                             {"dms", &Options::dms},
                                                             {"all", &Options::all},
                                                             {"help", &Options::help},
                                                             {"keypoints", &Options::keypoints},
                                                             {"edges", &Options::edges},
                                                             {"curves", &Options::curves}};
    // The body moves i on by itself where an option takes the next argument as its value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The loop goes on after -h, so an unknown option further along is still refused and the
        // help is not shown.
        if (a == "-h") {
            o.help = true;
            continue;
        }
        // The next argument is the file name whatever it looks like, even with a dash in front.
        if (a == "-o") {
            if (i + 1 >= args.size()) throw UsageError{"选项 -o 后缺少文件名"};
            if (o.output) throw UsageError{"选项 -o 给了两次"};
            o.output = args[++i];
            continue;
        }
        // rfind from position 0 can match only at the start, which makes this a test for a leading
        // "--". An argument with a single dash, such as -7.5, therefore counts as positional.
        if (a.rfind("--", 0) != 0) {
            if (o.command.empty())
                o.command = a;
            else
                o.positionals.push_back(a);
            continue;
        }
        // A bare "--" leaves an empty name, matches no row of either table and ends as an unknown
        // option.
        std::string name = a.substr(2);
        std::optional<std::string> value;
        // Only the first "=" splits, so a value may hold more of them. The value has to be copied
        // out before resize cuts it off the name.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        bool known = false;
        for (const auto& [n, member] : valued) {
            if (name != n) continue;
            known = true;
            // The next argument is taken without a look at its first character, which is what lets
            // "--offsets -7.5,7.5" work although the value starts with a dash.
            if (!value) {
                if (i + 1 >= args.size()) throw UsageError{"选项 --" + name + " 后缺少它的值"};
                value = args[++i];
            }
            // Refusing the second one keeps a later value from silently replacing an earlier one.
            // Flags have no such test: given twice they just stay true.
            if (o.*member) throw UsageError{"选项 --" + name + " 给了两次"};
            o.*member = *value;
        }
        for (const auto& [n, member] : flags) {
            if (name != n) continue;
            known = true;
            // Catches forms such as --all=1 or --all=0, which would otherwise both switch the flag
            // on.
            if (value) throw UsageError{"选项 --" + name + " 不带值"};
            o.*member = true;
        }
        if (!known) throw UsageError{"未知的选项“" + a + "”"};
    }
    // Help leaves before the checks, so that --help alone works without a command or a route. The
    // Options returned here are unchecked and fit for nothing but the help.
    if (o.help) return o;
    if (o.command.empty())
        throw UsageError{"缺少子命令（info、at、locate、stakes、formation、slope、structures 或 convert）"};
    // runCommand treats any command it has no branch for as locate, so a name let through here
    // must also get its branch there.
    if (o.command != "info" && o.command != "at" && o.command != "locate" && o.command != "stakes" &&
        o.command != "slope" && o.command != "convert" && o.command != "structures" &&
        o.command != "formation")
        throw UsageError{"未知的子命令“" + o.command +
                         "”（可用 info、at、locate、stakes、formation、slope、structures、convert）"};
    if (o.jd && o.elements) throw UsageError{"--jd 与 --elements 只能给一个"};
    const bool tables = o.jd || o.elements;
    // A copy, from which convert takes its output, so that what remains can be judged as the route
    // in the same way for every command.
    std::vector<std::string> paths = o.positionals;
    if (o.command == "convert") {
        // OUT last; IN before it unless the tables give the route.
        if (paths.empty()) throw UsageError{"convert 缺少输出：cheheng-route convert 输入 输出"};
        // "convert road.xml out.xlsx" leaves road.xml in paths for the route checks below, and
        // "convert --jd jd.csv out" leaves nothing. With a single path and no tables that path
        // becomes the output, and the check for a missing route refuses the call.
        o.target = paths.back();
        paths.pop_back();
        // A name without an extension means a folder even if nothing is there yet. A name such as
        // road.v2 has the extension .v2 and is accepted only when it already exists as a folder.
        const std::string ext = extensionOf(*o.target);
        if (ext == ".xlsx")
            o.targetForm = RouteForm::Workbook;
        else if (ext == ".xml")
            o.targetForm = RouteForm::LandXml;
        else if (ext.empty() || isFolder(*o.target))
            o.targetForm = RouteForm::Folder;
        else
            throw UsageError{"看不出输出“" + *o.target +
                             "”的形式：应为 .xlsx（路线工作簿）、.xml（LandXML）或文件夹（CSV 表）"};
    }
    if (!paths.empty()) {
        const std::optional<RouteForm> form = routeForm(paths.front());
        if (form && tables)
            throw UsageError{"线路只能给一种：" + formName(*form) + "与 --jd、--elements 不能同时给"};
        // Where the first path is a route, the surplus one is the second, at index 1; where its
        // form is not recognised, the first itself is named, at index 0. After this test form
        // holds a value, which the assignment below relies on.
        if (!form || paths.size() > 1)
            throw UsageError{"多余的参数“" + paths[form ? 1 : 0] + "”（线路文件应为 .xlsx、.xml 或文件夹）"};
        o.route = paths.front();
        o.form = *form;
    }
    if (o.form == RouteForm::LandXml && (o.profile || o.equations))
        throw UsageError{"LandXML 文件的纵断面和断链由文件给出，不能再用 --profile、--equations"};
    // These two forms bring all their tables themselves, so a table on the side would leave two
    // sources for one thing. LandXML is left out of this test because sections, formation and
    // superelevation may come beside it.
    if ((o.form == RouteForm::Workbook || o.form == RouteForm::Folder) &&
        (o.profile || o.sections || o.equations || o.formation || o.superelevation))
        throw UsageError{formName(o.form) +
                         "的各表由它自己给出，不能再用 --profile、--sections、--equations、--formation、"
                         "--superelevation"};
    if (o.alignment && o.form != RouteForm::LandXml)
        throw UsageError{"--alignment 只用于 LandXML 文件（.xml）"};
    if (!tables && !o.route)
        throw UsageError{"缺少线路：请给出路线工作簿（.xlsx）、LandXML 文件（.xml）或 CSV 表的文件夹，"
                         "或用 --jd 文件 或 --elements 文件 给出平面"};
    if (o.all && o.command != "locate") throw UsageError{"选项 --all 只用于 locate"};
    if ((o.station || o.offset) && o.command != "at") throw UsageError{"选项 --station、--offset 只用于 at"};
    // Kept apart from --station and --offset because stakes takes a skew too, as the direction of
    // its side stakes.
    if (o.skew && o.command != "at" && o.command != "stakes")
        throw UsageError{"选项 --skew 只用于 at 和 stakes"};
    // Without --station the offsets and skews come from the input rows, so these options would
    // have nothing to apply to.
    if (o.command == "at" && (o.offset || o.skew) && !o.station)
        throw UsageError{"--offset、--skew 须与 --station 一起给出"};
    if (o.curves && o.command != "formation") throw UsageError{"选项 --curves 只用于 formation"};
    if (o.structures && o.command != "structures") throw UsageError{"选项 --structures 只用于 structures"};
    // structures shares --format and -o with stakes but takes none of the options that make up a
    // stake list, so it needs a list of refusals of its own.
    if (o.command == "structures") {
        if (o.from || o.to || o.interval || o.mode || o.extra || o.offsets || o.keypoints || o.edges)
            throw UsageError{
                "选项 --from、--to、--interval、--mode、--extra、--offsets、--keypoints、--edges 只用于 "
                "stakes"};
    } else if (o.command == "formation") {
        // formation builds its rows from a stake list and so keeps --from, --to, --interval,
        // --mode, --keypoints and --extra, and -o as well. Only the side stakes and the point
        // formats are refused.
        const std::pair<const char*, bool> not_[] = {
            {"--offsets", o.offsets.has_value()}, {"--format", o.format.has_value()}, {"--edges", o.edges}};
        for (const auto& [name, given] : not_)
            if (given) throw UsageError{std::string("选项 ") + name + " 只用于 stakes"};
    } else if (o.command != "stakes") {
        // info, at, locate, slope and convert come here. They accept nothing of stakes' options,
        // -o included: convert names its output as a positional argument. --skew is not listed
        // because it was tested above.
        const std::pair<const char*, bool> only[] = {
            {"--from", o.from.has_value()},         {"--to", o.to.has_value()},
            {"--interval", o.interval.has_value()}, {"--mode", o.mode.has_value()},
            {"--extra", o.extra.has_value()},       {"--offsets", o.offsets.has_value()},
            {"--format", o.format.has_value()},     {"-o", o.output.has_value()},
            {"--keypoints", o.keypoints},           {"--edges", o.edges}};
        for (const auto& [name, given] : only)
            if (given) throw UsageError{std::string("选项 ") + name + " 只用于 stakes"};
    }
    if (o.command != "slope" && o.command != "locate") {
        const std::pair<const char*, bool> only[] = {{"--points", o.points.has_value()},
                                                     {"--points-format", o.pointsFormat.has_value()}};
        for (const auto& [name, given] : only)
            if (given) throw UsageError{std::string("选项 ") + name + " 只用于 locate 和 slope"};
    }
    if (o.command != "slope" && o.tolerance) throw UsageError{"选项 --tolerance 只用于 slope"};
    // Both decide where the side stakes go, and a stake list takes its offsets from one of them.
    if (o.offsets && o.edges) throw UsageError{"--offsets 与 --edges 只能给一个"};
    // The rows of standard input have one fixed form, so a format without a file would be ignored
    // without a word.
    if (o.pointsFormat && !o.points) throw UsageError{"--points-format 须与 --points 一起给出"};
    return o;
}

// ---- Reading the route -----------------------------------------------------------

// The route's tables as the command line gives them, read (every fault told on
// `err`): nullopt when a file is refused or, for a LandXML file of several
// alignments and none named, with their names.
std::optional<exchange::RouteRead> readRoute(const Options& o, std::ostream& err) {
    // Faults in the files are only gathered in read.errors here, and loadRoute tells them. nullopt
    // comes back in a single case: a LandXML file with several alignments and no --alignment.
    const auto path = filePath;
    exchange::RouteRead read;
    switch (o.form) {
    case RouteForm::Workbook:
        read = exchange::readRouteWorkbook(path(*o.route));
        break;
    case RouteForm::Folder:
        read = exchange::readRouteFolder(path(*o.route));
        break;
    case RouteForm::LandXml: {
        // Several alignments and none named: their names, and the status of a
        // route that cannot be taken. The names come from the same reading.
        std::vector<std::string> names;
        // Without --alignment the name passed is empty. When more than one name then comes back,
        // the list of names is told in place of any errors the reading gathered; with one
        // alignment the reading is used as it is.
        read = exchange::readRouteLandXml(path(*o.route), o.alignment.value_or(""), &names);
        if (!o.alignment && names.size() > 1) {
            err << *o.route << "：文件中有 " << names.size() << " 条线路，请用 --alignment 名称 指明一条：\n";
            for (const std::string& n : names)
                err << "  " << n << '\n';
            return std::nullopt;
        }
        if (o.sections) exchange::readCsvTable(read, route::Table::Sections, path(*o.sections));
        if (o.formation) exchange::readCsvTable(read, route::Table::Formation, path(*o.formation));
        if (o.superelevation)
            exchange::readCsvTable(read, route::Table::Superelevation, path(*o.superelevation));
        break;
    }
    case RouteForm::Tables:
        // parseArgs has made sure that exactly one of jd and elements is set, so the other branch
        // can be dereferenced without a test. The same holds for the name taken below from that
        // file's path.
        exchange::readCsvTable(read, o.jd ? route::Table::Jd : route::Table::Elements,
                               path(o.jd ? *o.jd : *o.elements));
        if (o.profile) exchange::readCsvTable(read, route::Table::Profile, path(*o.profile));
        if (o.sections) exchange::readCsvTable(read, route::Table::Sections, path(*o.sections));
        if (o.equations) exchange::readCsvTable(read, route::Table::Equations, path(*o.equations));
        if (o.formation) exchange::readCsvTable(read, route::Table::Formation, path(*o.formation));
        if (o.superelevation)
            exchange::readCsvTable(read, route::Table::Superelevation, path(*o.superelevation));
        read.tables.name = exchange::routeName(path(o.jd ? *o.jd : *o.elements));
        break;
    }
    return read;
}

// Tells the diagnostics on `err`, each after `prefix`: of each file the first 100
// of its rows, and then how many more there are; those of a file as a whole (a
// reader's own count of what it left untold among them) always.
void tell(std::ostream& err, const std::vector<exchange::FileDiagnostic>& list, const char* prefix) {
    constexpr std::size_t kMostTold = 100;
    // Counts row diagnostics by file, so one bad table cannot crowd out the messages about
    // another. As a map it also puts the closing summaries in the order of the file names.
    std::map<std::string, std::size_t> told;
    for (const exchange::FileDiagnostic& d : list)
        if (d.line == 0 || ++told[d.file] <= kMostTold) err << prefix << exchange::describe(d) << '\n';
    for (const auto& [file, count] : told)
        if (count > kMostTold)
            err << prefix << file << "：此外还有 " << count - kMostTold << " 条未列出（每个文件只列出前 "
                << kMostTold << " 条）\n";
}

// The route of the command line, or nullopt when a file or the route is refused
// (every reason told on `err`). Warnings are told and do not stop it.
std::optional<Route> loadRoute(const Options& o, std::ostream& err) {
    std::optional<exchange::RouteRead> read = readRoute(o, err);
    if (!read) return std::nullopt;
    // Only the two lists are moved out of read. Its tables and its place() are still needed below.
    std::vector<exchange::FileDiagnostic> errors = std::move(read->errors),
                                          warnings = std::move(read->warnings);
    std::optional<Route> out;
    // Building is tried only on tables that were read without a fault; otherwise it would report
    // faults that merely follow from rows missing in a refused table.
    if (errors.empty()) {
        // The build knows rows of tables, not files. place() turns each of its diagnostics into a
        // FileDiagnostic, so that tell() can treat faults of reading and of building alike.
        route::Built<Route> built = Route::build(read->tables);
        for (const route::Diagnostic& d : built.errors)
            errors.push_back(read->place(d));
        for (const route::Diagnostic& d : built.warnings)
            warnings.push_back(read->place(d));
        out = std::move(built.value);
    }
    tell(err, errors, "");
    tell(err, warnings, "警告：");
    // With an error told, no route may come back, whatever the build left in its value, because
    // the caller takes a value as permission to run the command.
    if (!errors.empty()) out.reset();
    return out;
}

// ---- Text of the output ----------------------------------------------------------

std::string length(double v) {
    // Four decimals for the figures of the CSV output: 12.5 becomes 12.5000. Grades in percent go
    // through it as well.
    return formatFixed(v, 4);
}

// An absent value becomes an empty field, which a reader can tell from a real 0.0000.
std::string optionalLength(const std::optional<double>& v) {
    return v ? length(*v) : std::string();
}

// Formats values the way --k and --dms ask. It holds references only, so the Options and the Route
// must outlive it; both live in runCommand for the whole command.
struct Writer {
    const Options& o;
    const Route& r;

    std::string station(route::StationValue s) const {
        // In metres the zone is added by hand and only where it is above 0: value 1040 in zone 2
        // gives 1040.0000#2, without a zone 1040.0000.
        if (o.k) return formatStation(s, 4);
        std::string text = length(s.value);
        if (s.zone > 0) text += "#" + std::to_string(s.zone);
        return text;
    }
    // Takes an internal distance along the road, not a station. Where the road has station
    // equations the two differ, so distances from the plan or the profile have to pass through
    // here before they are shown.
    std::string stationAt(double distance) const { return station(r.stationing().toStation(distance)); }
    std::string angle(double degrees) const {
        // One unit in the sixth decimal of a degree is 0.0036″.
        return o.dms ? formatDms(degrees, 2) : formatFixed(degrees, 6);
    }
    static std::string radius(double curvature) {
        // A straight end has curvature 0 and gets an empty field instead of a division by zero.
        // The sign is dropped because the turn has its own column: -0.0025 gives 400.0000.
        return curvature == 0 ? std::string() : length(1 / std::abs(curvature));
    }
    // For free text such as names and messages, where a comma would otherwise shift the columns
    // after it. Numbers are written without it.
    static std::string field(std::string_view text) {
        return exchange::csvField(text, exchange::Separator::Comma);
    }
};

// Writes several tables one after another, each with its own header and parted by an empty line,
// so a reader has to split at the empty lines. The elements and the plan's key points are always
// there; the curve and profile tables appear only when the route has them.
void writeInfo(const Writer& w, std::ostream& out) {
    const route::Alignment& plan = w.r.plan();
    if (!plan.curves().empty()) {
        out << "jd,x,y,station,deflection,radius,ls1,ls2,t1,t2,length,external,correction\n";
        for (const route::CurveElements& c : plan.curves())
            out << Writer::field(c.name) << ',' << length(c.point.x) << ',' << length(c.point.y) << ','
                << w.stationAt(c.distance) << ',' << w.angle(c.deflection) << ',' << length(c.radius) << ','
                << length(c.ls1) << ',' << length(c.ls2) << ',' << length(c.t1) << ',' << length(c.t2) << ','
                << length(c.length) << ',' << length(c.external) << ',' << length(c.correction) << '\n';
        out << '\n';
    }
    out << "element,kind,start_station,end_station,length,x,y,azimuth,start_radius,end_radius,turn\n";
    const auto elements = plan.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const route::Element& e = elements[i];
        const char* kind = e.kind() == route::ElementKind::Straight ? "straight"
                           : e.kind() == route::ElementKind::Arc    ? "arc"
                                                                    : "transition";
        // The signs of the two ends are added so that one straight end does not matter: a
        // transition from a straight into a right-hand radius of 600 gives 0 + 1/600, above 0, and
        // is told as right. A straight gives 0 and an empty field.
        const double turn = e.startCurvature + e.endCurvature;
        out << i + 1 << ',' << kind << ',' << w.stationAt(e.start) << ',' << w.stationAt(e.end()) << ','
            << length(e.length) << ',' << length(e.origin.x) << ',' << length(e.origin.y) << ','
            << w.angle(e.azimuth) << ',' << Writer::radius(e.startCurvature) << ','
            << Writer::radius(e.endCurvature) << ','
            << (turn > 0   ? "右"
                : turn < 0 ? "左"
                           : "")
            << '\n';
    }
    out << "\npoint,owner,station,x,y,azimuth\n";
    for (const route::KeyPoint& k : plan.keyPoints())
        out << Writer::field(k.name) << ',' << Writer::field(k.owner) << ',' << w.stationAt(k.distance) << ','
            << length(k.point.x) << ',' << length(k.point.y) << ',' << w.angle(k.azimuth) << '\n';
    // A null pointer means the route has no profile, and the output then ends with the plan's key
    // points.
    if (const route::Profile* p = w.r.profile()) {
        if (!p->curves().empty()) {
            out << "\npvi,kind,station,elevation,radius,grade_in_percent,grade_out_percent,tangent,external,"
                   "start_station,start_z,end_station,end_z\n";
            // Grades are held as fractions, so 0.025 is written as 2.5000 under the percent
            // headings.
            for (const route::VerticalCurve& c : p->curves())
                out << Writer::field(c.name) << ','
                    << (c.kind == route::VerticalCurveKind::Circle ? "circle" : "parabola") << ','
                    << w.stationAt(c.pviDistance) << ',' << length(c.pviElevation) << ',' << length(c.radius)
                    << ',' << length(c.gradeIn * 100) << ',' << length(c.gradeOut * 100) << ','
                    << length(c.tangent) << ',' << length(c.external) << ',' << w.stationAt(c.startDistance)
                    << ',' << length(c.startElevation) << ',' << w.stationAt(c.endDistance) << ','
                    << length(c.endElevation) << '\n';
        }
        out << "\npoint,owner,station,z\n";
        for (const route::ProfileKeyPoint& k : p->keyPoints())
            out << Writer::field(k.name) << ',' << Writer::field(k.owner) << ',' << w.stationAt(k.distance)
                << ',' << length(k.elevation) << '\n';
    }
}

// ---- Reading the query rows ------------------------------------------------------

std::string_view trimmed(std::string_view s) {
    // The carriage return is among the blanks, so it does not stay stuck to the last item of a row
    // that ends in CR LF. The result is a view into the caller's text and is valid only as long as
    // that text is.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The items of an input row: separated by commas where it has one, else by blanks.
std::vector<std::string> items(std::string_view line) {
    std::vector<std::string> out;
    // One comma anywhere makes the whole row comma-separated, and blanks then belong to the items.
    // That is how an angle such as "30 15 23.5" stays in one piece.
    if (line.find(',') != std::string_view::npos) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            // Empty items are kept here: "7,100,200," gives four items, the last one empty, and
            // eachPoint relies on that. Without a further comma the count is npos - start, far too
            // large, and substr cuts it to the rest of the line.
            out.emplace_back(trimmed(line.substr(start, comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    } else {
        std::size_t i = 0;
        while (i < line.size()) {
            // Runs of spaces and tabs count as one separator, so unlike the comma form this one
            // yields no empty items.
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            if (i > start) out.emplace_back(line.substr(start, i - start));
        }
    }
    return out;
}

// The rows of `in` as eachInputLine hands them.
template <class Row> void eachRow(std::istream& in, std::ostream& err, int& status, Row row) {
    eachInputLine(in, err, status, row);
}

// A row that cannot be answered: why, in Chinese.
struct RowError {
    // Goes to the error stream behind the place of the row. The handlers in runAt and eachPoint
    // catch it row by row, so the rows after it are still answered and the status becomes 1.
    std::string text;
};

// What the route readers refuse in a table refused in a row or an option: no
// coordinate, station or elevation of a road comes near 10⁹ m.
constexpr double kLargestValue = 1e9;
// Shared by the readers of rows and of options, which throw different types but word this fault
// alike.
std::string tooLarge(const std::string& what, const std::string& text) {
    return what + "“" + text + "”大得不合理（绝对值须小于 10 亿米）";
}

// Reads one item of a row; what names the item in the message. The limit itself is refused too:
// 999999999 passes and 1000000000 does not, with either sign.
double number(const std::string& text, const char* what) {
    const std::optional<double> v = parseNumber(text);
    if (!v) throw RowError{std::string(what) + "“" + text + "”不是数"};
    if (std::abs(*v) >= kLargestValue) throw RowError{tooLarge(what, text)};
    return *v;
}

// The limit applies to the value alone, not to the zone. For text that is no station the parser's
// own explanation is passed on.
route::StationValue station(const std::string& text) {
    const StationParse p = parseStation(text);
    if (!p.station) throw RowError{p.error};
    if (std::abs(p.station->value) >= kLargestValue) throw RowError{tooLarge("桩号", text)};
    return *p.station;
}

// Checks the form of the angle, not its range; runAt hands the result to skewFault for that.
double angle(const std::string& text) {
    const AngleParse p = parseAngle(text);
    if (!p.degrees) throw RowError{"斜交角“" + text + "”：" + p.error};
    return *p.degrees;
}

// A crossfall in percent to 0.001 %, empty where the route holds none.
std::string crossfallText(std::optional<double> v) {
    // Negative zero compares equal to 0 and is replaced by plain 0 here, so a level surface is not
    // written with a minus sign.
    return v ? formatFixed(*v == 0 ? 0.0 : *v, 3) : std::string();
}

int runAt(const Options& o, const Writer& w, std::istream& in, std::ostream& out, std::ostream& err) {
    int status = 0;
    // Decides on the crossfall column for the header and the rows together, so both always have
    // the same number of fields.
    const bool template_ = w.r.superelevation() != nullptr;
    out << "station,offset,x,y,azimuth,z" << (template_ ? ",crossfall\n" : "\n");
    // `where` gives the row's place, made only for a message.
    auto answer = [&](auto&& where, const std::string& stationText, const std::string& offsetText,
                      const std::string& skewText) {
        try {
            // The items are read in the order station, offset, skew, and the first fault throws,
            // so a row with several faults is told once.
            const route::StationValue s = station(stationText);
            // Empty text stands for an item not given: the offset is then 0 and the skew 90,
            // square to the road. Short rows and a lone --station both pass empty text for what
            // they lack.
            const double offset = offsetText.empty() ? 0 : number(offsetText, "偏距");
            const double skew = skewText.empty() ? 90 : angle(skewText);
            // An empty string means no fault. Both texts are made first and the offset's is looked
            // at first, so it wins where both are out of range.
            for (const std::string& fault : {route::offsetFault(offset), route::skewFault(skew)})
                if (!fault.empty()) throw RowError{fault};
            // The point is computed before the first character of its row is written, so a station
            // that is refused here leaves no half row in the output.
            const route::RoutePoint p = w.r.at(s, offset, skew);
            out << w.station(p.station) << ',' << length(p.offset) << ',' << length(p.plan.point.x) << ','
                << length(p.plan.point.y) << ',' << w.angle(p.plan.azimuth) << ','
                << optionalLength(p.elevation);
            if (template_) out << ',' << crossfallText(w.r.crossfall(p.distance, p.offset));
            out << '\n';
        } catch (const RowError& e) {
            err << where() << "：" << e.text << '\n';
            status = 1;
        } catch (const route::OutOfRoute& e) {
            err << where() << "：" << e.what() << '\n';
            status = 1;
        }
    };
    // One point only: standard input is not touched, and a fault shows up as status 1 just as it
    // does for a row.
    if (o.station) {
        answer([&] { return "--station " + *o.station; }, *o.station, o.offset.value_or(""),
               o.skew.value_or(""));
        return status;
    }
    eachRow(in, err, status, [&](int line, std::string_view text) {
        const std::vector<std::string> f = items(text);
        const auto where = [line] { return "第 " + std::to_string(line) + " 行"; };
        // An angle in degrees, minutes and seconds typed with blanks ends up here: "1234.5 3 60 30
        // 0" has five items. Written as "1234.5,3,60 30 0" it has three and is answered.
        if (f.size() > 3) {
            err << where() << "：应为“桩号 [偏距 [斜交角]]”，却有 " << f.size() << " 项\n";
            status = 1;
            return;
        }
        answer(where, f[0], f.size() > 1 ? f[1] : "", f.size() > 2 ? f[2] : "");
    });
    return status;
}

// The surveyed points to answer: those of the --points file, or the rows of `in`,
// each "[点名,]x,y[,z]" (`format` names that form in the message of a row that is no
// such row; with `needZ`, a row without z is none). `each(name, point, z)` answers a
// point, throwing RowError where it cannot; every point not answered is told on
// `err` at its place and makes the status 1. Returns the status, 2 when the file as
// a whole is refused.
template <class Each>
int eachPoint(const Options& o, std::istream& in, std::ostream& err, bool needZ, const char* format,
              Each each);

int runLocate(const Options& o, const Writer& w, std::istream& in, std::ostream& out, std::ostream& err) {
    const bool template_ = w.r.superelevation() != nullptr;
    out << "name,x,y,station,offset,z_design,dz" << (template_ ? ",crossfall\n" : "\n");
    // needZ is false, so a row or a point without an elevation is answered too, and z reaches
    // locate() empty.
    return eachPoint(o, in, err, false, "应为“[点名,]x,y[,z]”",
                     [&](const std::string& name, route::Point p, std::optional<double> z) {
                         route::Location loc;
                         try {
                             // eachPoint catches RowError alone, so OutOfRoute is turned into one
                             // to get the place of the row in front of it and let the other points
                             // go on.
                             loc = w.r.locate(p, z);
                         } catch (const route::OutOfRoute& e) {
                             throw RowError{e.what()};
                         }
                         // No foot on the road has two causes: with outside empty the point is not
                         // near the road, and otherwise outside tells beyond which end the foot
                         // falls and by how much. It must be tested before it is dereferenced.
                         if (loc.feet.empty()) {
                             const std::string who =
                                 name.empty() ? "点 " + length(p.x) + "," + length(p.y) : "点 " + name;
                             if (!loc.outside) throw RowError{who + " 不在线路附近"};
                             const route::OutsideRoute& a = *loc.outside;
                             throw RowError{who + " 的垂足在线路" + (a.beforeStart ? "起点 " : "终点 ") +
                                            w.r.format(a.distance) + (a.beforeStart ? " 之前 " : " 之后 ") +
                                            formatFixed(a.beyond, 3) + " m（偏距 " +
                                            formatFixed(a.offset, 3) + " m），不在线路上"};
                         }
                         for (const route::Located& l : loc.feet) {
                             // x and y are those of the surveyed point as read, not those of its
                             // foot on the road.
                             out << Writer::field(name) << ',' << length(p.x) << ',' << length(p.y) << ','
                                 << w.station(l.station) << ',' << length(l.foot.offset) << ','
                                 << optionalLength(l.designElevation) << ',' << optionalLength(l.difference);
                             if (template_)
                                 out << ',' << crossfallText(w.r.crossfall(l.foot.distance, l.foot.offset));
                             out << '\n';
                             // Without --all a point gets one row, from the first entry of feet.
                             // What the help promises, the nearest solution, therefore rests on
                             // feet coming nearest first.
                             if (!o.all) break;
                         }
                     });
}

// ---- Stake lists -------------------------------------------------------------------

// The items of an option's list, separated by commas; an empty item is refused.
std::vector<std::string> listItems(const std::string& text, const char* option) {
    std::vector<std::string> out;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item(trimmed(std::string_view(text).substr(start, comma - start)));
        // A doubled or a trailing comma is refused, as in "-7.5,7.5,", whose third item is empty.
        // items() keeps such items because in a row they have a meaning.
        if (item.empty()) throw UsageError{std::string("选项 ") + option + " 的列表“" + text + "”中有空项"};
        out.push_back(item);
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// The twin of station() for options: same parser and same limit, but a fault names the option and
// ends the run with status 2 instead of costing one row.
route::StationValue stationOption(const std::string& text, const char* option) {
    const StationParse p = parseStation(text);
    if (!p.station) throw UsageError{std::string("选项 ") + option + " 的桩号“" + text + "”：" + p.error};
    if (std::abs(p.station->value) >= kLargestValue)
        throw UsageError{"选项 " + std::string(option) + " 的" + tooLarge("桩号", text)};
    return *p.station;
}

// Only asks whether the text is a number. Ranges are left to the callers, such as offsetFault in
// checkAtOptions and the test against 0 in toleranceOption.
double numberOption(const std::string& text, const char* option) {
    const std::optional<double> v = parseNumber(text);
    if (!v) throw UsageError{std::string("选项 ") + option + " 的值“" + text + "”不是数"};
    return *v;
}

// Where stake rows go: the stake table, or a point file in one of exchange's
// formats, or the stake list's workbook (its 逐桩坐标表 sheet).
enum class StakeFormat { Table, Points, Workbook };

// The stake list wanted and where its rows go. points counts only when format is Points. formation
// uses this type too, but takes nothing from it except list.
struct StakeRequest {
    route::StakeListOptions list;
    StakeFormat format = StakeFormat::Table;
    exchange::PointFileOptions points;
};

// The point-file formats by their names on the command line; nullopt for another.
std::optional<exchange::PointFileOptions> pointFormat(const std::string& name) {
    using exchange::PointOrder;
    // The four instrument formats share separator and encoding and differ only in the order of
    // their columns.
    const auto controller = [](PointOrder order) {
        return exchange::controllerFile(order, exchange::Separator::Comma, exchange::Encoding::Gbk);
    };
    // csv and xlsx are not known here. Callers test for those before they ask, and turn nullopt
    // into a message that lists the names they accept themselves.
    if (name == "cass") return exchange::cassDatFile();
    if (name == "pnezd") return controller(PointOrder::PNEZD);
    if (name == "penzd") return controller(PointOrder::PENZD);
    if (name == "pne") return controller(PointOrder::PNE);
    if (name == "pen") return controller(PointOrder::PEN);
    return std::nullopt;
}

// The format of stakes' and structures' output: --format, or for -o NAME.xlsx
// without one the workbook; a text format into a workbook's name is refused (a
// spreadsheet would call the file damaged).
std::string outputFormatOf(const Options& o) {
    // The name returned is not yet checked when it comes from --format; the callers match it and
    // refuse an unknown one. Without --format, "-o list.XLSX" gives xlsx, while "-o list.dat"
    // gives csv, since no other extension is looked at.
    std::string ext = o.output ? exchange::pathText(std::filesystem::path(*o.output).extension()) : "";
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!o.format) return ext == ".xlsx" ? "xlsx" : "csv";
    if (ext == ".xlsx" && *o.format != "xlsx")
        throw UsageError{"-o 的“" + *o.output + "”是工作簿的名字，而 --format 为 " + *o.format +
                         "：请用 --format xlsx，或换个文件名"};
    return *o.format;
}

// The options of stakes, read before the route is. Throws UsageError.
StakeRequest stakeRequest(const Options& o) {
    // Also called for formation, for which parseArgs has already refused --offsets, --edges,
    // --format and --skew, so those parts keep their defaults. Ends left out stay unset in the
    // list options.
    StakeRequest r;
    route::StakeListOptions& l = r.list;
    if (o.from) l.from = stationOption(*o.from, "--from");
    if (o.to) l.to = stationOption(*o.to, "--to");
    if (o.interval) l.interval = numberOption(*o.interval, "--interval");
    if (o.mode) {
        if (*o.mode == "whole")
            l.mode = route::IntervalMode::WholeStations;
        else if (*o.mode == "from-start")
            l.mode = route::IntervalMode::FromStart;
        else
            throw UsageError{"选项 --mode 应为 whole（整桩号）或 from-start（整桩距），不能识别“" + *o.mode +
                             "”"};
    }
    l.keyPoints = o.keypoints;
    if (o.extra)
        for (const std::string& item : listItems(*o.extra, "--extra"))
            l.extra.push_back(stationOption(item, "--extra"));
    if (o.offsets)
        for (const std::string& item : listItems(*o.offsets, "--offsets"))
            l.offsets.push_back(numberOption(item, "--offsets"));
    l.edges = o.edges;
    if (o.skew) {
        const AngleParse p = parseAngle(*o.skew);
        if (!p.degrees) throw UsageError{"选项 --skew 的斜交角“" + *o.skew + "”：" + p.error};
        l.skew = *p.degrees;
    }
    const std::string format = outputFormatOf(o);
    if (format == "csv") {
        r.format = StakeFormat::Table;
    } else if (format == "xlsx") {
        // runStakes dereferences the output name for a workbook without a test and relies on this
        // check.
        if (!o.output) throw UsageError{"--format xlsx 须用 -o 指明工作簿文件（工作簿不写到标准输出）"};
        r.format = StakeFormat::Workbook;
    } else if (const std::optional<exchange::PointFileOptions> points = pointFormat(format)) {
        r.format = StakeFormat::Points;
        r.points = *points;
    } else {
        throw UsageError{"选项 --format 应为 csv、cass、pnezd、penzd、pne、pen 或 xlsx，不能识别“" + format +
                         "”"};
    }
    return r;
}

int runStakes(const Options& o, const StakeRequest& request, const Route& r, std::ostream& out,
              std::ostream& err) {
    // An optional, so that the list can be constructed inside its own try block and still be used
    // after it.
    std::optional<route::StakeList> list;
    try {
        // The request is held against the route here, before any output is opened, so a refused
        // one leaves the file named by -o untouched.
        list.emplace(r, request.list);
    } catch (const route::StakeListError& e) {
        err << "cheheng-route：" << e.what() << '\n';
        return 2;
    }
    // One row is reused for the whole list, which next() fills again each time. Rows are written
    // as they come, so a long list is not held in memory here.
    route::StakeRow row;
    try {
        if (request.format == StakeFormat::Workbook) {
            exchange::writeStakeWorkbook(filePath(*o.output), *list);
        } else if (request.format == StakeFormat::Table) {
            // Shared by the file and standard output, which differ in line ends and byte order
            // mark but not in their rows. It uses up the list, so it can run once.
            const auto table = [&](std::ostream& to, exchange::StakeTableOptions options) {
                exchange::StakeTableWriter writer(to, options);
                while (list->next(row))
                    writer.write(row);
            };
            if (o.output) {
                exchange::writeFileReplacing(filePath(*o.output), [&](std::ostream& file) {
                    // The mark has to be the first thing in the file, so it goes out before the
                    // writer of the table exists.
                    file << exchange::byteOrderMark(exchange::Encoding::Utf8Bom);
                    table(file, {o.k, o.dms, "\r\n"});
                });
            } else {
                // Standard output gets plain line feeds and no byte order mark, so that another
                // program in a pipe sees nothing in front of the header.
                table(out, {o.k, o.dms, "\n"});
            }
        } else if (o.output) {
            exchange::writeStakePointFile(filePath(*o.output), request.points, *list);
        } else {
            exchange::PointWriter writer(out, request.points);
            exchange::PointRecord point;
            while (list->next(row)) {
                exchange::stakePoint(row, point);
                writer.write(point);
            }
        }
    } catch (const std::exception& e) {
        err << "cheheng-route：" << e.what() << '\n';
        // The same status as for a refused request. Rows already sent to standard output stay
        // there, so only the status tells that they are not complete.
        return 2;
    }
    return 0;
}

// The options of structures, read before the route is. Throws UsageError.
StructuresRequest structuresRequest(const Options& o) {
    StructuresRequest r;
    r.table = o.structures;
    r.output = o.output;
    r.kNotation = o.k;
    // Without a table of its own the structures must come from the route's workbook, whose path is
    // passed on for that. With --structures routeWorkbook stays unset, even if the route is a
    // workbook.
    if (!o.structures) {
        if (o.form != RouteForm::Workbook)
            throw UsageError{
                "缺少 --structures 文件（构造物表）；线路为路线工作簿且其中有“构造物”工作表时可不给"};
        r.routeWorkbook = o.route;
    }
    const std::string format = outputFormatOf(o);
    if (format == "csv") {
        r.format = StructuresRequest::Format::Table;
    } else if (format == "xlsx") {
        if (!o.output) throw UsageError{"--format xlsx 须用 -o 指明工作簿文件（工作簿不写到标准输出）"};
        r.format = StructuresRequest::Format::Workbook;
    } else if (const std::optional<exchange::PointFileOptions> points = pointFormat(format)) {
        r.format = StructuresRequest::Format::Points;
        r.points = *points;
    } else {
        throw UsageError{"选项 --format 应为 csv、cass、pnezd、penzd、pne、pen 或 xlsx，不能识别“" + format +
                         "”"};
    }
    return r;
}

// The offset and skew of at's options, in the ranges stakes keeps to. Throws
// UsageError.
void checkAtOptions(const Options& o) {
    // The values are read only to be checked and then dropped; runAt reads the same text again.
    // Told here, a fault ends the run with 2 before the route is loaded, where runAt would give 1
    // after it. The station itself is left to runAt.
    if (o.offset) {
        const std::string fault = route::offsetFault(numberOption(*o.offset, "--offset"));
        if (!fault.empty()) throw UsageError{"选项 --offset：" + fault};
    }
    if (o.skew) {
        const AngleParse p = parseAngle(*o.skew);
        if (!p.degrees) throw UsageError{"选项 --skew 的斜交角“" + *o.skew + "”：" + p.error};
        const std::string fault = route::skewFault(*p.degrees);
        if (!fault.empty()) throw UsageError{"选项 --skew：" + fault};
    }
}

// ---- Slope staking -----------------------------------------------------------------

double toleranceOption(const Options& o) {
    if (!o.tolerance) return route::kSlopeTolerance;
    const double v = numberOption(*o.tolerance, "--tolerance");
    // Written as a negation so that a value that is not a number, for which each comparison is
    // false, is refused along with the negative ones.
    if (!(v >= 0)) throw UsageError{"选项 --tolerance 的限差须不小于 0（现为“" + *o.tolerance + "”）"};
    return v;
}

// The format of the surveyed points' file: as --points-format names it, else by
// its extension. Throws UsageError.
std::pair<exchange::PointFormat, exchange::PointOrder> pointsFileFormat(const Options& o) {
    using exchange::PointFormat;
    using exchange::PointOrder;
    std::string name;
    if (o.pointsFormat) {
        name = *o.pointsFormat;
    } else {
        // Only .dat and .csv say enough about their contents. A .txt could be any of the four
        // instrument orders, so it needs --points-format.
        std::string ext = exchange::pathText(filePath(*o.points).extension());
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (ext == ".dat")
            name = "cass";
        else if (ext == ".csv")
            name = "csv";
        else
            throw UsageError{"看不出点文件“" + *o.points +
                             "”的格式：请用 --points-format 指明（cass、csv、pnezd、penzd、pne、pen）"};
    }
    if (name == "csv") return {PointFormat::SpreadsheetCsv, PointOrder::PNEZD};
    if (name == "cass") return {PointFormat::CassDat, PointOrder::PNEZD};
    // cass was handled above, so this serves the four instrument formats. The separator and
    // encoding in the options are not passed on; readPointFile gets the format and the order.
    if (const std::optional<exchange::PointFileOptions> f = pointFormat(name)) return {f->format, f->order};
    throw UsageError{"选项 --points-format 应为 cass、csv、pnezd、penzd、pne 或 pen，不能识别“" + name + "”"};
}

template <class Each>
int eachPoint(const Options& o, std::istream& in, std::ostream& err, bool needZ, const char* format,
              Each each) {
    // Defined down here, after runLocate has used the declaration above, because it needs
    // pointsFileFormat. Both sources of points end in the same call of each, so a command does not
    // see where a point came from.
    int status = 0;
    // `where` gives the row's place, made only for a message.
    const auto answer = [&](auto&& where, auto&& read) {
        // Covers the parsing of the row as well as the work of each, so a RowError from either is
        // told at the same place and the next point follows.
        try {
            read();
        } catch (const RowError& e) {
            err << where() << "：" << e.text << '\n';
            status = 1;
        }
    };
    if (o.points) {
        const auto [fileFormat, order] = pointsFileFormat(o);
        const exchange::PointFileReading read =
            exchange::readPointFile(filePath(*o.points), fileFormat, order);
        // Nothing has been answered yet at this stage, so a file refused as a whole gives 2 and
        // leaves only the header in the output.
        if (read.failure) {
            err << exchange::describe(*read.failure) << '\n';
            return 2;
        }
        // Notes are told but do not touch the status, unlike the skipped rows after them, which
        // make it 1 while the points that could be read are still answered.
        for (const exchange::FileDiagnostic& d : read.notes)
            err << "注意：" << exchange::describe(d) << '\n';
        tell(err, read.skipped, "");
        if (!read.skipped.empty()) status = 1;
        for (const exchange::PointRecord& p : read.points) {
            const auto where = [&] { return *o.points + " 第" + std::to_string(p.line) + "行"; };
            // needZ is not looked at for a file. A point without an elevation goes on to each,
            // which is why runSlope tests z itself.
            answer(where, [&] { each(p.name, route::Point{p.x, p.y}, p.h); });
        }
        return status;
    }
    eachRow(in, err, status, [&](int line, std::string_view text) {
        const auto where = [line] { return "第 " + std::to_string(line) + " 行"; };
        answer(where, [&] {
            std::vector<std::string> f = items(text);
            std::string name;
            // Three items are ambiguous and the first decides: "P1,100,200" is a name with x and
            // y, "100,200,5" is x, y and z. A point whose name is a number and that has no
            // elevation needs the fourth, empty item: "7,100,200,".
            if (f.size() == 4 || (f.size() == 3 && !parseNumber(f[0]))) {
                name = f[0];
                // With the name gone, the coordinates stand at the same indexes whether or not the
                // row had one.
                f.erase(f.begin());
            }
            // With needZ an empty third item is as bad as a missing one. Otherwise the message
            // would be about a number that cannot be read instead of about the form of the row.
            if (f.size() < 2 || f.size() > 3 || (needZ && (f.size() != 3 || f[2].empty())))
                throw RowError{format};
            const route::Point p{number(f[0], "x"), number(f[1], "y")};
            std::optional<double> z;
            if (f.size() == 3 && !f[2].empty()) z = number(f[2], "z");
            each(name, p, z);
        });
    });
    return status;
}

int runSlope(const Options& o, const Writer& w, double tolerance, std::istream& in, std::ostream& out,
             std::ostream& err) {
    out << "name,station,offset,side,fill_cut,catch_offset,move,message\n";
    return eachPoint(o, in, err, true, "应为“[点名,]x,y,z”（边坡放样须有实测高程）",
                     [&](const std::string& name, route::Point p, std::optional<double> z) {
                         // Rows of standard input without z were refused in eachPoint; points from
                         // a file were not, and they are caught here before z is dereferenced.
                         if (!z) throw RowError{"点 " + name + " 没有高程，不能放边坡"};
                         try {
                             // The stake is worked out before its row is begun, so a point off the
                             // route leaves no half row behind.
                             const route::SlopeStake s = route::slopeStake(w.r, p, *z, tolerance);
                             out << Writer::field(name) << ',' << w.station(s.station) << ','
                                 << length(s.offset) << ',' << (s.side == route::Side::Left ? "左" : "右")
                                 << ',' << length(s.fillCut) << ',' << length(s.catchOffset) << ','
                                 << length(s.move) << ',' << Writer::field(s.message) << '\n';
                         } catch (const route::OutOfRoute& e) {
                             throw RowError{(name.empty() ? "" : "点 " + name + "：") + e.what()};
                         }
                     });
}

// ---- convert ------------------------------------------------------------------------

int runConvert(const Options& o, const Route& r, std::ostream& out, std::ostream& err) {
    const std::filesystem::path target = filePath(*o.target);
    // A route workbook's 构造物 sheet goes with it into a workbook; other forms have
    // no place for it, which is told.
    std::vector<exchange::CarriedSheet> carried;
    // The form is tested first, so other routes never ask for the sheet. A false return ends the
    // conversion before anything is written.
    if (o.form == RouteForm::Workbook && o.route && !carriedStructures(*o.route, carried, err)) return 2;
    if (!carried.empty() && o.targetForm != RouteForm::Workbook)
        err << "警告：构造物表只写入线路工作簿，没有写入 " << *o.target << '\n';
    try {
        switch (o.targetForm) {
        case RouteForm::Workbook:
            // What is written are the tables of a route that has been built, not the files as
            // read, so a route that cannot be built never reaches the output.
            exchange::writeRouteWorkbook(target, r.tables(), carried);
            break;
        case RouteForm::LandXml:
            if (!r.tables().sections.rows.empty())
                err << "警告：横断面没有写入 LandXML 文件（LandXML 的横断面不是本程序所用的形式）\n";
            exchange::writeLandXml(target, r);
            break;
        case RouteForm::Folder:
        // parseArgs never sets Tables as a target. The label keeps the switch complete, and the
        // value would be treated as a folder.
        case RouteForm::Tables:
            exchange::writeRouteFolder(target, r.tables());
            break;
        }
    } catch (const std::exception& e) {
        err << "cheheng-route：" << e.what() << '\n';
        return 2;
    }
    // Comes only after the writer has returned, so this line on the output means that the
    // conversion went through.
    out << "已写入 " << *o.target << '\n';
    return 0;
}

} // namespace

std::string helpText() {
    return std::string(kHelp) + "\n" + geodesyHelp();
}

namespace {
// Declared ahead because runCli calls it and its body follows further down. Blocks of the unnamed
// namespace in one source file are one namespace, so the definition below matches this
// declaration.
int runCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
} // namespace

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Memory runs out on a file or an input larger than this machine can take:
    // told as such, whichever reader or writer met it, never an abort.
    try {
        return runCommand(args, in, out, err);
    } catch (const std::bad_alloc&) {
        // Brings out the answers already given before the message about them breaking off.
        out.flush();
        err << "cheheng-route：内存不足（输入的文件或数据太大），未能完成\n";
        return 2;
    }
}

namespace {
int runCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // These commands get the whole argument list as typed. They have to be picked out before
    // parseArgs, which knows only the eight route commands and insists on a route.
    if (!args.empty() && isGeodesyCommand(args.front())) return runGeodesy(args, in, out, err);
    Options o;
    try {
        o = parseArgs(args);
    } catch (const UsageError& e) {
        err << "cheheng-route：" << e.text << "（用 --help 查看用法）\n";
        return 2;
    }
    if (o.help) {
        // Help that was asked for goes to the output with status 0, unlike a usage fault, which
        // goes to the error stream with 2.
        out << helpText();
        return 0;
    }
    // The options' values are read before the route, so that a mistyped option is
    // told without waiting for the route.
    StakeRequest stakes;
    StructuresRequest structures;
    double tolerance = route::kSlopeTolerance;
    try {
        // For formation this reads the stations to list; the output format worked out along the
        // way is not used.
        if (o.command == "stakes" || o.command == "formation") stakes = stakeRequest(o);
        if (o.command == "structures") structures = structuresRequest(o);
        if (o.command == "at") checkAtOptions(o);
        if (o.command == "slope") tolerance = toleranceOption(o);
        // The result is dropped, since the call is there for its checks. eachPoint asks again
        // later, outside any handler for UsageError, so a format that cannot be told must fail
        // here.
        if (o.points) pointsFileFormat(o);
    } catch (const UsageError& e) {
        err << "cheheng-route：" << e.text << "（用 --help 查看用法）\n";
        return 2;
    }
    // The route is complete before a single input row is read. When it is refused, loadRoute or
    // readRoute has already told why, so nothing is added here.
    const std::optional<Route> r = loadRoute(o, err);
    if (!r) return 2;
    const Writer w{o, *r};
    if (o.command == "info") {
        writeInfo(w, out);
        return 0;
    }
    if (o.command == "at") return runAt(o, w, in, out, err);
    if (o.command == "stakes") return runStakes(o, stakes, *r, out, err);
    // Only the list part of the request goes on. The file name is passed separately, and
    // runFormation decides for itself what to make of it.
    if (o.command == "formation") return runFormation(*r, {stakes.list, o.curves, o.output}, out, err);
    if (o.command == "slope") return runSlope(o, w, tolerance, in, out, err);
    if (o.command == "convert") return runConvert(o, *r, out, err);
    if (o.command == "structures") return runStructures(*r, structures, out, err);
    // What remains is locate, since parseArgs has refused unknown names and the branches above
    // cover the other seven.
    return runLocate(o, w, in, out, err);
}

} // namespace

} // namespace cheheng::cli
