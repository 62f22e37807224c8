// Many sign-ins in one process: each cycle signs in through the login form, places a call the
// contact answers, chats with a bot that echoes, visits a busy room and signs out. Under the
// sanitizers nothing may be reported; the leak check at a quiet point after the first tenth of
// the cycles and at the end finds no more at the end (while a QML engine lives, what only its
// script heap holds reads as leaked: see HeapFigures::leakedBytesNow), and the heap after the
// last cycle stays within a small bound of the heap after the first tenth of them.
// ZARN_SOAK_CYCLES sets the number of cycles (10 unless set; scripts/soak.sh runs 100).
#include "application_steps.h"
#include "isolated_application_main.h"
#include "soak_steps.h"
#include "support/heap_figures.h"
#include "support/live_objects.h"
#include "support/soak_figures.h"
#include "vorn/sim/service.h"

#include <QtTest>

namespace {

const QString User = QStringLiteral("soak@zarn.example");
const QString Password = QStringLiteral("soak");
const QString EchoBot = QStringLiteral("echo@zarn.example");
const QString Lobby = QStringLiteral("lobby@rooms.zarn.example");
const int Ada = 1;
const int Echo = 2;

// The demo's parts a cycle meets: a contact who answers calls, a bot that echoes, a room that talks.
const QByteArray Fixture = R"({
  "format": 1,
  "latencyMs": 150,
  "accounts": [
    {"user": "soak@zarn.example", "password": "soak", "displayName": "Sam Soak",
     "contacts": [
       {"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada.lovelace@zarn.example",
        "numbers": {"work": "+49 (30) 5550-101"}, "presence": "available"},
       {"id": 2, "name": "Echo Bot", "im": "echo@zarn.example", "presence": "available"}],
     "chat": {"deliverAfterMs": 400, "echo": [{"address": "echo@zarn.example", "name": "Echo Bot",
              "typingMs": 500, "afterMs": 2000}]},
     "calls": {"answerAfterMs": 3000},
     "publicRooms": [
       {"jid": "lobby@rooms.zarn.example", "name": "Lobby", "talkEveryMs": 12000,
        "occupants": [{"address": "bert.zander@zarn.example", "name": "Bert Zander"}],
        "talk": [{"from": "bert.zander@zarn.example", "text": "Morning all!"}]}]}
  ]
})";

// The service's clock runs this much faster, so that a cycle takes a second or two, not ten.
const int TimeScale = 10;

// What the heap may grow by after the first tenth of the cycles (see the test).
const qint64 PerCycleBound = 64 * 1024;
const qint64 FixedBound = 1024 * 1024;
// What the leak check may find more at the end than after the first tenth of the cycles.
const qint64 LeakGrowthBound = 16 * 1024;
// Objects that may come and go between two readings: timers and replies in flight.
const int ObjectSlack = 64;
// Qt 5.15's software scene graph keeps the texture a closed window made for a picture another
// window still shows (tests/lsan.supp names it); counted apart, and the heap grows by it.
const QByteArray KeptTexture = "QSGSoftwarePixmapTexture";
// What one kept texture may hold: the pictures the windows show are icons and small avatars (about
// 5 KiB a texture measured), so that any other growth still breaks the bound.
const qint64 PerKeptTextureBound = 8 * 1024;

int cyclesToRun()
{
    const int asked = qEnvironmentVariableIntValue("ZARN_SOAK_CYCLES");
    return asked > 0 ? asked : 10;
}

using ApplicationSteps::app;

} // namespace

class TestSoakCycles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cyclesLeaveTheHeapWhereTheyFoundIt();

private:
    void cycle(int number);

    Vorn::Sim::Service m_Service;
};

