#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "support/tone_files.h"
#include "vorn/sip/service.h"

#include <QtTest>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::CallRecord;
using Vorn::Backend::Connection;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using namespace kamailio_users;
using BackendTest::Signing;

namespace {

// The client's call states (MediaEngine::CallBasePtr::CallState).
enum CallState { Calling = 1, Incoming = 2, Connected = 3, Held = 7, HeldByPeer = 8 };

// What each party plays into its calls (Hz), a tone of its own, so that a recording tells whose sound
// it holds.
constexpr int AlicesTone = 600;
constexpr int BobsTone = 1000;
constexpr int ToneSeconds = 30;
// 16-bit mono at 8 kHz, the least a recording takes.
constexpr qint64 MinimumBytesASecond = 16000;
// Of a recording, the share the other's tone must reach, and the most of one's own it may hold.
constexpr double Heard = 0.5;
constexpr double Echoed = 0.05;

} // namespace

// Audio calls of a user signed in through the SIP back end, with a liblinphone agent as the other
// party: placed and taken, turned down in each way, held from either side, muted, with tones.
class TestSipCalls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void placedCallConnects();
    void callRingingInIsAnswered();
    void callRingingInIsDeclined();
    void placedCallNotTaken_data();
    void placedCallNotTaken();
    void holdFromEitherSide();
    void muteAndTones();
    void requestsOutsideWhatACallTakes();
    void audioFlowsBothWays_data();
    void audioFlowsBothWays();
    void everyCallEndsInTheHistory_data();
    void everyCallEndsInTheHistory();
    void historyOfTheRunComesWithTheNextSignIn();
    void secondCallWaitsWhileInACall_data();
    void secondCallWaitsWhileInACall();
    void blindTransferHandsTheCallOver();
    void attendedTransferJoinsTheOtherTwo();

private:
    QString file(const QString& name) const { return m_Files.filePath(name); }
    // The last record told of the session, or one with session 0.
    CallRecord lastRecord(int session) const;
    bool waitForState(int session, int state);
    // Alice places a call to the address; its session, 0 when refused.
    int place(const QString& address, int consultFor = 0);
    // Alice's call with Bob, connected with its streams running at Bob's; its session.
    int connectedCall();
    // Bob's call to Alice, answered, with Alice's audio reaching Bob; its session.
    int answeredCall();
    int ask(Request::Kind kind, QVariantMap payload, int session);

    PrivateKamailio m_Server;
    QTemporaryDir m_Files;
    std::unique_ptr<Vorn::Sip::Service> m_Service;
    std::unique_ptr<Signing> m_Alice;
    std::unique_ptr<QSignalSpy> m_Changed;
    std::unique_ptr<QSignalSpy> m_Failed;
    std::unique_ptr<QSignalSpy> m_Ended;
    std::unique_ptr<QSignalSpy> m_Logged;
    std::unique_ptr<SipPeer> m_Bob;
};

void TestSipCalls::initTestCase()
{
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
    QVERIFY(ToneFiles::writeTone(file(QStringLiteral("alice.wav")), AlicesTone, ToneSeconds));
    QVERIFY(ToneFiles::writeTone(file(QStringLiteral("bob.wav")), BobsTone, ToneSeconds));
}

void TestSipCalls::init()
{
    QFile::remove(file(QStringLiteral("alice-heard.wav")));
    QFile::remove(file(QStringLiteral("bob-heard.wav")));
    m_Service = std::make_unique<Vorn::Sip::Service>();
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    options.core.playFile = file(QStringLiteral("alice.wav"));
    options.core.recordFile = file(QStringLiteral("alice-heard.wav"));
    m_Service->setOptions(options);
    const QString address = QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp));
    m_Alice = std::make_unique<Signing>(*m_Service, address, QStringLiteral("SIP"));
    m_Changed = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::callChanged);
    m_Failed = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::callFailed);
    m_Ended = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::callEnded);
    m_Logged = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::historyAdded);
    QVERIFY(m_Alice->signIn(Alice, AlicePassword));
    QCOMPARE(m_Alice->failure(), 0);
    m_Bob = registeredPeer(m_Server, Bob, BobPassword, Transport::Udp, file(QStringLiteral("bob.wav")),
        file(QStringLiteral("bob-heard.wav")));
    QVERIFY(m_Bob);
}

