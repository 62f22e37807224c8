#pragma once

#include "libqml/qml_types.h"
#include "test_main.h"

// ZARN_TEST_MAIN for tests whose scenes import the program's QML modules: the program's QML types
// are registered once, as the application does before its first scene.
#define ZARN_QML_TEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        registerSharedTestTypes();                                                                                     \
        QML::registerQmlTypes();                                                                                       \
        QTEST_MAIN_IMPL(TestObject)                                                                                    \
    }
