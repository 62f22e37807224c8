// The busy-lamp ring alert over sequences of line states: it rings while any monitored line rings
// (one line going quiet never silences another), keeps silent while the user's own ringer plays,
// follows colleagues who join or leave the list, and tells the window whether a line rings.
#include "Utils/alerts/blf_call_alert_handler.h"
#include "Utils/sounds/sounds_player.h"
#include "support/log_capture.h"
#include "support/settings_store_fixture.h"
#include "support/test_audio.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::SettingsCatalogue;
using Vorn::Contacts::Contacts;
using Vorn::Contacts::IContact;

// Tests drive the handler mostly through run() and read the outcome in three places: the player's
// stopped state, the blfAlert signal, and the plays recorded by m_Audio.
class TestBlfCallAlertHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineStateSequences_data();
    void lineStateSequences();
    void settingsDecideWhetherItRings_data();
    void settingsDecideWhetherItRings();
    void nothingRingsBeforeTheSettingsAreRead();
    void settingsReachThePlayer();
    void stateChangeFromAnotherObjectIsIgnored();
    void alertPlaysAgainWhileALineRings();
    void alertThatEndsAtOnceWaitsBeforeItPlaysAgain();

private:
    IContact* colleague(const QString& name);
    // Runs one step: "A3" (A's line takes state 3), "ring+"/"ring-" (the user's ringer starts or
    // stops), "add C3" (C joins the list in state 3), "drop A" (A leaves the list).
    void run(const QString& step);

    // Declared in the order init() creates them, so destruction without cleanup() would also take
    // the handler first and the settings last.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<TestAudio> m_Audio;
    std::unique_ptr<Contacts> m_Contacts;
    std::unique_ptr<Utils::BlfCallAlertHandler> m_Handler;
};

// QTest runs this before each test function and each data row, so no state carries over. The
// handler is built but not initialised, because tests differ in what they set or check before
// initialize() and preferencesChanged().
void TestBlfCallAlertHandler::init()
{
    // Plain new is used because make_unique cannot forward a braced list.
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Audio = std::make_unique<TestAudio>();
    m_Contacts = std::make_unique<Contacts>();
    // Ids 1 and 2 are the colleagues that the steps call A and B.
    m_Contacts->addBusyLampContact(1)->setBlfState(IContact::BlfAvailable, true);
    m_Contacts->addBusyLampContact(2)->setBlfState(IContact::BlfAvailable, true);
    m_Handler = std::make_unique<Utils::BlfCallAlertHandler>(m_Contacts->getModel(Contacts::BusyLampContacts), nullptr);
}

void TestBlfCallAlertHandler::cleanup()
{
    // The handler works on a model that belongs to m_Contacts, so it has to go before the contacts
    // do.
    m_Handler.reset();
    m_Contacts.reset();
    m_Audio.reset();
    m_Stores.reset();
}

// Maps the first letter to an id, 'A' to 1 and 'C' to 3. Later characters are ignored, so "A3" and
// "A" find the same contact.
IContact* TestBlfCallAlertHandler::colleague(const QString& name)
{
    return m_Contacts->getContact(name.at(0).unicode() - 'A' + 1);
}

// The worded steps are matched first, because whatever remains is read as a letter and a state
// number. A failed QVERIFY in here leaves only this function, not the test that called it, though
// the failure is still recorded.
void TestBlfCallAlertHandler::run(const QString& step)
{
    if (step == QLatin1String("ring+")) {
        m_Handler->incomingCallRingerPlaying();
    } else if (step == QLatin1String("ring-")) {
        m_Handler->incomingCallRingerStopped();
    } else if (step.startsWith(QLatin1String("add "))) {
        // For "add C3", character 4 is 'C', giving id 3, and the text from 5 on is state 3. The
        // contact joins first and takes its state afterwards.
        const int id = step.at(4).unicode() - 'A' + 1;
        IContact* contact = m_Contacts->addBusyLampContact(id);
        contact->setBlfState(IContact::BlfState(step.mid(5).toInt()), true);
    } else if (step.startsWith(QLatin1String("drop "))) {
        // The pointer is fetched before the removal, since it is still needed once the contact has
        // left the list.
        IContact* contact = colleague(step.mid(5));
        QVERIFY(m_Contacts->removeBusyLampContact(contact->getId()));
        // Until it is deleted, a change of the dropped contact must go unheard.
        contact->setBlfState(IContact::BlfIncomingCall, true);
    } else {
        IContact* contact = colleague(step);
        QVERIFY2(contact, qPrintable(step));
        // "A3" sets state 3 on contact 1. In the sequences below 3 is the ringing state; 1, 2, 4
        // and 5 are not.
        contact->setBlfState(IContact::BlfState(step.mid(1).toInt()), true);
    }
}

