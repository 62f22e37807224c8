/*
 * Checks how AggregationEnabler merges the reports of several sources into one flag: it starts as
 * true and is false as long as the latest report of at least one source is false. The enabled
 * signal is emitted only when the flag changes, and bound actions follow the flag. Reports come in
 * through setEnabledFor, which names the source, or through slots connected to signals, where the
 * sender counts as the source.
 */
#include "Utils/actions/aggregation_enabler.h"

#include "support/log_capture.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using Utils::AggregationEnabler;

namespace {

// One report of a source and what the enabler must emit for it: -1 nothing, 0 false, 1 true.
struct Report
{
    // Index into the three source objects in truthTable, so it has to stay within 0 to 2.
    int source;
    bool value;
    int emitted;
};

const int None = -1;

} // namespace

// Needed to use the type as a test column. It has to stand at global scope and ahead of the first
// addColumn that names the type.
Q_DECLARE_METATYPE(QVector<Report>)

// A source that reports through signals, as a session-state watcher or a provider does.
class Reporter : public QObject
{
    Q_OBJECT
signals:
    // Carries only the value, so the enabler has to tell its sources apart by the sender of the
    // signal.
    void changed(bool value);
    void on();
    void off();
};

class TestAggregationEnabler : public QObject
{
    Q_OBJECT

private slots:
    void truthTable_data();
    void truthTable();
    void bindAction_data();
    void bindAction();
    void bindNullActionIsRefused();
    void signalsAreSourcesOfTheirOwn();
    void enableAndDisableSlots();
};

void TestAggregationEnabler::truthTable_data()
{
    QTest::addColumn<QVector<Report>>("reports");

    const int A = 0, B = 1, C = 2;
    QTest::newRow("one source true changes nothing") << QVector<Report> {{A, true, None}};
    QTest::newRow("one source false, then true") << QVector<Report> {{A, false, 0}, {A, true, 1}};
    // B's false turns the flag off, and A's false then changes nothing. When B reports true, A
    // still holds the flag down, so only A's last true emits 1.
    QTest::newRow("one false source holds the aggregate")
        << QVector<Report> {{A, true, None}, {B, false, 0}, {A, false, None}, {B, true, None}, {A, true, 1}};
    QTest::newRow("same value twice") << QVector<Report> {
        {A, false, 0}, {A, false, None}, {A, true, 1}, {A, true, None}};
    QTest::newRow("three sources") << QVector<Report> {
        {A, false, 0}, {B, false, None}, {C, true, None}, {A, true, None}, {B, true, 1}};
    QTest::newRow("back and forth") << QVector<Report> {
        {A, false, 0}, {A, true, 1}, {B, false, 0}, {B, true, 1}, {C, false, 0}};
}

void TestAggregationEnabler::truthTable()
{
    QFETCH(QVector<Report>, reports);

    AggregationEnabler enabler;
    QAction action(nullptr);
    enabler.bindAction(&action, AggregationEnabler::BindEnabled);
    QObject sources[3];
    QSignalSpy spy(&enabler, &AggregationEnabler::enabled);

    bool aggregate = true;
    for (int step = 0; step < reports.size(); ++step) {
        const Report& report = reports.at(step);
        enabler.setEnabledFor(report.value, &sources[report.source]);
        // Printed when a check fails. The row name alone would not tell which of its reports went
        // wrong.
        const QByteArray where = "step " + QByteArray::number(step);
        if (report.emitted == None) {
            QVERIFY2(spy.isEmpty(), where);
        } else {
            QVERIFY2(spy.size() == 1, where);
            aggregate = report.emitted == 1;
            // takeFirst also empties the spy, so the next step sees only its own emissions.
            QVERIFY2(spy.takeFirst().at(0).toBool() == aggregate, where);
        }
        // Checked on silent steps too: the action has to keep the state of the last change.
        QVERIFY2(action.isEnabled() == aggregate, where);
    }
}