void TestSoakCycles::initTestCase()
{
    if (!HeapFigures::available())
        QSKIP("measures the sanitizers' heap: the sanitizer build only");
    QVERIFY2(HeapFigures::leakCheckEnabled(), "the leak check is off (ASAN_OPTIONS)");
    LiveObjects::install();
    m_Service.setTimeScale(TimeScale);
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestSoakCycles::cycle(int number)
{
    Dialogs::MessageWindowTestAnswer noBoxes;
    ApplicationSteps::signIn(User, Password);
    QTRY_VERIFY(app()->session() && app()->session()->contactsManager()->getContact(Echo));
    SoakSteps::answeredCall(Ada);
    if (QTest::currentTestFailed())
        return;
    SoakSteps::echoedChat(Echo, EchoBot, QStringLiteral("Cycle %1").arg(number));
    if (QTest::currentTestFailed())
        return;
    SoakSteps::roomVisit(Lobby, number == 1);
    if (QTest::currentTestFailed())
        return;
    ApplicationSteps::signOut();
    QVERIFY2(noBoxes.shown().isEmpty(), qPrintable(noBoxes.shown().value(0).text));
}

void TestSoakCycles::cyclesLeaveTheHeapWhereTheyFoundIt()
{
    const int cycles = cyclesToRun();
    // The first cycles still warm caches up (the leak check's count grows over the first few): the
    // baseline is the tenth of the cycles, but never before the fifth.
    const int baselineCycle = qMax(cycles / 10, qMin(5, qMax(1, cycles / 2)));
    QElapsedTimer clock;
    clock.start();
    SoakFigures baseline;
    QMap<QByteArray, int> baselineClasses;
    qint64 leakedAtBaseline = 0;
    for (int number = 1; number <= cycles; ++number) {
        cycle(number);
        if (QTest::currentTestFailed())
            return;
        if (number != baselineCycle && number != cycles)
            continue;
        const SoakFigures figures = SoakFigures::take();
        SoakFigures::report(QString::asprintf(
            "cycle %d of %d|%lld ms|%s", number, cycles, clock.elapsed(), qPrintable(figures.text())));
        if (number == baselineCycle) {
            baseline = figures;
            baselineClasses = LiveObjects::byClass();
            // A quiet point: signed out, the session's objects gone, the login window waiting.
            SoakFigures::collectScriptGarbage();
            leakedAtBaseline = HeapFigures::leakedBytesNow();
            QVERIFY(leakedAtBaseline >= 0);
        }
    }
    const SoakFigures last = SoakFigures::take();
    const QMap<QByteArray, int> lastClasses = LiveObjects::byClass();
    const qint64 growth = last.heapBytes - baseline.heapBytes;
    const int laterCycles = cycles - baselineCycle;
    SoakFigures::report(QString::asprintf("growth|%lld bytes over %d cycles, %lld bytes a cycle|objects %+d|%s", growth,
        laterCycles, laterCycles ? growth / laterCycles : 0, last.objects - baseline.objects,
        qPrintable(SoakFigures::growth(baselineClasses, lastClasses, 8))));
    SoakFigures::collectScriptGarbage();
    const qint64 leakedAtEnd = HeapFigures::leakedBytesNow();
    SoakFigures::report(QString::asprintf("leak check|%lld bytes unreachable after cycle %d, %lld after the last",
        leakedAtBaseline, baselineCycle, leakedAtEnd));
    QVERIFY2(leakedAtEnd >= 0 && leakedAtEnd - leakedAtBaseline <= LeakGrowthBound,
        qPrintable(
            QStringLiteral("unreachable memory grew from %1 to %2 bytes").arg(leakedAtBaseline).arg(leakedAtEnd)));
    // What a cycle may legitimately leave: its call's entry in the call log, the chat's history on
    // the service and in the client's history, the service's request log, and the caches of the
    // fonts, pictures and QML types a session warms up.
    const int textures = lastClasses.value(KeptTexture) - baselineClasses.value(KeptTexture);
    const qint64 bound = PerCycleBound * laterCycles + FixedBound + PerKeptTextureBound * qMax(textures, 0);
    QVERIFY2(growth <= bound,
        qPrintable(QStringLiteral("the heap grew by %1 bytes over %2 cycles with %3 more kept textures (bound %4)")
                       .arg(growth)
                       .arg(laterCycles)
                       .arg(textures)
                       .arg(bound)));
    QVERIFY2(last.objects - textures <= baseline.objects + ObjectSlack,
        qPrintable(
            QStringLiteral("%1 QObjects after the last cycle, %2 before").arg(last.objects).arg(baseline.objects)));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSoakCycles>(argc, argv);
}

#include "tst_soak_cycles.moc"
