/*
 * Starts one private Kamailio for the whole test class, and for each test a new SIP service with
 * Alice signed in and a liblinphone agent registered as Bob. Alice's signals are gathered in spies
 * made anew at each sign-in, and the call helpers read sessions and states from those spies rather
 * than from the service. The helpers that make calls wait for each step at the party it concerns
 * and return 0 at the first that fails. Teardown runs backwards: Bob, Alice's connection, then the
 * service she was signed in through.
 */
#include "sip_calls_fixture.h"

#include "support/tone_files.h"

namespace {

constexpr int ToneSeconds = 30;

} // namespace

void SipCallsFixture::initTestCase()
{
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
    QVERIFY(ToneFiles::writeTone(file(QStringLiteral("alice.wav")), AlicesTone, ToneSeconds));
    QVERIFY(ToneFiles::writeTone(file(QStringLiteral("bob.wav")), BobsTone, ToneSeconds));
}

void SipCallsFixture::init()
{
    // The directory lasts for the whole class, so a recording of the test before would otherwise
    // be weighed as this one's.
    QFile::remove(file(QStringLiteral("alice-heard.wav")));
    QFile::remove(file(QStringLiteral("bob-heard.wav")));
    startAlice(aliceHasCamera());
    // A failed check inside startAlice returns only from the function it stands in, so the failure
    // has to be asked for here before going on.
    if (QTest::currentTestFailed())
        return;
    m_Bob = registeredPeer(m_Server, Bob, BobPassword, Transport::Udp, file(QStringLiteral("bob.wav")),
        file(QStringLiteral("bob-heard.wav")));
    QVERIFY(m_Bob);
}

void SipCallsFixture::startAlice(bool camera)
{
    // Alice's connection was made on the service that the next line replaces, so it has to go
    // first.
    signAliceOut();
    m_Service = std::make_unique<Vorn::Sip::Service>();
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    options.core.playFile = file(QStringLiteral("alice.wav"));
    options.core.recordFile = file(QStringLiteral("alice-heard.wav"));
    if (camera) {
        // The user chose no camera: the core takes the first, the synthetic one.
        options.core.beforeStart = [](LinphoneCore* core) { SipPeer::useSyntheticCamera(core, AlicesCamera); };
    }
    m_Service->setOptions(options);
    signAliceIn();
}

void SipCallsFixture::signAliceOut()
{
    // The spies go before the connection they watch. Until the next signAliceIn they are null, and
    // what they had gathered is lost.
    m_Changed.reset();
    m_Failed.reset();
    m_Ended.reset();
    m_Logged.reset();
    m_Alice.reset();
}

void SipCallsFixture::signAliceIn()
{
    const QString address = QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp));
    m_Alice = std::make_unique<Signing>(*m_Service, address, QStringLiteral("SIP"));
    // Made before the sign-in, so that nothing told while it runs is missed.
    m_Changed = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::callChanged);
    m_Failed = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::callFailed);
    m_Ended = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::callEnded);
    m_Logged = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::historyAdded);
    // The sign-in returns true when it was answered, even by a refusal; failure() tells which it
    // was.
    QVERIFY(m_Alice->signIn(Alice, AlicePassword));
    QCOMPARE(m_Alice->failure(), 0);
}

void SipCallsFixture::cleanup()
{
    m_Bob.reset();
    signAliceOut();
    m_Service.reset();
    m_Server.printLogIfFailed();
}

CallRecord SipCallsFixture::lastRecord(int session) const
{
    // Records are appended as they come, so the first match from the end is the session's newest.
    for (int i = m_Changed->size() - 1; i >= 0; --i) {
        const CallRecord record = m_Changed->at(i).at(0).value<CallRecord>();
        if (record.session == session)
            return record;
    }
    return {};
}

bool SipCallsFixture::waitForState(int session, int state)
{
    // Only the newest record counts: a state the call has already left again when this looks is
    // not seen.
    return QTest::qWaitFor([&] { return lastRecord(session).state == state; }, Timeout);
}

// Returns once the request is answered, which is before the other party picks up; callers wait for
// the states themselves.
int SipCallsFixture::place(const QString& address, int consultFor)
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

int SipCallsFixture::ask(Request::Kind kind, QVariantMap payload, int session)
{
    // Replaces any "session" the payload already holds. The result is 0 on success, the request's
    // error code, or -1 when the request itself did not go through.
    payload.insert(QStringLiteral("session"), session);
    int error = -1;
    if (!m_Alice->ask(kind, payload, nullptr, &error))
        return -1;
    return error;
}

int SipCallsFixture::connectedCall()
{
    const int session = place(Bob);
    // Bob can answer only once the call has reached him, so his ringing is awaited first.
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

int SipCallsFixture::answeredCall()
{
    if (!m_Bob->call(m_Server.addressOf(Alice)) || !QTest::qWaitFor([&] { return !m_Changed->isEmpty(); }, Timeout))
        return 0;
    // Taken from the first change since Alice signed in, so this must be the first call of that
    // sign-in.
    const int session = m_Changed->first().first().value<CallRecord>().session;
    if (ask(Request::AnswerCall, {}, session) != 0 || !waitForState(session, Connected))
        return 0;
    // A connected state does not prove that sound flows; more than ten packets at Bob do.
    if (!QTest::qWaitFor([&] { return m_Bob->audioPacketsReceived() > 10; }, Timeout))
        return 0;
    return session;
}
