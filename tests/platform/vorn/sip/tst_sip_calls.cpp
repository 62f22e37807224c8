#include "sip_calls_fixture.h"
#include "vorn/backend/log_redaction.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <linphone/core.h>

// Audio calls of a user signed in through the SIP back end, with a liblinphone agent as the other
// party: placed and taken, turned down in each way, held from either side, muted, with tones.
class TestSipCalls : public SipCallsFixture
{
    Q_OBJECT
private slots:
    void placedCallConnects();
    void callRingingInIsAnswered();
    void callRingingInIsDeclined();
    void unansweredCallEndsMissedAfterTheRingTime();
    void signOutEndsACallRingingIn();
    void placedCallNotTaken_data();
    void placedCallNotTaken();
    void holdFromEitherSide();
    void muteAndTones();
    void requestsOutsideWhatACallTakes();
    void callsLeaveNoFilesBehind();
};

void TestSipCalls::placedCallConnects()
{
    QSignalSpy told(m_Alice->connection.get(), &Connection::protocolLogged);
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
    // The INVITE went with the credentials of the registrar's realm ahead, redacted in the log (the
    // proxy takes them out before it passes the INVITE on to Bob): no 407 and second INVITE.
    QStringList messages;
    for (const QList<QVariant>& arguments : qAsConst(told))
        messages.append(arguments.at(1).toString());
    const QStringList credentialed
        = messages.filter(QRegularExpression(QStringLiteral("^INVITE sip:[^\\n]*\\n(.*\\n)*Proxy-Authorization:"),
            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption));
    QCOMPARE(credentialed.size(), 1);
    QVERIFY2(credentialed.first().contains(QStringLiteral("response=") + Vorn::Backend::LogRedaction::RedactedText),
        qPrintable(credentialed.first()));
    QVERIFY2(messages.filter(QStringLiteral("SIP/2.0 407")).isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));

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

// A call nobody answers rings for the library's ring time (here its incoming timeout set to two
// seconds), is then turned down, and is a missed call in the history.
void TestSipCalls::unansweredCallEndsMissedAfterTheRingTime()
{
    signAliceOut();
    Vorn::Sip::Service::Options options = m_Service->options();
    options.core.beforeStart = [](LinphoneCore* core) { linphone_core_set_inc_timeout(core, 2); };
    m_Service->setOptions(options);
    signAliceIn();
    QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
    QTRY_COMPARE_WITH_TIMEOUT(m_Changed->size(), 1, Timeout);
    const CallRecord ringing = m_Changed->first().first().value<CallRecord>();
    QCOMPARE(ringing.state, int(Incoming));
    QElapsedTimer rang;
    rang.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QVERIFY2(rang.elapsed() >= 1500, qPrintable(QString::number(rang.elapsed())));
    QCOMPARE(m_Ended->first().first().toInt(), ringing.session);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 1, Timeout);
    const Vorn::History::Record entry = m_Logged->first().first().value<Vorn::History::Record>();
    QVERIFY(entry.incoming);
    QVERIFY(entry.missed);
    QVERIFY(entry.unread);
    QCOMPARE(m_Failed->size(), 0);
}

// Signing out turns down a call still ringing in; the connection tells its end and its entry, a
// missed call, before it is signed out.
void TestSipCalls::signOutEndsACallRingingIn()
{
    QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
    QTRY_COMPARE_WITH_TIMEOUT(m_Changed->size(), 1, Timeout);
    int endedAtSignOut = -1;
    int loggedAtSignOut = -1;
    QObject::connect(m_Alice->connection.get(), &Connection::signedOut, m_Alice->connection.get(), [&] {
        endedAtSignOut = m_Ended->size();
        loggedAtSignOut = m_Logged->size();
    });
    m_Alice->connection->signOut();
    QTRY_VERIFY_WITH_TIMEOUT(endedAtSignOut >= 0, Timeout);
    QCOMPARE(endedAtSignOut, 1);
    QCOMPARE(loggedAtSignOut, 1);
    QVERIFY(m_Logged->first().first().value<Vorn::History::Record>().missed);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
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
    // Bob's side takes the hold as done only once Alice's answer reached it.
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::Paused, Timeout);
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
        {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), QStringLiteral("deskphone")}},
        nullptr, &error));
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

void TestSipCalls::callsLeaveNoFilesBehind()
{
    // Alice's core anew, with the temporary files of this process in a folder of the test's own.
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QByteArray temporaryBefore = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", temporaryBefore); });
    qputenv("TMPDIR", temporary.path().toUtf8());
    startAlice(false);
    const auto filesNow = [&] {
        QStringList files;
        QDirIterator it(temporary.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(temporary.path()).relativeFilePath(it.next()));
        return files;
    };

    const int session = connectedCall();
    QVERIFY(session > 0);
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    // No database of the library's, which it would write and sync at each call; nothing beside
    // the core's own folder.
    const QStringList during = filesNow();
    QVERIFY2(
        during.filter(QRegularExpression(QStringLiteral("\\.db|journal"))).isEmpty(), qPrintable(during.join(' ')));
    QVERIFY2(during.filter(QRegularExpression(QStringLiteral("^[^/]*$"))).isEmpty(), qPrintable(during.join(' ')));

    signAliceOut();
    m_Service.reset();
    QVERIFY2(filesNow().isEmpty(), qPrintable(filesNow().join(' ')));
}

QTEST_GUILESS_MAIN(TestSipCalls)
#include "tst_sip_calls.moc"
