#pragma once
// Between the stake list's dialog and its module cheheng-print (print_module.cpp),
// which holds the printer and the system's print dialog and so the print support
// library: loaded when the user first prints. A PDF file needs none of it
// (writeStakePdf, stake_print.h).
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QWidget;

namespace cheheng {

// A printer the user has chosen, its pages still to be painted.
class ChosenPrinter {
  public:
    virtual ~ChosenPrinter() = default;
    virtual QPagedPaintDevice& device() = 0;
    // Ends the job while pages are being painted; nothing is printed.
    virtual void abort() = 0;
};

struct PrintEntry {
    // Shows the system's print dialog (named `dialogName`) for a job `docName`, on
    // A4 at the printer's high resolution. The printer chosen; null when cancelled.
    std::unique_ptr<ChosenPrinter> (*choosePrinter)(QWidget* parent, const QString& docName,
                                                    const QString& dialogName);
};

} // namespace cheheng

// The module's entry point.
#define CHEHENG_PRINT_MODULE "cheheng-print"
#define CHEHENG_PRINT_ENTRY "chehengPrintEntry"
