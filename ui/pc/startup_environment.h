#pragma once

#include <QString>
#include <QStringList>

class QIODevice;
class QObject;

// What start-up tells the desktop and the process before the first window: the program's names,
// the web engine's sandbox, the crash reporter, the client's path and the "zarn:" scheme.
namespace StartupEnvironment {

// The names from "application_name.txt" beside the program, else the built-in ones.
void readApplicationNames();
// The names from an open file of that kind: the application's, the organisation's and its domain,
// one a line.
void readApplicationNames(QIODevice* file);
// Root cannot start the web engine's sandbox; the engine then runs without it.
void chooseWebEngineSandbox();
// The program's pages share one renderer process.
void chooseWebEngineProcesses();
// Restarts after a crash with restartArguments; without the reporter beside the program, none.
void installCrashReporter(QObject* parent, const QStringList& restartArguments, const QString& version);
void publishClientPath();
void registerUrlScheme(bool enable);
// Listing the ciphers loads the TLS library: start-up does it once the login window is drawn.
void logSupportedCiphers();

} // namespace StartupEnvironment
