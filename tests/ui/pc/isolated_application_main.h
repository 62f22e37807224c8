#pragma once

#include "application.h"
#include "libqml/utils/style.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs a test object in the program's own application object with a home, data, configuration
// and runtime directory of its own, so that start-up, settings and the single-instance lock
// touch nothing of the user's.
template <typename Test> int runInIsolatedHome(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
        qputenv(name, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(name)));
    const QString runtime = home.path() + QLatin1String("/XDG_RUNTIME_DIR");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    int appArgc = 1;
    char program[] = "zarn";
    char* appArgv[] = {program, nullptr};
    // As the program has it: one palette for every QML view, outliving the application's windows.
    QML::Style style;
    Application application(appArgc, appArgv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
