/*
 * Adds pictures to the calls fixture: each frame told by Alice's connection is counted as the
 * other party's or as her own preview, and its session is noted. The collections are emptied
 * before each test and filled by a handler bound to the current connection. callWith returns once
 * the call is connected, which does not yet mean that pictures have come.
 */
#include "sip_video_fixture.h"

void Pictures::add(const QImage& picture)
{
    // The first picture is no change: A, A, B gives a count of 3 and 1 change.
    if (count > 0 && picture != last)
        ++changes;
    ++count;
    last = picture;
}

void SipVideoFixture::init()
{
    SipCallsFixture::init();
    m_Remote = Pictures();
    m_Preview = Pictures();
    m_PictureSessions.clear();
    watchPictures();
}

void SipVideoFixture::watchPictures()
{
    // Call once for each connection: a second handler on the same one would count every picture
    // twice.
    connect(m_Alice->connection.get(), &Connection::callVideoFrame, this,
        [this](int session, bool preview, const QImage& picture) {
            m_PictureSessions.insert(session);
            (preview ? m_Preview : m_Remote).add(picture);
        });
}

int SipVideoFixture::callWith(bool alicePlaces, const QString& aliceMedia)
{
    int session = 0;
    if (alicePlaces) {
        QVariant result;
        int error = 0;
        // Asked directly because place() always asks for audio.
        if (!m_Alice->ask(Request::StartCall,
                {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), aliceMedia}}, &result,
                &error)
            || error != 0)
            return 0;
        session = result.toInt();
        if (!QTest::qWaitFor([&] { return m_Bob->callState() == SipPeer::CallState::IncomingReceived; }, Timeout))
            return 0;
        m_Bob->answer();
    } else {
        if (!m_Bob->call(m_Server.addressOf(Alice)) || !QTest::qWaitFor([&] { return !m_Changed->isEmpty(); }, Timeout))
            return 0;
        // As in answeredCall, this must be the first call since Alice signed in.
        session = m_Changed->first().first().value<CallRecord>().session;
        if (ask(Request::AnswerCall, {{QStringLiteral("media"), aliceMedia}}, session) != 0)
            return 0;
    }
    if (!waitForState(session, Connected)
        || !QTest::qWaitFor([&] { return m_Bob->callState() == SipPeer::CallState::StreamsRunning; }, Timeout))
        return 0;
    return session;
}