void TestBlfCallAlertHandler::lineStateSequences_data()
{
    // Colleagues A and B start available. After each step: whether the alert plays (1/0) and the
    // last blfAlert since the step before (1/0, or "-" for none).
    QTest::addColumn<QStringList>("steps");
    // Both strings are indexed by step number, so they need exactly one character per step.
    QTest::addColumn<QString>("playing");
    QTest::addColumn<QString>("alerts");
    QTest::newRow("a line rings and stops") << QStringList {"A3", "A2"} << "10"
                                            << "10";
    QTest::newRow("another line going quiet keeps the ring") << QStringList {"A3", "B5", "B2", "A2"} << "1110"
                                                             << "1110";
    // A5 ends only A's ring and B still rings, so sound and alert stay on until B2.
    QTest::newRow("two ring, one stops") << QStringList {"A3", "B3", "A5", "B2"} << "1110"
                                         << "1110";
    // The zeros in the alerts column mean that blfAlert(false) is sent on each of these changes,
    // even though nothing rang before; "-" would mean no signal.
    QTest::newRow("outgoing and busy lines do not ring") << QStringList {"A4", "B5", "A1"} << "000"
                                                         << "000";
    // The user's ringer affects only the sound. A still rings throughout, so the window is told
    // nothing at ring+ or ring-.
    QTest::newRow("own ringer silences, then the alert resumes") << QStringList {"A3", "ring+", "ring-"} << "101"
                                                                 << "1--";
    // A3 under the user's ringer gives the window its alert but no sound. The sound starts at
    // ring-, without a second blfAlert.
    QTest::newRow("own ringer stops with nothing ringing") << QStringList {"ring+", "A3", "ring-", "A2"} << "0010"
                                                           << "-1-0";
    // A2 reports false while the ringer plays, so ring- finds no ringing line and stays silent.
    QTest::newRow("line stops ringing under the own ringer") << QStringList {"A3", "ring+", "A2", "ring-"} << "1000"
                                                             << "1-0-";
    QTest::newRow("a colleague added later is watched") << QStringList {"add C3", "C2", "C3"} << "101"
                                                        << "101";
    // run() also sets the dropped contact to BlfIncomingCall, so a handler still listening to A
    // would show 1 in the second step.
    QTest::newRow("a ringing colleague leaves") << QStringList {"A3", "drop A"} << "10"
                                                << "10";
    QTest::newRow("a colleague left is not heard") << QStringList {"drop A", "B5"} << "00"
                                                   << "00";
    QTest::newRow("one of two ringing leaves") << QStringList {"A3", "B3", "drop A", "B2"} << "1110"
                                               << "1110";
}

void TestBlfCallAlertHandler::lineStateSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, playing);
    QFETCH(QString, alerts);
    m_Handler->initialize();
    // Without this call the alert would stay silent, as nothingRingsBeforeTheSettingsAreRead()
    // shows.
    m_Handler->preferencesChanged();
    Utils::Sounds::BlfRingPlayer* player = m_Handler->player();
    QVERIFY(player);
    QVERIFY(player->isStopped());
    QSignalSpy alert(m_Handler.get(), &Utils::BlfCallAlertHandler::blfAlert);
    for (int i = 0; i < steps.size(); ++i) {
        // Emptied before each step, so "-" means that this step sent nothing. If a step sends
        // several signals, only the last one is compared.
        alert.clear();
        run(steps.at(i));
        const QString where = QStringLiteral("step %1 (%2)").arg(i + 1).arg(steps.at(i));
        QVERIFY2(player->isStopped() == (playing.at(i) == QLatin1Char('0')), qPrintable(where));
        if (alerts.at(i) == QLatin1Char('-'))
            QVERIFY2(alert.isEmpty(), qPrintable(where));
        else
            QVERIFY2(!alert.isEmpty() && alert.last().at(0).toBool() == (alerts.at(i) == QLatin1Char('1')),
                qPrintable(where));
    }
}

