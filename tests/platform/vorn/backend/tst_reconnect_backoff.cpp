/*
 * Draws waits from the backoff and compares the base of each try exactly, but the drawn wait just
 * by its range, as it is random. nextDelay() moves on to the next try, tries() counts those calls
 * and reset() goes back to the first wait.
 */
#include "vorn/backend/sessions/reconnect_backoff.h"

#include <QSet>
#include <QVector>
#include <QtTest>

using Vorn::Sessions::ReconnectBackoff;

// The waits between reconnection tries: growing, capped, shortened by the jitter within its bound.
class TestReconnectBackoff : public QObject
{
    Q_OBJECT
private slots:
    void waits_data();
    void waits();
    void resetStartsOver();
};

void TestReconnectBackoff::waits_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("longest");
    QTest::addColumn<double>("jitter");
    QTest::addColumn<QList<int>>("bases");

    QTest::newRow("defaults") << 1000 << 60000 << 0.25
                              << QList<int> {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
    QTest::newRow("no jitter") << 100 << 400 << 0.0 << QList<int> {100, 200, 400, 400};
    QTest::newRow("cap below a doubling") << 300 << 1000 << 0.5 << QList<int> {300, 600, 1000, 1000};
    // When the cap lies below the first wait, the first wait wins and stays: 500, 500.
    QTest::newRow("longest below first") << 500 << 100 << 0.1 << QList<int> {500, 500};
    QTest::newRow("jitter beyond 1 is 1") << 100 << 800 << 3.0 << QList<int> {100, 200, 400, 800};
}

void TestReconnectBackoff::waits()
{
    QFETCH(int, first);
    QFETCH(int, longest);
    QFETCH(double, jitter);
    QFETCH(QList<int>, bases);

    // Jitter 3.0 is clamped to 1 here, which lets a wait fall to nothing.
    const double share = qBound(0.0, jitter, 1.0);
    // Many sessions over the same tries: each wait within its bound, and spread when jittered.
    QVector<QSet<int>> seen(bases.size());
    for (int run = 0; run < 200; ++run) {
        ReconnectBackoff backoff({first, longest, jitter});
        for (int i = 0; i < bases.size(); ++i) {
            QCOMPARE(backoff.baseDelay(i), bases.at(i));
            const int wait = backoff.nextDelay();
            // Jitter only shortens: base 1000 with share 0.25 allows 749 to 1000, where the extra
            // 1 leaves room for rounding.
            QVERIFY2(wait <= bases.at(i) && wait >= int(bases.at(i) * (1 - share)) - 1,
                qPrintable(QStringLiteral("try %1: %2").arg(i).arg(wait)));
            seen[i].insert(wait);
        }
        QCOMPARE(backoff.tries(), bases.size());
    }
    // Over 200 runs a jittered try must give more than one value, an unjittered one exactly one.
    for (int i = 0; i < bases.size(); ++i)
        QCOMPARE(seen.at(i).size() > 1, share > 0);
    // Far out it stays at the longest, without overflow.
    ReconnectBackoff far({first, longest, 0.0});
    // Doubling this often would overflow an int long before the end.
    for (int i = 0; i < 1000; ++i)
        far.nextDelay();
    QCOMPARE(far.nextDelay(), qMax(first, longest));
}

void TestReconnectBackoff::resetStartsOver()
{
    ReconnectBackoff backoff({100, 1000, 0.0});
    QCOMPARE(backoff.nextDelay(), 100);
    QCOMPARE(backoff.nextDelay(), 200);
    backoff.reset();
    QCOMPARE(backoff.nextDelay(), 100);
}

QTEST_GUILESS_MAIN(TestReconnectBackoff)
#include "tst_reconnect_backoff.moc"
