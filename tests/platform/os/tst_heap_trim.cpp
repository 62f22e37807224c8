#include "os/heap_trim.h"

#include <QSignalSpy>
#include <QtTest>

class TestHeapTrim : public QObject
{
    Q_OBJECT

private slots:
    void requestsCloseTogetherTrimOnce();
    void nothingIsTrimmedUnasked();
};

void TestHeapTrim::requestsCloseTogetherTrimOnce()
{
    Os::HeapTrim trim;
    QSignalSpy spy(&trim, &Os::HeapTrim::aboutToTrim);
    trim.request();
    trim.request();
    trim.request();
    QVERIFY(spy.wait(Os::HeapTrim::DelayMs * 5));
    // A later request trims again: had the first three each trimmed, their trims would come first.
    trim.request();
    QVERIFY(spy.wait(Os::HeapTrim::DelayMs * 5));
    QCOMPARE(spy.count(), 2);
}

void TestHeapTrim::nothingIsTrimmedUnasked()
{
    Os::HeapTrim trim;
    QSignalSpy spy(&trim, &Os::HeapTrim::aboutToTrim);
    QVERIFY(!spy.wait(Os::HeapTrim::DelayMs * 2));
}

QTEST_GUILESS_MAIN(TestHeapTrim)
#include "tst_heap_trim.moc"
