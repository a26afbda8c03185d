#pragma once
// Between the window and its module cheheng-beacon (beacon_module.cpp), which holds
// the local socket and so the network library: the window loads it only once its
// first frame is shown, or when it is the refused copy.
#include <QString>
#include <functional>

class QObject;

namespace cheheng {

// What the refused copy sends, a single line (as every version of the program does).
inline constexpr char kBeaconRaiseRequest[] = "raise\n";

struct BeaconEntry {
    // Listens under `name` for this user alone, taking over a socket left by a copy
    // that died; `raised` is called for each caller that sends the raise request.
    // The listener is a child of `parent`; null when the name cannot be had.
    QObject* (*listen)(const QString& name, QObject* parent, std::function<void()> raised);
    // Sends the raise request to the copy listening under `name`, waiting at most
    // `timeoutMs` for it to listen and take the request. False when none did.
    bool (*call)(const QString& name, int timeoutMs);
};

} // namespace cheheng

// The module's entry point.
#define CHEHENG_BEACON_MODULE "cheheng-beacon"
#define CHEHENG_BEACON_ENTRY "chehengBeaconEntry"
