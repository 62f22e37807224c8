/*
 * Gives test programs a main() that registers shared metatypes before the test object exists,
 * because a signal spy can only record arguments whose types the metatype system knows. Both
 * macros run the registration as their first statement and define main() themselves, so a program
 * uses one of them, once, in place of Qt's own macro.
 */
#pragma once

#include "vorn/controllers/communication_session.h"

#include <QtTest>

// The types that signal spies of many test programs copy, registered once before the first case.
inline void registerSharedTestTypes()
{
    // Registering a type again is harmless and yields the same id.
    qRegisterMetaType<Vorn::Controllers::CommunicationSession*>();
}

// QTEST_MAIN and QTEST_GUILESS_MAIN with the shared types registered first.
#define ZARN_TEST_MAIN(TestObject)                                                                                     \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        registerSharedTestTypes();                                                                                     \
        QTEST_MAIN_IMPL(TestObject)                                                                                    \
    }

// Creates a QCoreApplication only, so the test object cannot use windows or other GUI classes. The
// result of qExec becomes the exit code, where zero means that no case failed.
#define ZARN_GUILESS_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        registerSharedTestTypes();                                                                                     \
        QCoreApplication app(argc, argv);                                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
