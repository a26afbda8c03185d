#pragma once
#include <QString>
#include <QtGlobal>

namespace cheheng {

// The program's own modules: shared libraries beside the program that hold what is
// not needed before the first frame (the beacon's local socket, the printer), so
// that the libraries they link are loaded only when first used.
//
// The entry point `entry` (a C function) of the module `name` ("cheheng-print"),
// loaded from the program's directory once and kept; null when it cannot be loaded,
// with the reason in `error` (Chinese, naming the file).
QFunctionPointer programModuleEntry(const QString& name, const char* entry, QString* error = nullptr);

} // namespace cheheng