void TestBlfCallAlertHandler::settingsDecideWhetherItRings_data()
{
    QTest::addColumn<bool>("playAlert");
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("openWhenRings");
    QTest::addColumn<bool>("rings");
    // The rows amount to playAlert && (show || openWhenRings): with the alert on, either window
    // setting is enough, and with it off neither helps.
    QTest::newRow("all on") << true << true << true << true;
    QTest::newRow("window shown only") << true << true << false << true;
    QTest::newRow("opens on a ring only") << true << false << true << true;
    QTest::newRow("neither shown nor opened") << true << false << false << false;
    QTest::newRow("alert off") << false << true << true << false;
}

void TestBlfCallAlertHandler::settingsDecideWhetherItRings()
{
    QFETCH(bool, playAlert);
    QFETCH(bool, show);
    QFETCH(bool, openWhenRings);
    QFETCH(bool, rings);
    // Written before preferencesChanged(), which is the call that makes the handler take the
    // settings in.
    Vorn::writeSetting(SettingsCatalogue::PlayTeamTelephonyAlert, playAlert);
    Vorn::writeSetting(SettingsCatalogue::ShowTeamTelephonyWindow, show);
    Vorn::writeSetting(SettingsCatalogue::OpenTeamTelephonyWhenRings, openWhenRings);
    m_Handler->initialize();
    m_Handler->preferencesChanged();
    QCOMPARE(m_Handler->isPlayAlertEnabled(), rings);
    QSignalSpy alert(m_Handler.get(), &Utils::BlfCallAlertHandler::blfAlert);
    run(QStringLiteral("A3"));
    QCOMPARE(!m_Handler->player()->isStopped(), rings);
    // The window hears of the ring whatever the sound does.
    QCOMPARE(alert.size(), 1);
    QCOMPARE(alert.first().at(0).toBool(), true);
}

void TestBlfCallAlertHandler::nothingRingsBeforeTheSettingsAreRead()
{
    m_Handler->initialize();
    run(QStringLiteral("A3"));
    QVERIFY(m_Handler->player()->isStopped());
    m_Handler->preferencesChanged();
    // A second line starts ringing once the settings are in, and from then on the alert plays.
    run(QStringLiteral("B3"));
    QVERIFY(!m_Handler->player()->isStopped());
}

void TestBlfCallAlertHandler::settingsReachThePlayer()
{
    m_Handler->initialize();
    Utils::Sounds::BlfRingPlayer* player = m_Handler->player();
    // Initialising alone does not reload the player. Each preferencesChanged() does so once, even
    // when no setting differs, hence 2 after two calls.
    QCOMPARE(player->reloadCount(), 0);
    m_Handler->preferencesChanged();
    m_Handler->preferencesChanged();
    QCOMPARE(player->reloadCount(), 2);
    // A second initialisation keeps the one player and watches each colleague once.
    m_Handler->initialize();
    QCOMPARE(m_Handler->player(), player);
    QSignalSpy alert(m_Handler.get(), &Utils::BlfCallAlertHandler::blfAlert);
    run(QStringLiteral("A3"));
    // A second connection to A would make this 2.
    QCOMPARE(alert.size(), 1);
}

void TestBlfCallAlertHandler::stateChangeFromAnotherObjectIsIgnored()
{
    m_Handler->initialize();
    m_Handler->preferencesChanged();
    QObject stranger;
    QSignalSpy alert(m_Handler.get(), &Utils::BlfCallAlertHandler::blfAlert);
    // Wires an unrelated signal to the slot, so that it runs with a sender that is not a contact.
    // Both objects live in the same thread, so the slot has already run when setObjectName()
    // returns.
    connect(&stranger, &QObject::objectNameChanged, m_Handler.get(), &Utils::BlfCallAlertHandler::onBlfStateChanged);
    stranger.setObjectName(QStringLiteral("x"));
    QVERIFY(alert.isEmpty());
    QVERIFY(m_Handler->player()->isStopped());
}

