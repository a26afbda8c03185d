#pragma once
#include <QStringList>

namespace cheheng {

// Where Qt's own Simplified Chinese texts (the catalogue qtbase_zh_CN.qm) may lie,
// in the order they are tried: beside the program, as an installed copy carries
// them (in translations/ or in the program's directory itself), then Qt's own
// translations directory.
QStringList qtTranslationDirs();

// Loads Qt's Simplified Chinese texts from the first of dirs that holds them and
// installs them in the application, whatever the desktop's language, so that the
// standard dialogs, buttons and context menus speak Chinese; the default locale then
// becomes Chinese (China) too, for the dates and sizes those dialogs show. False
// when no directory holds the catalogue: the program goes on with Qt's English texts.
bool installQtChinese(const QStringList& dirs = qtTranslationDirs());

} // namespace cheheng
