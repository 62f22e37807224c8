#pragma once

#include "application.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs a test object inside the program's own application object, so windows find the
// window registry the way they do in the program.
template <typename Test> int runWithApplication(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QLatin1String("/data")));
    int appArgc = 1;
    char program[] = "zarn";
    char* appArgv[] = {program, nullptr};
    Application application(appArgc, appArgv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

inline Application* application()
{
    return qobject_cast<Application*>(qApp);
}

// Runs the deleteLater() calls made so far.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
