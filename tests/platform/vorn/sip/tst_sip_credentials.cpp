#include "sip_calls_fixture.h"
#include "support/sip_sender.h"

namespace {

// The credentials a request may carry, in any case.
bool carriesCredentials(const SipSender::Message& request)
{
    return !request.headers("Authorization").isEmpty() || !request.headers("Proxy-Authorization").isEmpty();
}

QString described(const QList<SipSender::Message>& requests)
{
    QStringList texts;
    for (const SipSender::Message& request : requests)
        texts.append(QString::fromUtf8(request.raw.left(request.raw.indexOf("\r\n\r\n"))));
    return texts.join(QStringLiteral("\n----\n"));
}

enum class Step { HoldAndResume, SecondCall, Conference, HangUp };

} // namespace

Q_DECLARE_METATYPE(Step)

// The user's credentials go only where the registrar answers: what the program sends within a call
// (a re-INVITE, a BYE), which the proxy passes on to the other party, carries none, also when that
// party challenges it; the placed INVITE still goes with the registrar's credentials ahead (the proxy
// takes them out). The other party is a scripted one that keeps every request it is sent.
class TestSipCredentials : public SipCallsFixture
{
    Q_OBJECT
private slots:
    void withinACallNoneGoToTheOtherParty_data();
    void withinACallNoneGoToTheOtherParty();
    void otherPartysChallengeIsNotAnswered();

private:
    // Dave is the scripted party, registered at the registrar; Alice's call with him, connected.
    int callDave(SipSender& dave);
    // The requests that reached Dave within his call with Alice (all after the INVITE).
    static QList<SipSender::Message> withinTheCall(const SipSender& dave);
};

int TestSipCredentials::callDave(SipSender& dave)
{
    dave.setAccount(Dave, DavePassword, QLatin1String(PrivateKamailio::Domain));
    dave.setTarget(QLatin1String(PrivateKamailio::Host), quint16(m_Server.port(Transport::Udp)));
    if (!dave.registerContact(Timeout))
        return 0;
    const int session = place(Dave);
    if (session == 0 || !waitForState(session, Connected))
        return 0;
    return session;
}

QList<SipSender::Message> TestSipCredentials::withinTheCall(const SipSender& dave)
{
    QList<SipSender::Message> within;
    for (const SipSender::Message& request : dave.requests()) {
        if (!request.toTag().isEmpty())
            within.append(request);
    }
    return within;
}

void TestSipCredentials::withinACallNoneGoToTheOtherParty_data()
{
    QTest::addColumn<Step>("step");
    QTest::newRow("held and resumed") << Step::HoldAndResume;
    QTest::newRow("held for a second call") << Step::SecondCall;
    QTest::newRow("merged into a conference") << Step::Conference;
    QTest::newRow("hung up") << Step::HangUp;
}

void TestSipCredentials::withinACallNoneGoToTheOtherParty()
{
    QFETCH(Step, step);
    SipSender dave {QLatin1String(PrivateKamailio::Host)};
    const int session = callDave(dave);
    QVERIFY(session > 0);
    // The INVITE carried the credentials to the proxy, which took them out.
    QCOMPARE(dave.requests().first().method, QByteArray("INVITE"));
    QVERIFY2(!carriesCredentials(dave.requests().first()), dave.requests().first().raw.constData());

    const int before = withinTheCall(dave).size();
    switch (step) {
    case Step::HoldAndResume:
        QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, session), 0);
        QVERIFY(waitForState(session, Held));
        QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), false}}, session), 0);
        QVERIFY(waitForState(session, Connected));
        break;
    case Step::SecondCall:
    case Step::Conference: {
        // Placing the second call holds Dave's (a re-INVITE).
        const int second = place(Bob);
        QVERIFY(second > 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
        QVERIFY(m_Bob->answer());
        QVERIFY(waitForState(second, Connected));
        QVERIFY(waitForState(session, Held));
        if (step == Step::Conference) {
            QCOMPARE(ask(Request::MergeCalls, {{QStringLiteral("withSession"), session}}, second), 0);
            QTRY_COMPARE_WITH_TIMEOUT(lastRecord(second).participants.size(), 2, Timeout);
        }
        break;
    }
    case Step::HangUp:
        QCOMPARE(ask(Request::EndCall, {}, session), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_Ended->isEmpty(), Timeout);
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(withinTheCall(dave).size() > before, Timeout);
    for (const SipSender::Message& request : dave.requests())
        QVERIFY2(!carriesCredentials(request), qPrintable(described(dave.requests())));
}

void TestSipCredentials::otherPartysChallengeIsNotAnswered()
{
    SipSender dave {QLatin1String(PrivateKamailio::Host)};
    const int session = callDave(dave);
    QVERIFY(session > 0);
    // Dave wants credentials of the registrar's realm for the hold.
    dave.challengeNext("INVITE");
    const int before = withinTheCall(dave).size();
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, session), 0);
    QTRY_VERIFY_WITH_TIMEOUT(withinTheCall(dave).size() > before, Timeout);

    // The call goes on and ends as usual; nothing Dave got carried credentials.
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_Ended->isEmpty(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(withinTheCall(dave).last().method == "BYE", Timeout);
    for (const SipSender::Message& request : dave.requests())
        QVERIFY2(!carriesCredentials(request), qPrintable(described(dave.requests())));
}

QTEST_GUILESS_MAIN(TestSipCredentials)
#include "tst_sip_credentials.moc"
