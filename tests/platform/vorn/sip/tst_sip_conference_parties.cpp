/*
 * Drives Alice's client against Bob's and Carol's SIP peers to check how a conference gains
 * parties, misses them and ends. Each test sets up its own call or conference, sends requests and
 * then waits on the session's last record, the peers' call states and the signal spies, because
 * the signalling answers later than the request does. Where parties have joined, the test notes a
 * position in each recording once the streams run, lets the mix go on for ConferenceSeconds, and
 * compares the recordings only after the calls are released.
 */
#include "sip_conference_fixture.h"

// A party called into a call, which becomes a conference: joined once it answers, told as failed
// when it does not; what a conference refuses.
class TestSipConferenceParties : public SipConferenceFixture
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first to fill a table, then runs the slot of the same
    // name once for each row.
    void partyAddedJoinsOnceItAnswers_data();
    void partyAddedJoinsOnceItAnswers();
    void conferenceCallsEveryParty_data();
    void conferenceCallsEveryParty();
    void whatAConferenceRefuses();
};

void TestSipConferenceParties::partyAddedJoinsOnceItAnswers_data()
{
    // Zero means that Carol answers; another value is the SIP status she declines with, which the
    // client must then report unchanged.
    QTest::addColumn<int>("refusal");
    QTest::newRow("answers") << 0;
    QTest::newRow("busy") << 486;
    QTest::newRow("declines") << 603;
}

void TestSipConferenceParties::partyAddedJoinsOnceItAnswers()
{
    QFETCH(int, refusal);
    const int session = connectedCall();
    QVERIFY(session > 0);
    QVERIFY(carolSignsIn());
    // The spy is set up before the request goes out, so that no failure can be signalled unseen.
    QSignalSpy joinFailed(m_Alice->connection.get(), &Connection::conferenceJoinFailed);
    QCOMPARE(ask(Request::AddParticipants, {{QStringLiteral("uri"), Carol}}, session), 0);
    // Bob's call is a conference at once; Carol is in it once she answers.
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).type, AudioConference, Timeout);
    QCOMPARE(lastRecord(session).participants, QStringList {Bob});
    // Carol can decline or answer only once the call has reached her, so both branches below wait
    // for it here.
    QTRY_COMPARE_WITH_TIMEOUT(m_Carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    if (refusal != 0) {
        QVERIFY(m_Carol->decline(refusal));
        QTRY_COMPARE_WITH_TIMEOUT(joinFailed.size(), 1, Timeout);
        // The signal carries the session, the SIP status and the address: for the row "busy" that
        // is Bob's session, 486 and Carol.
        QCOMPARE(joinFailed.first().at(0).toInt(), session);
        QCOMPARE(joinFailed.first().at(1).toInt(), refusal);
        QCOMPARE(joinFailed.first().at(2).toString(), Carol);
        // Bob is still with Alice.
        QCOMPARE(lastRecord(session).participants, QStringList {Bob});
        QCOMPARE(lastRecord(session).state, int(Connected));
        QCOMPARE(m_Bob->callState(), SipPeer::CallState::StreamsRunning);
        // A party that does not come ends nothing. Checked before EndCall, this also makes the
        // count of 1 below the work of that request alone.
        QCOMPARE(m_Ended->size(), 0);
        QCOMPARE(ask(Request::EndCall, {}, session), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
        return;
    }
    QVERIFY(m_Carol->answer());
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).participants, QStringList({Bob, Carol}), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    // Running streams do not yet show that Carol's recording has grown, so a first 0.1 of it is
    // awaited before recordedNow() takes the position from which the two are compared.
    QVERIFY(recordMore({{Carol, 0.1}}, 0));
    const QHash<QString, double> joined = recordedNow({Bob, Carol});
    QVERIFY(recordMore(joined, ConferenceSeconds));
    QVERIFY(m_Carol->hangUp());
    QTRY_VERIFY_WITH_TIMEOUT(m_Carol->callStates().contains(SipPeer::CallState::Released), Timeout);
    // Leaving after having joined is not a failed join, so Carol's hanging up must not raise the
    // signal.
    QCOMPARE(joinFailed.size(), 0);
    // With Bob as its only party the conference still stands, which is why it has to be ended by
    // request.
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).participants, QStringList {Bob}, Timeout);
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    // Carol, once in, and Bob heard each other through Alice's mix.
    QVERIFY(heardEachOther({{Bob, BobsTone}, {Carol, CarolsTone}}, joined));
}

void TestSipConferenceParties::conferenceCallsEveryParty_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("both answer") << true;
    QTest::newRow("both refuse") << false;
}