// Flag 1 ties the enabled state to the aggregate and 2 the visibility; 3 does both and 0 neither.
// With 1 and a fresh enabler, the flip to false disables the action but leaves it visible.
void TestAggregationEnabler::bindAction_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("aggregate");
    // The action's visibility and enabled state right after binding, and after the aggregate flipped.
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<bool>("enabledAfter");

    QTest::newRow("both, fresh") << 3 << true << true << true << false << false;
    QTest::newRow("both, false") << 3 << false << false << false << true << true;
    QTest::newRow("enabled, fresh") << 1 << true << true << true << true << false;
    QTest::newRow("enabled, false") << 1 << false << true << false << true << true;
    // A hidden QAction is never enabled.
    QTest::newRow("visible, fresh") << 2 << true << true << true << false << false;
    QTest::newRow("visible, false") << 2 << false << false << false << true << true;
    QTest::newRow("nothing, false") << 0 << false << true << true << true << true;
}

void TestAggregationEnabler::bindAction()
{
    QFETCH(int, flags);
    QFETCH(bool, aggregate);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(bool, visibleAfter);
    QFETCH(bool, enabledAfter);

    AggregationEnabler enabler;
    QObject source;
    // Reported before binding, so the action has to take on the present aggregate when it is bound
    // and not wait for the next change.
    if (!aggregate)
        enabler.setEnabledFor(false, &source);

    QAction action(nullptr);
    enabler.bindAction(&action, flags);
    QCOMPARE(action.isVisible(), visible);
    QCOMPARE(action.isEnabled(), enabled);

    // This is the only source, so its opposite report flips the whole aggregate.
    enabler.setEnabledFor(!aggregate, &source);
    QCOMPARE(action.isVisible(), visibleAfter);
    QCOMPARE(action.isEnabled(), enabledAfter);
}

void TestAggregationEnabler::bindNullActionIsRefused()
{
    LogCapture log;
    AggregationEnabler enabler;
    enabler.bindAction(nullptr, 3);
    QCOMPARE(log.count(4, "action failed. Returning from failed assertion"), 1);
    QSignalSpy spy(&enabler, &AggregationEnabler::enabled);
    // Called directly, with no signal behind it, and still turns the aggregate from true to false.
    // The single emission shows that the refused binding left the enabler working.
    enabler.disable();
    QCOMPARE(spy.size(), 1);
}

void TestAggregationEnabler::signalsAreSourcesOfTheirOwn()
{
    AggregationEnabler enabler;
    Reporter first;
    Reporter second;
    connect(&first, &Reporter::changed, &enabler, &AggregationEnabler::setEnabled);
    connect(&second, &Reporter::changed, &enabler, &AggregationEnabler::setEnabled);
    QSignalSpy spy(&enabler, &AggregationEnabler::enabled);

    emit first.changed(false);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.takeFirst().at(0).toBool(), false);
    // The second source's true cannot outvote the first one's false.
    emit second.changed(true);
    QVERIFY(spy.isEmpty());
    emit first.changed(true);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.takeFirst().at(0).toBool(), true);
}

// The slots take no argument, yet the two senders must be kept apart: after both went off, the
// first one's on is not enough, and the second one's on lifts the last false.
void TestAggregationEnabler::enableAndDisableSlots()
{
    AggregationEnabler enabler;
    Reporter first;
    Reporter second;
    connect(&first, &Reporter::on, &enabler, &AggregationEnabler::enable);
    connect(&first, &Reporter::off, &enabler, &AggregationEnabler::disable);
    connect(&second, &Reporter::on, &enabler, &AggregationEnabler::enable);
    connect(&second, &Reporter::off, &enabler, &AggregationEnabler::disable);
    QAction action(nullptr);
    enabler.bindAction(&action, AggregationEnabler::BindEnabled);

    emit first.off();
    emit second.off();
    QVERIFY(!action.isEnabled());
    emit first.on();
    QVERIFY(!action.isEnabled());
    emit second.on();
    QVERIFY(action.isEnabled());
}

QTEST_MAIN(TestAggregationEnabler)
#include "tst_aggregation_enabler.moc"
