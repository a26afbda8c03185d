#pragma once
// The program's file dialogs: Qt's own dialog, which speaks Chinese whatever the
// desktop's language (the system's own on Windows), its 类型 column naming the
// kinds of file in Chinese too ("文件夹", "Excel 工作簿", "CSV 文件", ...).
class QFileDialog;
class QFileInfo;
class QString;

namespace cheheng {

void prepareFileDialog(QFileDialog& dialog);

// The kind of a file as the 类型 column names it.
QString fileKindName(const QFileInfo& info);

} // namespace cheheng