void TestBlfCallAlertHandler::alertPlaysAgainWhileALineRings()
{
    m_Handler->initialize();
    m_Handler->preferencesChanged();
    const QString alert = QStringLiteral(":/sounds/team_telephony.wav");
    run(QStringLiteral("A3"));
    // The list of plays grows with each start, so its size tells a replay from a sound that merely
    // went on.
    QCOMPARE(m_Audio->device.plays.size(), 1);
    QCOMPARE(m_Audio->device.plays.first().path, alert);
    QVERIFY(!m_Audio->device.plays.first().loop);
    // Each play is once; the end of one starts the next while the line rings.
    m_Audio->device.sounds().first()->finish();
    // The replay comes after a delay, not inside finish(), so the test waits, with four periods as
    // the upper limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_Audio->device.plays.size(), 2, 4 * Utils::BlfCallAlertHandler::MinimumReplayPeriodMs);
    QVERIFY(!m_Handler->player()->isStopped());
    run(QStringLiteral("A2"));
    QVERIFY(m_Handler->player()->isStopped());
    // The line is quiet by now, so the end of this play must not lead to a third.
    m_Audio->device.sounds().first()->finish();
    QCOMPARE(m_Audio->device.plays.size(), 2);
    // Under the user's own ringer the end of a play starts nothing either.
    run(QStringLiteral("B3"));
    // B's ring is a new start, which brings the count to 3; the user's ringer then has to keep it
    // there.
    QCOMPARE(m_Audio->device.plays.size(), 3);
    run(QStringLiteral("ring+"));
    m_Audio->device.sounds().first()->finish();
    QCOMPARE(m_Audio->device.plays.size(), 3);
}

// Without an audio device a play ends as soon as it starts: the alert must not spin, and the log
// must not grow with each turn.
void TestBlfCallAlertHandler::alertThatEndsAtOnceWaitsBeforeItPlaysAgain()
{
    m_Handler->initialize();
    m_Handler->preferencesChanged();
    // Created after the set-up calls, so that the counts at the end concern the ringing and its
    // replays.
    LogCapture log;
    QElapsedTimer sinceLastPlay;
    run(QStringLiteral("A3"));
    // Started right after the first play. The restart() in the loop returns the time since the
    // previous play and begins measuring the next gap.
    sinceLastPlay.start();
    const int turns = 3;
    for (int turn = 1; turn <= turns; ++turn) {
        QCOMPARE(m_Audio->device.plays.size(), turn);
        m_Audio->device.sounds().first()->finish();
        // Gives a replay queued without delay the chance to run, so that the count below would
        // reveal it. In turn 1 it has to stay at 1 here and reach 2 only after the waiting period.
        QCoreApplication::processEvents();
        QCOMPARE(m_Audio->device.plays.size(), turn);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_Audio->device.plays.size(), turn + 1, 4 * Utils::BlfCallAlertHandler::MinimumReplayPeriodMs);
        // Less a margin for the clocks' rounding.
        QVERIFY(sinceLastPlay.restart() >= Utils::BlfCallAlertHandler::MinimumReplayPeriodMs * 9 / 10);
    }
    // Each turn checks the same lines with the same outcome: their state is written once.
    QCOMPARE(log.count(Zu::Core::Logging::Debug, QStringLiteral("id: 1, state: 3")), 2);
    const QStringList debug = log.messages(Zu::Core::Logging::Debug);
    // Counts the lines about either colleague. After three replays there are still two, so the
    // number does not grow with the turns.
    QCOMPARE(debug.filter(QStringLiteral("Contact id: ")).size(), 2);
}

// A QCoreApplication is enough here: the replay delay needs an event loop, but no test opens a
// window.
QTEST_GUILESS_MAIN(TestBlfCallAlertHandler)
#include "tst_blf_call_alert_handler.moc"