void TestSipCalls::cleanup()
{
    m_Bob.reset();
    m_Changed.reset();
    m_Failed.reset();
    m_Ended.reset();
    m_Logged.reset();
    m_Alice.reset();
    m_Service.reset();
    m_Server.printLogIfFailed();
}

CallRecord TestSipCalls::lastRecord(int session) const
{
    for (int i = m_Changed->size() - 1; i >= 0; --i) {
        const CallRecord record = m_Changed->at(i).at(0).value<CallRecord>();
        if (record.session == session)
            return record;
    }
    return {};
}

bool TestSipCalls::waitForState(int session, int state)
{
    return QTest::qWaitFor([&] { return lastRecord(session).state == state; }, Timeout);
}

int TestSipCalls::place(const QString& address, int consultFor)
{
    QVariant result;
    int error = 0;
    if (!m_Alice->ask(Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {address}}, {QStringLiteral("media"), QStringLiteral("audio")},
                {QStringLiteral("consultFor"), consultFor}},
            &result, &error)
        || error != 0)
        return 0;
    return result.toInt();
}

int TestSipCalls::ask(Request::Kind kind, QVariantMap payload, int session)
{
    payload.insert(QStringLiteral("session"), session);
    int error = -1;
    if (!m_Alice->ask(kind, payload, nullptr, &error))
        return -1;
    return error;
}

int TestSipCalls::connectedCall()
{
    const int session = place(Bob);
    if (session == 0
        || !QTest::qWaitFor([&] { return m_Bob->callState() == SipPeer::CallState::IncomingReceived; }, Timeout))
        return 0;
    m_Bob->answer();
    if (!waitForState(session, Connected))
        return 0;
    if (!QTest::qWaitFor([&] { return m_Bob->callState() == SipPeer::CallState::StreamsRunning; }, Timeout))
        return 0;
    return session;
}

int TestSipCalls::answeredCall()
{
    if (!m_Bob->call(m_Server.addressOf(Alice)) || !QTest::qWaitFor([&] { return !m_Changed->isEmpty(); }, Timeout))
        return 0;
    const int session = m_Changed->first().first().value<CallRecord>().session;
    if (ask(Request::AnswerCall, {}, session) != 0 || !waitForState(session, Connected))
        return 0;
    if (!QTest::qWaitFor([&] { return m_Bob->audioPacketsReceived() > 10; }, Timeout))
        return 0;
    return session;
}

void TestSipCalls::placedCallConnects()
{
    const int session = place(Bob);
    QVERIFY(session > 0);
    // Told before the answer to the request.
    QCOMPARE(m_Changed->size(), 1);
    const CallRecord placed = lastRecord(session);
    QCOMPARE(placed.state, int(Calling));
    QCOMPARE(placed.address, Bob);
    QVERIFY(!placed.incoming);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(m_Bob->remoteAddress(), m_Server.addressOf(Alice));
    QCOMPARE(lastRecord(session).state, int(Calling));

    QVERIFY(m_Bob->answer());
    QVERIFY(waitForState(session, Connected));
    QVERIFY(lastRecord(session).connectedAt > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);

    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(m_Ended->first().first().toInt(), session);
    QCOMPARE(m_Failed->size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::End), Timeout);
    // Gone: nothing more to ask of it.
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, session), int(RequestError::NotFound));
}

