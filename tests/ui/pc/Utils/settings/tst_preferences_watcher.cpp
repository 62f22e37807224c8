/*
 * Checks the preferences watcher through its signals: changed() calls made in one pass of the
 * event loop merge into a single later preferencesChanged, while qualityDetectionEnabled() emits
 * dynamicProfileEnabled at once. The tests obtain their watcher from Watcher::create() under a
 * parent object and count emissions with QSignalSpy. Because the merged signal arrives through the
 * event loop, the loop has to run before a final count is compared.
 */
#include "Utils/settings/preferences_watcher.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Preferences::Watcher;

namespace {

// Lets every call queued so far, and whatever those queue in turn, run.
void runEventLoop()
{
    // The extra passes give a surplus signal time to arrive, so that an exact count taken
    // afterwards also rules out late duplicates.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

class TestPreferencesWatcher : public QObject
{
    Q_OBJECT

private slots:
    void createGivesWatcherOwnedByParent();
    void savesOfOnePassMerge_data();
    void savesOfOnePassMerge();
    void saveFromListenerGivesOneMoreSignalLater();
    void qualityDetectionIsPassedOnAtOnce();
};

void TestPreferencesWatcher::createGivesWatcherOwnedByParent()
{
    auto parent = std::make_unique<QObject>();
    // QPointer turns null when the watcher is destroyed, which lets the last check see the
    // deletion by the parent.
    QPointer<Watcher> watcher = Watcher::create(parent.get());
    QVERIFY(watcher);
    QCOMPARE(watcher->parent(), parent.get());
    QVERIFY(qobject_cast<Preferences::WatcherImpl*>(watcher.data()));

    // The preferences window connects by slot name.
    QSignalSpy changed(watcher.data(), &Watcher::preferencesChanged);
    QTest::ignoreMessage(QtDebugMsg, "settings updated");
    // The slot is looked up by name at run time, so this returns false if changed() is renamed or
    // stops being a slot.
    QVERIFY(QMetaObject::invokeMethod(watcher.data(), "changed"));
    QVERIFY(changed.wait(5000));

    parent.reset();
    QVERIFY(!watcher);
}

void TestPreferencesWatcher::savesOfOnePassMerge_data()
{
    QTest::addColumn<int>("saves");
    QTest::addColumn<int>("emitted");

    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 1;
}

void TestPreferencesWatcher::savesOfOnePassMerge()
{
    QFETCH(int, saves);
    QFETCH(int, emitted);
    QObject parent;
    Watcher* watcher = Watcher::create(&parent);
    QSignalSpy changed(watcher, &Watcher::preferencesChanged);
    QSignalSpy dynamicProfile(watcher, &Watcher::dynamicProfileEnabled);

    int emittedInsideHandler = -1;
    // The saves run inside one event handler and so belong to one pass. The start value -1 means
    // "not run yet", because 0 is the count expected inside the handler.
    QTimer::singleShot(0, watcher, [&] {
        for (int i = 0; i < saves; ++i) {
            // Each registration stands for one message, and the test fails if it does not come.
            // Three saves therefore log three times although they emit once.
            QTest::ignoreMessage(QtDebugMsg, "settings updated");
            watcher->changed();
        }
        emittedInsideHandler = changed.count();
    });
    QTRY_VERIFY(emittedInsideHandler >= 0);
    runEventLoop();

    QCOMPARE(emittedInsideHandler, 0);
    QCOMPARE(changed.count(), emitted);
    QCOMPARE(dynamicProfile.count(), 0);
}

void TestPreferencesWatcher::saveFromListenerGivesOneMoreSignalLater()
{
    QObject parent;
    Watcher* watcher = Watcher::create(&parent);
    QSignalSpy changed(watcher, &Watcher::preferencesChanged);
    QList<int> seenByListener;
    connect(watcher, &Watcher::preferencesChanged, watcher, [&] {
        // Only the first call saves again; without this condition each signal would cause another
        // and the count would not settle at 2.
        if (seenByListener.isEmpty())
            watcher->changed();
        // The spy was connected before this listener, so its count already includes the signal
        // being handled: 1, then 2.
        seenByListener.append(changed.count());
    });

    QTest::ignoreMessage(QtDebugMsg, "settings updated");
    QTest::ignoreMessage(QtDebugMsg, "settings updated");
    watcher->changed();
    QTRY_COMPARE(changed.count(), 2);
    runEventLoop();

    QCOMPARE(changed.count(), 2);
    // The second signal came after the first listener call had returned.
    QCOMPARE(seenByListener, (QList<int> {1, 2}));
}

void TestPreferencesWatcher::qualityDetectionIsPassedOnAtOnce()
{
    QObject parent;
    Watcher* watcher = Watcher::create(&parent);
    QSignalSpy changed(watcher, &Watcher::preferencesChanged);
    QSignalSpy dynamicProfile(watcher, &Watcher::dynamicProfileEnabled);

    QTest::ignoreMessage(QtDebugMsg, "Quality Detection Enabled");
    QTest::ignoreMessage(QtDebugMsg, "Quality Detection Enabled");
    watcher->qualityDetectionEnabled();
    // No event loop has run since the call, so a queued signal would still count 0 here.
    QCOMPARE(dynamicProfile.count(), 1);
    watcher->qualityDetectionEnabled();
    QCOMPARE(dynamicProfile.count(), 2);
    runEventLoop();

    QCOMPARE(dynamicProfile.count(), 2);
    QCOMPARE(changed.count(), 0);
}

QTEST_GUILESS_MAIN(TestPreferencesWatcher)
#include "tst_preferences_watcher.moc"
