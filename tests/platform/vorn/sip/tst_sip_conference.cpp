#include "sip_conference_fixture.h"

// Two calls merged into one conference: the parties hear each other, also while the user holds
// it; one hanging up leaves the others talking; ending it hangs up on all.
class TestSipConference : public SipConferenceFixture
{
    Q_OBJECT
private slots:
    void threePartiesHearEachOther();
    void partyHangingUpLeavesTheOthers();
    void holdLeavesThePartiesTalking();
};

void TestSipConference::threePartiesHearEachOther()
{
    const int session = conference();
    QVERIFY(session > 0);
    const CallRecord mixed = lastRecord(session);
    QCOMPARE(mixed.type, AudioConference);
    QCOMPARE(mixed.state, int(Connected));
    QCOMPARE(mixed.participants, QStringList({Bob, Carol}));
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Where the mix begins in each recording.
    const QHash<QString, double> merged = recordedNow({Bob, Carol});
    QVERIFY(recordMore(merged, ConferenceSeconds));

    // Ending the conference hangs up on both.
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Carol->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 2, Timeout);
    QCOMPARE(m_Ended->last().first().toInt(), session);
    // Carol's call and the conference each left an entry in the history.
    QTRY_COMPARE_WITH_TIMEOUT(m_Logged->size(), 2, Timeout);
    // Since the mix began, each heard the other, and not itself.
    QVERIFY(heardEachOther({{Bob, BobsTone}, {Carol, CarolsTone}}, merged));
}

void TestSipConference::partyHangingUpLeavesTheOthers()
{
    const int session = conference();
    QVERIFY(session > 0);
    // Dave is added to Bob and Carol.
    QVERIFY(daveSignsIn());
    QCOMPARE(ask(Request::AddParticipants, {{QStringLiteral("uri"), Dave}}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Dave->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QVERIFY(m_Dave->answer());
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).participants, QStringList({Bob, Carol, Dave}), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Dave->callState(), SipPeer::CallState::StreamsRunning, Timeout);

    // Bob hangs up: Carol and Dave go on talking in the conference.
    QVERIFY(m_Bob->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).participants, QStringList({Carol, Dave}), Timeout);
    QCOMPARE(lastRecord(session).state, int(Connected));
    QCOMPARE(lastRecord(session).type, AudioConference);
    QCOMPARE(m_Ended->size(), 1);
    QVERIFY(recordMore({{Dave, 0.1}}, 0));
    const QHash<QString, double> left = recordedNow({Carol, Dave});
    QVERIFY(recordMore(left, ConferenceSeconds));
    QCOMPARE(m_Carol->callState(), SipPeer::CallState::StreamsRunning);
    QCOMPARE(m_Dave->callState(), SipPeer::CallState::StreamsRunning);

    // Then Carol; with Dave gone too, the conference ends.
    QVERIFY(m_Carol->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).participants, QStringList {Dave}, Timeout);
    QCOMPARE(m_Ended->size(), 1);
    QVERIFY(m_Dave->hangUp());
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 2, Timeout);
    QCOMPARE(m_Ended->last().first().toInt(), session);
    QTRY_VERIFY_WITH_TIMEOUT(m_Carol->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Dave->callStates().contains(SipPeer::CallState::Released), Timeout);
    QVERIFY(heardEachOther({{Carol, CarolsTone}, {Dave, DavesTone}}, left));
}

void TestSipConference::holdLeavesThePartiesTalking()
{
    const int session = conference();
    QVERIFY(session > 0);
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, session), 0);
    QVERIFY(waitForState(session, Held));
    // A held conference is not held again, nor one connected resumed.
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), true}}, session), int(RequestError::Refused));
    const QHash<QString, double> held = recordedNow({Bob, Carol});
    QVERIFY(recordMore(held, ConferenceSeconds));
    QCOMPARE(m_Bob->callState(), SipPeer::CallState::StreamsRunning);
    // Back in the mix.
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), false}}, session), 0);
    QVERIFY(waitForState(session, Connected));
    QCOMPARE(ask(Request::HoldCall, {{QStringLiteral("hold"), false}}, session), int(RequestError::Refused));
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 2, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Carol->callStates().contains(SipPeer::CallState::Released), Timeout);
    // While the user was out, Bob and Carol went on hearing each other.
    QVERIFY(heardEachOther({{Bob, BobsTone}, {Carol, CarolsTone}}, held));
}

QTEST_GUILESS_MAIN(TestSipConference)
#include "tst_sip_conference.moc"
