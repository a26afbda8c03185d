#pragma once
class QApplication;

namespace cheheng {

class MainWindow;

// Every way out of the program runs the exit save of `window`: the session manager
// asking for the data at logout or shutdown (commitDataRequest; on Windows
// WM_QUERYENDSESSION), the application quitting without the window closed
// (aboutToQuit; on Windows WM_ENDSESSION), and on other systems the signals that ask
// a program to end, SIGTERM and SIGHUP. A write past the file size limit fails with
// an error instead of ending the program (SIGXFSZ is ignored), so that the save
// goes elsewhere and says so. Call once, before the record is loaded.
void saveAtEveryWayOut(QApplication& app, MainWindow& window);

// Whether a signal asked the program to end. One that comes while a question of the
// start is open (before the event loop runs) closes the question and the record is
// left as it was; main then ends instead of showing the window.
bool endRequested();

} // namespace cheheng