void TestSipCalls::callRingingInIsAnswered()
{
    QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
    QTRY_COMPARE_WITH_TIMEOUT(m_Changed->size(), 1, Timeout);
    const CallRecord ringing = m_Changed->first().first().value<CallRecord>();
    QVERIFY(ringing.session > 0);
    QCOMPARE(ringing.state, int(Incoming));
    QVERIFY(ringing.incoming);
    QCOMPARE(ringing.address, QStringLiteral("bob@localhost"));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::OutgoingRinging, Timeout);

    QCOMPARE(ask(Request::AnswerCall, {{QStringLiteral("media"), QStringLiteral("audio")}}, ringing.session), 0);
    QVERIFY(waitForState(ringing.session, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Alice's silence reaches Bob.
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->audioPacketsReceived() > 10, Timeout);
    // Answered once only.
    QCOMPARE(ask(Request::AnswerCall, {}, ringing.session), int(RequestError::Refused));

    QVERIFY(m_Bob->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(m_Ended->first().first().toInt(), ringing.session);
    QCOMPARE(m_Failed->size(), 0);
}

void TestSipCalls::callRingingInIsDeclined()
{
    QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
    QTRY_COMPARE_WITH_TIMEOUT(m_Changed->size(), 1, Timeout);
    const int session = m_Changed->first().first().value<CallRecord>().session;
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QCOMPARE(m_Bob->callEndStatus(), 603);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    // Only a call the user placed reports why it was not taken.
    QCOMPARE(m_Failed->size(), 0);
}

void TestSipCalls::placedCallNotTaken_data()
{
    QTest::addColumn<QString>("callee");
    QTest::addColumn<int>("bobsAnswer"); // 0: Bob's phone is not reached
    QTest::addColumn<int>("code");
    QTest::newRow("busy") << Bob << 486 << 486;
    QTest::newRow("declined") << Bob << 603 << 603;
    QTest::newRow("no answer") << Bob << 480 << 480;
    QTest::newRow("unknown number") << QStringLiteral("nobody") << 0 << 404;
}

void TestSipCalls::placedCallNotTaken()
{
    QFETCH(QString, callee);
    QFETCH(int, bobsAnswer);
    QFETCH(int, code);
    const int session = place(callee);
    QVERIFY(session > 0);
    if (bobsAnswer) {
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
        QVERIFY(m_Bob->decline(bobsAnswer));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(m_Failed->size(), 1);
    QCOMPARE(m_Failed->first(), (QList<QVariant> {session, code}));
    QCOMPARE(m_Ended->first().first().toInt(), session);
}

void TestSipCalls::holdFromEitherSide()
{
    const int session = connectedCall();
    QVERIFY(session > 0);

    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, session), 0);
    QVERIFY(waitForState(session, Held));
    // Bob's side read the offer's direction as a hold.
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::PausedByRemote, Timeout);
    // Held already.
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, session), int(RequestError::Refused));
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), false}}, session), 0);
    QVERIFY(waitForState(session, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);

    QVERIFY(m_Bob->hold());
    QVERIFY(waitForState(session, HeldByPeer));
    QVERIFY(m_Bob->resume());
    QVERIFY(waitForState(session, Connected));
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
}

