/*
 * Runs calls between Alice and a baresip phone registered as Carol and checks each step at both
 * ends: Alice's through the signal spies of the base fixture, the phone's through its events and
 * SIP trace. A test starts the phone, connects a call with callWith and ends it with
 * endAndCheckSound, which needs that session still up and weighs Alice's tone in her own
 * recording. The helpers that start or connect report failure by a null pointer or 0, so the test
 * has to check what they return.
 */
#include "baresip_calls_fixture.h"

#include "support/tone_files.h"

namespace {

constexpr qint64 MinimumBytesASecond = 16000;
constexpr double Heard = 0.5;

} // namespace

void BaresipCallsFixture::initTestCase()
{
    // The check comes before the base class starts the server: QSKIP returns from here, and Qt
    // Test then skips the test functions too.
    if (!BaresipPeer::isInstalled())
        QSKIP("baresip is not installed (the Debian package baresip-core)");
    SipCallsFixture::initTestCase();
}

std::unique_ptr<BaresipPeer> BaresipCallsFixture::startCarol(BaresipPeer::Srtp srtp)
{
    auto carol = std::make_unique<BaresipPeer>(srtp);
    QString error;
    if (!carol->start(QLatin1String(PrivateKamailio::Host), m_Server.port(Transport::Udp), Carol, CarolPassword,
            QLatin1String(PrivateKamailio::Domain), &error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    return carol;
}

int BaresipCallsFixture::callWith(BaresipPeer& carol, bool alicePlaces)
{
    int session = 0;
    if (alicePlaces) {
        session = place(Carol);
        if (session == 0 || !carol.waitForEvent("CALL_INCOMING", 1, Timeout) || !carol.accept())
            return 0;
    } else {
        // The first change told since Alice signed in is taken for this call, so no other call may
        // come before it: m_Changed would not be empty, and the wait would pass at once with the
        // older session.
        if (!carol.dial(m_Server.addressOf(Alice)) || !QTest::qWaitFor([&] { return !m_Changed->isEmpty(); }, Timeout))
            return 0;
        session = m_Changed->first().first().value<CallRecord>().session;
        if (lastRecord(session).address != shown(Carol) || ask(Request::AnswerCall, {}, session) != 0)
            return 0;
    }
    if (!waitForState(session, Connected) || !carol.waitForEvent("CALL_ESTABLISHED", 1, Timeout))
        return 0;
    return session;
}

void BaresipCallsFixture::endAndCheckSound(int session, BaresipPeer& carol)
{
    // Her file must pass 32000 bytes (2 * 16000) before she hangs up, so that there is enough
    // sound to weigh.
    const QString aliceHeard = file(QStringLiteral("alice-heard.wav"));
    // The recording is read once closed, at the end of the call.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(aliceHeard).size() > 2 * MinimumBytesASecond, Timeout);
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    // Exactly one ended call is expected since Alice signed in; an earlier one would make this
    // count 2.
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QVERIFY(carol.waitForEvent("CALL_CLOSED", 1, Timeout));
    const double heard = ToneFiles::toneShare(aliceHeard, AlicesTone);
    QVERIFY2(heard > Heard, qPrintable(QStringLiteral("%1 of her own tone came back").arg(heard)));
}

QByteArray BaresipCallsFixture::answerIn(const BaresipPeer& carol)
{
    const QList<QByteArray> messages = carol.sipMessages();
    // Searched from the newest back, so that a later answer in the same trace wins. A 200 without
    // a session description, whose first line is v=0, is passed over.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->startsWith("SIP/2.0 200") && it->contains("\nv=0"))
            return *it;
    }
    return {};
}

bool BaresipCallsFixture::waitForAnswer(const BaresipPeer& carol)
{
    return QTest::qWaitFor([&] { return !answerIn(carol).isEmpty(); }, Timeout);
}

QList<Vorn::History::Record> BaresipCallsFixture::history() const
{
    QList<Vorn::History::Record> entries;
    for (const QList<QVariant>& logged : qAsConst(*m_Logged))
        entries.append(logged.first().value<Vorn::History::Record>());
    return entries;
}
