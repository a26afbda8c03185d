/*
 * Gives Qt's file dialogs Chinese names for kinds of file: prepareFileDialog() installs an icon
 * provider whose type() passes each file to fileKindName().
 */
#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

namespace cheheng {
namespace {

class ChineseFileKinds : public QFileIconProvider {
  public:
    QString type(const QFileInfo& info) const override { return fileKindName(info); }
};

} // namespace

QString fileKindName(const QFileInfo& info) {
    // Tested before the suffix, so a folder named "data.csv" is still a folder.
    if (info.isDir()) return QStringLiteral("文件夹");
    // Lower case makes "XLSX" match the table.
    const QString suffix = info.suffix().toLower();
    struct Kind {
        const char* suffix;
        const char* name;
    };
    static const Kind kinds[] = {{"xlsx", "Excel 工作簿"}, {"csv", "CSV 文件"}, {"xml", "XML 文件"},
                                 {"dat", "CASS 坐标数据"}, {"pdf", "PDF 文档"}, {"txt", "文本文件"},
                                 {"exe", "程序"},          {"lnk", "快捷方式"}};
    for (const Kind& k : kinds)
        if (suffix == QLatin1String(k.suffix)) return QString::fromUtf8(k.name);
    // A suffix outside the table names itself: "a.dwg" gives "DWG 文件".
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

void prepareFileDialog(QFileDialog& dialog) {
#ifndef _WIN32
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    // One for the program's life: a dialog keeps a pointer to it.
    static ChineseFileKinds* const kinds = new ChineseFileKinds;
    // The dialog does not take ownership of the provider.
    dialog.setIconProvider(kinds);
}

} // namespace cheheng
