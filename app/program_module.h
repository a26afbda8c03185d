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

// The table a module's entry point gives (a C function without arguments that
// returns a pointer to `Entry`); null as above.
template <class Entry>
const Entry* programModule(const QString& name, const char* entry, QString* error = nullptr) {
    using EntryFunction = const Entry* (*)();
    const auto function = reinterpret_cast<EntryFunction>(programModuleEntry(name, entry, error));
    return function ? function() : nullptr;
}

} // namespace cheheng
