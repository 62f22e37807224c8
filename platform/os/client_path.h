#pragma once

#include <QString>

namespace Os {

class EnvironmentStore;

// Name of the variable through which other programs find this executable.
QString clientPathVariable();

// Publishes the executable's path in KWEL8_CLIENT_PATH: nothing when the user's value already
// is the path; the user's value when the user has one or the machine has none; otherwise the
// machine's value, and only when it differs. Returns false when a needed write failed; the
// caller decides whether that is worth a log line.
bool publishClientPath(const QString& executablePath, EnvironmentStore& machine, EnvironmentStore& user);
// The same with the standard machine and user stores.
bool publishClientPath(const QString& executablePath);

} // namespace Os
