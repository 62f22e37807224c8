#pragma once

#include "software_graphics.h"

#include <QApplication>
#include <QtTest>

// Runs a test object in an application that draws its windows as the program's does.
template <typename Test> int runWithProgramGraphics(int argc, char** argv)
{
    SoftwareGraphics graphics;
    QApplication app(argc, argv);
    graphics.restoreEnvironment();
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// The same with the views' GL contexts shared and a GL integration loaded, as with a GL back end: for
// the web tests whose engine threads are still ending at exit without one, which crashes
// LeakSanitizer's tracer. The program's own drawing is tested through runWithProgramGraphics.
template <typename Test> int runWithSharedGlContexts(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
