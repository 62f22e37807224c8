#pragma once

// LeakSanitizer's check at a quiet point of a test, for the programs whose exit it cannot follow:
// the web engine's threads are still ending then. Only a sanitizer build carries the checker;
// elsewhere ZARN_VERIFY_NO_LEAKS() is nothing.
//
//   void TestX::cleanupTestCase()
//   {
//       m_Window.reset();
//       ZARN_VERIFY_NO_LEAKS();
//   }

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_LEAK_CHECK 1
#endif
#endif

#ifdef ZARN_LEAK_CHECK

#include "libqml/window/qml_engine.h"

#include <QCoreApplication>
#include <QtTest>

#include <sanitizer/lsan_interface.h>

namespace LeakCheck {

// Deletes the program's shared QML engine and what waits for the event loop, then asks
// LeakSanitizer what is lost so far (it prints its report, suppressions applied). True when nothing
// is. The engine's script heap is mapped memory the checker does not read, so while the engine
// lives whatever the scripts refer to looks lost: call it last, with the windows closed; a view
// still open (the application's login window) may only be deleted afterwards. The check needs the
// leak checker enabled (detect_leaks=1); the exit-time check may be off (leak_check_at_exit=0).
inline bool nothingLost()
{
    QML::Engine::destroy();
    // An object deleted later may delete others later in turn.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return __lsan_do_recoverable_leak_check() == 0;
}

} // namespace LeakCheck

#define ZARN_VERIFY_NO_LEAKS() QVERIFY2(LeakCheck::nothingLost(), "LeakSanitizer found leaks: its report is above")

#else

#define ZARN_VERIFY_NO_LEAKS()                                                                                         \
    do {                                                                                                               \
    } while (false)

#endif
