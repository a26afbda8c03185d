#pragma once
#include <QDialog>

namespace cheheng {

// The help text in a window of the program's own, for a desktop that has no
// editor or handler to show it: read-only, in a fixed-width CJK face so that its
// columns line up. Not modal: the user may go on working beside it.
class HelpViewer : public QDialog {
    Q_OBJECT
  public:
    HelpViewer(const QString& title, const QString& text, QWidget* parent);
};

} // namespace cheheng