void TestSipCalls::muteAndTones()
{
    const int session = answeredCall();
    QVERIFY(session > 0);
    QCOMPARE(ask(Request::MuteCall, {{QStringLiteral("muted"), true}}, session), 0);
    QTRY_VERIFY(lastRecord(session).muted);
    QCOMPARE(ask(Request::MuteCall, {{QStringLiteral("muted"), false}}, session), 0);
    QTRY_VERIFY(!lastRecord(session).muted);

    QCOMPARE(ask(Request::SendDtmf, {{QStringLiteral("digits"), QStringLiteral("12,#*0")}}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->receivedTones(), QStringLiteral("12#*0"), Timeout);
    QCOMPARE(ask(Request::SendDtmf, {{QStringLiteral("digits"), QStringLiteral("1a")}}, session),
        int(RequestError::Refused));
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
}

void TestSipCalls::requestsOutsideWhatACallTakes()
{
    int error = 0;
    QVERIFY(m_Alice->ask(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), QStringLiteral("video")}}, nullptr,
        &error));
    QCOMPARE(error, int(RequestError::Refused));
    QVERIFY(
        m_Alice->ask(Request::StartCall, {{QStringLiteral("addresses"), QStringList {Bob, Alice}}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::Refused));
    QCOMPARE(ask(Request::AnswerCall, {}, 4242), int(RequestError::NotFound));
    QVERIFY(m_Alice->ask(Request::ParkCall, {{QStringLiteral("session"), 1}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::Refused));
    QCOMPARE(m_Changed->size(), 0);
    QCOMPARE(m_Bob->callState(), SipPeer::CallState::Idle);
}

void TestSipCalls::audioFlowsBothWays_data()
{
    QTest::addColumn<bool>("alicePlaces");
    QTest::newRow("placed") << true;
    QTest::newRow("ringing in") << false;
}

void TestSipCalls::audioFlowsBothWays()
{
    QFETCH(bool, alicePlaces);
    const int session = alicePlaces ? connectedCall() : answeredCall();
    QVERIFY(session > 0);
    const QString aliceHeard = file(QStringLiteral("alice-heard.wav"));
    const QString bobHeard = file(QStringLiteral("bob-heard.wav"));
    // Two seconds of sound each way; the recordings are read once closed, at the end of the call.
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->audioPacketsReceived() > 100, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(aliceHeard).size() > 2 * MinimumBytesASecond, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(bobHeard).size() > 2 * MinimumBytesASecond, Timeout);
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    // Each recorded the other's tone, and not its own sent back to itself.
    for (const auto& [recording, own, other] :
        {std::tuple(bobHeard, BobsTone, AlicesTone), std::tuple(aliceHeard, AlicesTone, BobsTone)}) {
        const double heard = ToneFiles::toneShare(recording, other);
        const double echoed = ToneFiles::toneShare(recording, own);
        QVERIFY2(heard > Heard && echoed >= 0 && echoed < Echoed,
            qPrintable(
                QStringLiteral("%1: %2 of the other's tone, %3 of its own").arg(recording).arg(heard).arg(echoed)));
    }
}

namespace {

// How a call of the history test goes.
enum class Course { PlacedAnswered, PlacedBusy, RingingInAnswered, RingingInGivenUp, RingingInDeclined };

} // namespace

Q_DECLARE_METATYPE(Course)

void TestSipCalls::everyCallEndsInTheHistory_data()
{
    QTest::addColumn<Course>("course");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("missed");
    const QString bobAt = QStringLiteral("bob@localhost");
    QTest::newRow("placed, answered") << Course::PlacedAnswered << Bob << false << false;
    QTest::newRow("placed, busy") << Course::PlacedBusy << Bob << false << false;
    QTest::newRow("ringing in, answered") << Course::RingingInAnswered << bobAt << true << false;
    QTest::newRow("ringing in, the caller gave up") << Course::RingingInGivenUp << bobAt << true << true;
    QTest::newRow("ringing in, declined") << Course::RingingInDeclined << bobAt << true << true;
}

