#pragma once

#include <QString>
#include <QStringList>

class QObject;

// What start-up tells the desktop and the process before the first window: the program's names,
// the web engine's sandbox, the crash reporter, the client's path and the "zarn:" scheme.
namespace StartupEnvironment {

// The names from "application_name.txt" beside the program, else the built-in ones.
void readApplicationNames();
// Root cannot start the web engine's sandbox; the engine then runs without it.
void chooseWebEngineSandbox();
// Restarts after a crash with restartArguments; without the reporter beside the program, none.
void installCrashReporter(QObject* parent, const QStringList& restartArguments, const QString& version);
void publishClientPath();
void registerUrlScheme(bool enable);
// Listing the ciphers loads the TLS library: start-up does it once the login window is drawn.
void logSupportedCiphers();

} // namespace StartupEnvironment
