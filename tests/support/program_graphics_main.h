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