void TestSipCalls::everyCallEndsInTheHistory()
{
    QFETCH(Course, course);
    QFETCH(QString, address);
    QFETCH(bool, incoming);
    QFETCH(bool, missed);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    int session = 0;
    switch (course) {
    case Course::PlacedAnswered:
        session = connectedCall();
        QVERIFY(session > 0);
        QCOMPARE(ask(Request::EndCall, {}, session), 0);
        break;
    case Course::PlacedBusy:
        session = place(Bob);
        QVERIFY(session > 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
        QVERIFY(m_Bob->decline(486));
        break;
    case Course::RingingInAnswered:
        session = answeredCall();
        QVERIFY(session > 0);
        QVERIFY(m_Bob->hangUp());
        break;
    case Course::RingingInGivenUp:
    case Course::RingingInDeclined:
        QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
        QTRY_COMPARE_WITH_TIMEOUT(m_Changed->size(), 1, Timeout);
        session = m_Changed->first().first().value<CallRecord>().session;
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
        if (course == Course::RingingInGivenUp)
            QVERIFY(m_Bob->hangUp());
        else
            QCOMPARE(ask(Request::EndCall, {}, session), 0);
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    QCOMPARE(m_Ended->size(), 1);
    const CallRecord last = lastRecord(session);
    const auto entry = m_Logged->first().first().value<Vorn::History::Record>();
    QCOMPARE(entry.type, Vorn::History::Record::Call);
    QVERIFY(!entry.id.isEmpty());
    QCOMPARE(entry.address, address);
    QCOMPARE(entry.incoming, incoming);
    QCOMPARE(entry.missed, missed);
    // Only a missed call is news.
    QCOMPARE(entry.unread, missed);
    QVERIFY(!entry.video);
    QVERIFY(entry.time >= before && entry.time <= QDateTime::currentDateTimeUtc());
    if (last.connectedAt > 0) {
        QCOMPARE(entry.time.toMSecsSinceEpoch(), last.connectedAt);
        QVERIFY(entry.duration <= before.secsTo(QDateTime::currentDateTimeUtc()));
    } else {
        QCOMPARE(entry.duration, 0);
    }
}

void TestSipCalls::historyOfTheRunComesWithTheNextSignIn()
{
    const int first = connectedCall();
    QVERIFY(first > 0);
    QCOMPARE(ask(Request::EndCall, {}, first), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    // A call Bob gives up while it rings.
    QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
    QVERIFY(m_Bob->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 2, Timeout);
    QList<Vorn::History::Record> logged;
    for (const QList<QVariant>& arguments : qAsConst(*m_Logged))
        logged.append(arguments.first().value<Vorn::History::Record>());
    QVERIFY(logged.at(0).id != logged.at(1).id);

    // Another sign-in of Alice's in this run lists both, oldest first, under the same ids.
    Signing again(
        *m_Service, QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp)), QStringLiteral("SIP"));
    QVERIFY(again.signIn(Alice, AlicePassword));
    QCOMPARE(again.failure(), 0);
    const QList<Vorn::History::Record> listed = again.result().history;
    QCOMPARE(listed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(listed.at(i).id, logged.at(i).id);
        QCOMPARE(listed.at(i).incoming, logged.at(i).incoming);
        QCOMPARE(listed.at(i).missed, logged.at(i).missed);
    }
    // Bob's history is his own.
    Signing bob(
        *m_Service, QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp)), QStringLiteral("SIP"));
    QVERIFY(bob.signIn(Bob, BobPassword));
    QCOMPARE(bob.failure(), 0);
    QVERIFY(bob.result().history.isEmpty());
}

void TestSipCalls::secondCallWaitsWhileInACall_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("answered, the first held") << true;
    QTest::newRow("declined, the first goes on") << false;
}

