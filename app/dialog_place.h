#pragma once
#include <QString>

class QGridLayout;
class QWidget;

namespace cheheng {

// The width a title bar needs to show the title whole: the title in the bold face
// of the application's font, and room for the window's icon and three buttons and a
// margin on either side. Window managers draw their own title bars, so this is a
// generous estimate of theirs, not a measurement.
int titleBarWidth(const QString& title);

// Makes the dialog whose layout this is at least as wide as its title needs, by a
// row of the layout that holds nothing but the width (once per layout). The dialog
// keeps sizing itself to its contents.
void reserveTitleWidth(QGridLayout* layout, const QString& title);

// Places a dialog that is about to be shown (call it from its showEvent, when its
// size is known) centred over its parent's window, or over the screen when it has
// no parent or the parent has never been placed; always inside the screen's free
// area.
void centreOverParent(QWidget* dialog);

} // namespace cheheng
