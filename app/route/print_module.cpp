// The module cheheng-print: the printer and the print dialog (Qt Print Support).
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include "print_module.h"

namespace cheheng {
namespace {

// printer() gives the print dialog the QPrinter itself, while callers see only the paged paint
// device and abort().
class Printer final : public ChosenPrinter {
  public:
    Printer() : printer_(QPrinter::HighResolution) {}
    QPagedPaintDevice& device() override { return printer_; }
    void abort() override { printer_.abort(); }
    QPrinter& printer() { return printer_; }

  private:
    QPrinter printer_;
};

std::unique_ptr<ChosenPrinter> choosePrinter(QWidget* parent, const QString& docName,
                                             const QString& dialogName) {
    auto printer = std::make_unique<Printer>();
    printer->printer().setDocName(docName);
    printer->printer().setPageSize(QPageSize(QPageSize::A4));
    // The dialog writes the user's choices into this very printer, so they are in force when it is
    // returned.
    QPrintDialog dialog(&printer->printer(), parent);
    dialog.setObjectName(dialogName);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
}

// Needs static lifetime, as chehengPrintEntry hands out its address.
const PrintEntry kEntry{&choosePrinter};

} // namespace
} // namespace cheheng

// C linkage keeps the exported name unmangled; it must match CHEHENG_PRINT_ENTRY.
extern "C" Q_DECL_EXPORT const cheheng::PrintEntry* chehengPrintEntry() {
    return &cheheng::kEntry;
}