void TestSipConferenceParties::conferenceCallsEveryParty()
{
    QFETCH(bool, answered);
    QVERIFY(carolSignsIn());
    QSignalSpy joinFailed(m_Alice->connection.get(), &Connection::conferenceJoinFailed);
    QVariant result;
    // Starts at -1 so that the check for 0 holds only if the request has really written its
    // outcome.
    int error = -1;
    // Asked on the connection itself because the result is needed too: it holds the new
    // conference's session.
    QVERIFY(m_Alice->ask(
        Request::StartConference, {{QStringLiteral("addresses"), QStringList {Bob, Carol}}}, &result, &error));
    QCOMPARE(error, 0);
    const int session = result.toInt();
    QVERIFY(session > 0);
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).type, AudioConference, Timeout);
    // The conference has its session and type before anybody has answered; until then it is
    // Calling, with no participants.
    QCOMPARE(lastRecord(session).state, int(Calling));
    QCOMPARE(lastRecord(session).participants, QStringList());
    // The parties are called one after the other: Carol once Bob has answered or not.
    QTRY_COMPARE_WITH_TIMEOUT(m_Bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(m_Carol->callState(), SipPeer::CallState::Idle);
    if (!answered) {
        // Neither comes: each is told, then the conference ends.
        QVERIFY(m_Bob->decline(603));
        QTRY_COMPARE_WITH_TIMEOUT(m_Carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
        // One refusal is not the end: the conference waits for Carol's answer as well.
        QCOMPARE(m_Ended->size(), 0);
        QVERIFY(m_Carol->decline(486));
        QTRY_COMPARE_WITH_TIMEOUT(joinFailed.size(), 2, Timeout);
        // The failures arrive in the order of the calls: Bob's 603 first, then Carol's 486.
        QCOMPARE(joinFailed.at(0).at(1).toInt(), 603);
        QCOMPARE(joinFailed.at(1).at(1).toInt(), 486);
        QCOMPARE(joinFailed.at(1).at(2).toString(), Carol);
        QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
        QCOMPARE(m_Ended->first().first().toInt(), session);
        // Nobody answered, so the record never reached Connected; the end is told by the ended
        // signal, and the last record keeps its state.
        QCOMPARE(lastRecord(session).state, int(Calling));
        return;
    }
    QVERIFY(m_Bob->answer());
    // One answer is enough to connect the conference; the participants then grow from Bob to Bob
    // and Carol.
    QVERIFY(waitForState(session, Connected));
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).participants, QStringList {Bob}, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QVERIFY(m_Carol->answer());
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).participants, QStringList({Bob, Carol}), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_Carol->callState(), SipPeer::CallState::StreamsRunning, Timeout);
    QVERIFY(recordMore({{Carol, 0.1}}, 0));
    const QHash<QString, double> joined = recordedNow({Bob, Carol});
    QVERIFY(recordMore(joined, ConferenceSeconds));
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Carol->callStates().contains(SipPeer::CallState::Released), Timeout);
    // One end for the whole conference: its parties were called from within it and have no
    // sessions of their own to end, unlike calls that were merged.
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QCOMPARE(joinFailed.size(), 0);
    QVERIFY(heardEachOther({{Bob, BobsTone}, {Carol, CarolsTone}}, joined));
}

// Goes from no call, through a plain call, to a conference with Carol still ringing. The order
// matters, since each request is refused because of the state reached by then.
void TestSipConferenceParties::whatAConferenceRefuses()
{
    int error = -1;
    // A conference of nobody is none.
    QVERIFY(m_Alice->ask(
        Request::StartConference, {{QStringLiteral("addresses"), QStringList {QString()}}}, nullptr, &error));
    // Refused although the list has one entry: a null address does not count as a party.
    QCOMPARE(error, int(RequestError::Refused));
    const int session = connectedCall();
    QVERIFY(session > 0);
    // A contact of the program's names nobody the registrar knows; a call with itself is no merge.
    QCOMPARE(ask(Request::AddParticipants, {{QStringLiteral("contactIds"), QVariantList {3}}}, session),
        int(RequestError::Refused));
    QCOMPARE(ask(Request::MergeCalls, {{QStringLiteral("withSession"), session}}, session), int(RequestError::Refused));
    // No call has the number session + 100. NotFound tells an unknown session from a known one
    // that cannot be merged, which is Refused.
    QCOMPARE(ask(Request::MergeCalls, {{QStringLiteral("withSession"), session + 100}}, session),
        int(RequestError::NotFound));
    // None of the refused requests may have changed the call; otherwise the wait for
    // AudioConference below would prove nothing about AddParticipants.
    QCOMPARE(lastRecord(session).type, int(CallRecord::AudioCall));
    // Tones and transfers are a call's, not a conference's.
    QVERIFY(carolSignsIn());
    QCOMPARE(ask(Request::AddParticipants, {{QStringLiteral("uri"), Carol}}, session), 0);
    // The requests below are refused because this is a conference, so they must not be sent while
    // it still counts as a plain call.
    QTRY_COMPARE_WITH_TIMEOUT(lastRecord(session).type, AudioConference, Timeout);
    // One conference at a time.
    QVERIFY(
        m_Alice->ask(Request::StartConference, {{QStringLiteral("addresses"), QStringList {Dave}}}, nullptr, &error));
    QCOMPARE(error, int(RequestError::Refused));
    QCOMPARE(
        ask(Request::SendDtmf, {{QStringLiteral("digits"), QStringLiteral("1")}}, session), int(RequestError::Refused));
    QCOMPARE(ask(Request::TransferCall, {{QStringLiteral("address"), Carol}}, session), int(RequestError::Refused));
    // Ending it while Carol is still called: Bob is hung up on, Carol called no more.
    QTRY_COMPARE_WITH_TIMEOUT(m_Carol->callState(), SipPeer::CallState::IncomingReceived, Timeout);
    QCOMPARE(ask(Request::EndCall, {}, session), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_Ended->size(), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Bob->callStates().contains(SipPeer::CallState::Released), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_Carol->callStates().contains(SipPeer::CallState::Released), Timeout);
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSipConferenceParties)
#include "tst_sip_conference_parties.moc"