void TestSipCalls::secondCallWaitsWhileInACall()
{
    QFETCH(bool, answer);
    const int first = connectedCall();
    QVERIFY(first > 0);
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    QVERIFY(carol->call(m_Server.addressOf(Alice)));
    // The second call rings in beside the first, which stays connected.
    QTRY_VERIFY_WITH_TIMEOUT(m_Changed->size() > 0 && m_Changed->last().first().value<CallRecord>().incoming, Timeout);
    const CallRecord waiting = m_Changed->last().first().value<CallRecord>();
    QVERIFY(waiting.session != first);
    QCOMPARE(waiting.state, int(Incoming));
    QCOMPARE(waiting.address, QStringLiteral("carol@localhost"));
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::OutgoingRinging, Timeout);
    QCOMPARE(lastRecord(first).state, int(Connected));
    QCOMPARE(m_Bob->callState(), SipPeer::CallState::StreamsRunning);

    if (!answer) {
        QCOMPARE(ask(Request::EndCall, {}, waiting.session), 0);
        QTRY_VERIFY_WITH_TIMEOUT(carol->callStates().contains(SipPeer::CallState::Released), Timeout);
        QCOMPARE(carol->callEndStatus(), 603);
        QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
        QCOMPARE(lastRecord(first).state, int(Connected));
        QCOMPARE(m_Bob->callState(), SipPeer::CallState::StreamsRunning);
        return;
    }
    // Answering the second holds the first: Bob hears that he is held, Carol is connected.
    QCOMPARE(ask(Request::AnswerCall, {}, waiting.session), 0);
    QVERIFY(waitForState(waiting.session, Connected));
    QVERIFY(waitForState(first, Held));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::PausedByRemote, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Carol's call ends; Bob's is taken back.
    QVERIFY(carol->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(m_Ended->first().first().toInt(), waiting.session);
    QCOMPARE(lastRecord(first).state, int(Held));
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), false}}, first), 0);
    QVERIFY(waitForState(first, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
}

void TestSipCalls::blindTransferHandsTheCallOver()
{
    QSignalSpy transferred(m_Alice->connection.get(), &Connection::callTransferred);
    const int session = connectedCall();
    QVERIFY(session > 0);
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    // To nobody.
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("address"), QStringLiteral(" ")}}, session),
        int(RequestError::Refused));
    QCOMPARE(lastRecord(session).state, int(Connected));
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("address"), Carol}}, session), 0);
    // Bob calls Carol himself; Alice's call with him ends as handed over.
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(carol->remoteAddress(), m_Server.addressOf(Bob));
    QVERIFY(carol->answer());
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(transferred.size(), 1);
    QCOMPARE(transferred.first().first().toInt(), session);
    QCOMPARE(m_Failed->size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QCOMPARE(m_Bob->remoteAddress(), m_Server.addressOf(Carol));
}

void TestSipCalls::attendedTransferJoinsTheOtherTwo()
{
    QSignalSpy transferred(m_Alice->connection.get(), &Connection::callTransferred);
    const int withBob = connectedCall();
    QVERIFY(withBob > 0);
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, withBob), 0);
    QVERIFY(waitForState(withBob, Held));
    const auto carol = registeredPeer(m_Server, Carol, CarolPassword, Transport::Udp);
    QVERIFY(carol);
    // Alice consults Carol.
    const int withCarol = place(Carol, withBob);
    QVERIFY(withCarol > 0);
    QCOMPARE(lastRecord(withCarol).associatedWith, withBob);
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QVERIFY(carol->answer());
    QVERIFY(waitForState(withCarol, Connected));
    // Not onto itself, nor onto a call that is not there.
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("toSession"), withBob}}, withBob), int(RequestError::Refused));
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("toSession"), 4242}}, withBob), int(RequestError::Refused));

    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("toSession"), withCarol}}, withBob), 0);
    // Bob's new call replaces Alice's with Carol, and both of Alice's calls end as handed over.
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 2, Timeout);
    QCOMPARE(transferred.size(), 2);
    QCOMPARE(QSet<int>({transferred.at(0).first().toInt(), transferred.at(1).first().toInt()}),
        QSet<int>({withBob, withCarol}));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Bob's call to Carol took the place of hers with Alice.
    QVERIFY2(m_Bob->remoteAddress().startsWith(m_Server.addressOf(Carol) + QStringLiteral("?Replaces=")),
        qPrintable(m_Bob->remoteAddress()));
    QTRY_COMPARE_WITH_TIMEOUT(carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QCOMPARE(carol->remoteAddress(), m_Server.addressOf(Bob));
}

QTEST_GUILESS_MAIN(TestSipCalls)
#include "tst_sip_calls.moc"
