// The participants pane alone, without a window: the conference errors' texts, the contact search
// before a call and during one (over a signed-in session of the simulated service), an added
// participant's request, the contacts dropped on a call invited (only known ones, never the user), and
// a room's people as the service reports them.
#include "libqml/components/communications/participants_pane.h"
#include "support/comms_window_rig.h"
#include "support/marking_translator.h"
#include "support/model_tester.h"
#include "vorn/backend/occupant_record.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/sim/rooms_domain.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using QML::Communications::PaneContext;
using QML::Communications::ParticipantsPane;

// Each test builds its own pane from a PaneContext, drives it through its public calls, watches
// its signals with a QSignalSpy and reads the results back through getters or Qt properties. Some
// tests pass null for the session and the services. The others sign in a CommsWindowRig first and
// build the pane on a live session, so results there arrive through the event loop and are waited
// for. A slot ending in _data fills the table that Qt Test feeds, row by row, to the slot of the
// same name. The tests share only m_Window, and none relies on another having run.
class TestParticipantsPane : public QObject
{
    Q_OBJECT

private slots:
    void meetMeErrorNamesTheFailure_data();
    void meetMeErrorNamesTheFailure();
    void meetMeErrorIsClearedByTheScene();
    void meetMeErrorFollowsALanguageChange();
    void searchBeforeACallHasNoModel();
    void addingAParticipantAsksTheWindow();
    void contactSearchDuringACallFollowsTheText();
    void droppedContactsAreInvited_data();
    void droppedContactsAreInvited();
    void roomsPeopleFollowTheService();

private:
    // Never shown; it gives each PaneContext a real widget. As a member it outlives the panes,
    // which live on the stack of each test.
    QWidget m_Window;
};

void TestParticipantsPane::meetMeErrorNamesTheFailure_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("dismiss") << 0 << QStringLiteral("Dismiss participant failed");
    QTest::newRow("lock") << 1 << QStringLiteral("Lock conference failed");
    QTest::newRow("unlock") << 2 << QStringLiteral("Unlock conference failed");
    QTest::newRow("mute") << 3 << QStringLiteral("Mute participant failed");
    QTest::newRow("unmute") << 4 << QStringLiteral("Unmute participant failed");
    // The codes just past both ends of the known range, 0 to 4, must give an empty text instead of
    // a wrong one.
    QTest::newRow("unknown") << 5 << QString();
    QTest::newRow("negative") << -1 << QString();
}

// One signal is expected in every row, also where the text stays empty: for code 5 it is empty
// before and after. The pane therefore signals that an error came in, not that the text differs.
void TestParticipantsPane::meetMeErrorNamesTheFailure()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // The null pointers take the places of the call's session, the signed-in session and the
    // factory. Showing an error must need none of them.
    ParticipantsPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &ParticipantsPane::meetMeErrorChanged);
    QCOMPARE(pane.meetMeError(), QString());

    pane.onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType(code));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pane.meetMeError(), text);
    // A scene reads the property by name through the meta-object, so the getter alone would not
    // show that the property is still there.
    QCOMPARE(pane.property("meetMeError").toString(), text);
}

void TestParticipantsPane::meetMeErrorIsClearedByTheScene()
{
    ParticipantsPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    pane.onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType(1));
    QVERIFY(!pane.meetMeError().isEmpty());
    // Created after the error came in, so the count below covers only the write.
    QSignalSpy changed(&pane, &ParticipantsPane::meetMeErrorChanged);
    // The scene writes any text to dismiss the bar.
    QVERIFY(pane.setProperty("meetMeError", QStringLiteral("whatever")));
    QCOMPARE(changed.count(), 1);
    // The written text is not stored. Any write only clears the error, so "whatever" must not show
    // up here.
    QCOMPARE(pane.meetMeError(), QString());
}

void TestParticipantsPane::meetMeErrorFollowsALanguageChange()
{
    ParticipantsPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &ParticipantsPane::meetMeErrorChanged);
    // Nothing shown: nothing to tell again.
    pane.retranslate();
    QCOMPARE(changed.count(), 0);

    pane.onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType(1));
    const QString english = pane.meetMeError();
    QCOMPARE(english, QStringLiteral("Lock conference failed"));
    // The translator marks texts of this one context with angle brackets, so the context must be
    // the one the pane translates its error texts in.
    MarkingTranslator marking("QML::Communications::ParticipantsPane");
    QCoreApplication::installTranslator(&marking);
    pane.retranslate();
    // One signal came from the error and one from retranslate(), which signals only while a text
    // is showing.
    QCOMPARE(changed.count(), 2);
    // The text turns from "Lock conference failed" into "<Lock conference failed>" without a new
    // error, so the pane has to remember the failure and not its finished wording.
    QCOMPARE(pane.meetMeError(), QLatin1Char('<') + english + QLatin1Char('>'));
    QCoreApplication::removeTranslator(&marking);
    // No retranslate() comes before this read: the getter looks the text up anew each time, and
    // the signal only tells the scene to read again.
    QCOMPARE(pane.meetMeError(), english);
}

void TestParticipantsPane::searchBeforeACallHasNoModel()
{
    ParticipantsPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &ParticipantsPane::contactModelChanged);
    QVERIFY(!pane.contactModel());
    // A search text may arrive before there is a filter to apply it to; it must neither crash nor
    // create a model.
    pane.searchTextChanged(QStringLiteral("Ada"));
    QVERIFY(!pane.contactModel());
    // Without contacts the filter stays away, but the scene hears that it was asked for.
    pane.createContactFilter();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!pane.contactModel());
    // No participants yet: the list is empty and has no selection handler.
    QVERIFY(pane.participants());
    QCOMPARE(pane.participants()->rowCount(), 0);
    QVERIFY(!pane.selectionHandler());
    // The result says whether the list changed. None was set and null sets none, so it is false.
    QVERIFY(!pane.setParticipants(nullptr));
}

void TestParticipantsPane::addingAParticipantAsksTheWindow()
{
    ParticipantsPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy adding(&pane, &ParticipantsPane::addParticipant);
    pane.addParticipantClicked(QStringLiteral("+49 30 9"), 7);
    QCOMPARE(adding.count(), 1);
    // The first argument is the session from the pane's context, null here. The request must go
    // out all the same, with number and id unchanged.
    QCOMPARE(adding.at(0).at(0).value<Vorn::Controllers::CommunicationSession*>(), nullptr);
    QCOMPARE(adding.at(0).at(1).toString(), QStringLiteral("+49 30 9"));
    QCOMPARE(adding.at(0).at(2).toInt(), 7);
}

void TestParticipantsPane::contactSearchDuringACallFollowsTheText()
{
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': "
                                                         "{'work': '+49 30 1'}}, {'id': 2, 'name': 'Bob Builder', "
                                                         "'numbers': {'work': '+49 30 2'}}]")));
    // Calls Ada's number, so the pane below has a session to work with while both contacts stay
    // searchable.
    Vorn::Controllers::CommunicationSession* session = rig.place(QStringLiteral("+49 30 1"));
    QVERIFY(session);
    ParticipantsPane pane(PaneContext {session, rig.sim.session.get(), rig.factory.get(), &m_Window}, nullptr);
    QSignalSpy changed(&pane, &ParticipantsPane::contactModelChanged);
    pane.createContactFilter();
    QCOMPARE(changed.count(), 1);
    // The pointer is kept through the search below: a new text narrows the rows of this same model
    // and does not replace it.
    QAbstractItemModel* contacts = pane.contactModel();
    QVERIFY(contacts);
    QCOMPARE(pane.property("contactModel").value<QAbstractItemModel*>(), contacts);
    // The rows may arrive only once the event loop has run, so the full count is taken after both
    // contacts are in.
    QTRY_VERIFY(contacts->rowCount() >= 2);
    const int all = contacts->rowCount();
    pane.searchTextChanged(QStringLiteral("Bob"));
    QTRY_VERIFY(contacts->rowCount() < all);
    // The wait above ends on any smaller count, even zero. Only this line proves that "Bob" keeps
    // Bob Builder and drops Ada Lovelace.
    QCOMPARE(contacts->rowCount(), 1);

    // The one the user picks goes to the window with the call's session.
    QSignalSpy adding(&pane, &ParticipantsPane::addParticipant);
    pane.addParticipantClicked(QStringLiteral("+49 30 2"), 2);
    QCOMPARE(adding.count(), 1);
    QCOMPARE(adding.at(0).at(0).value<Vorn::Controllers::CommunicationSession*>(), session);
    QCOMPARE(adding.at(0).at(1).toString(), QStringLiteral("+49 30 2"));
    QCOMPARE(adding.at(0).at(2).toInt(), 2);
}

void TestParticipantsPane::droppedContactsAreInvited_data()
{
    QTest::addColumn<QByteArray>("data");
    // The contacts asked for, empty for no request.
    QTest::addColumn<QVariantList>("parties");

    // The dropped data is a comma-separated list of contact ids.
    QTest::newRow("two contacts") << QByteArray("2,3") << QVariantList {2, 3};
    // The account has the contacts 1, 2 and 3, so of these four ids only 2 is left. A bad id is
    // skipped and does not spoil the rest of the drop.
    QTest::newRow("unknown and own ids left out") << QByteArray("0,99,2,-3") << QVariantList {2};
    QTest::newRow("nothing known") << QByteArray("42,43") << QVariantList();
    QTest::newRow("markup") << QByteArray("<img src=x onerror=alert(1)>") << QVariantList();
    // Qt's own number parsing would accept both parts, as 2 and 3, and both are contacts. The pane
    // must be stricter and take plain digits only.
    QTest::newRow("blanks and signs") << QByteArray(" 2,+3") << QVariantList();
}

void TestParticipantsPane::droppedContactsAreInvited()
{
    using Vorn::Backend::Request;
    QFETCH(QByteArray, data);
    QFETCH(QVariantList, parties);
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(SimFixtures::json(
        "'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}}, {'id': 2, 'name': 'Bob "
        "Builder', 'numbers': {'work': '+49 30 2'}}, {'id': 3, 'name': 'Cleo', 'im': 'cleo@example.net'}]")));
    Vorn::Controllers::CommunicationSession* session = rig.connectedCall();
    QVERIFY(session);
    // Requests from signing in and calling must be finished first; a late one could otherwise be
    // logged after the clearing below.
    QTRY_COMPARE(rig.sim.session->getRequestChannel()->pendingCount(), 0);
    rig.sim.service->clearRequests();
    ParticipantsPane pane(rig.paneContext(session, &m_Window), nullptr);
    QMimeData mime;
    mime.setData(QStringLiteral("application/zarn.contact"), data);

    // The result tells whether anyone was invited, so it must be false when no id survives the
    // checks.
    QCOMPARE(pane.inviteDroppedContacts(&mime), !parties.isEmpty());
    if (parties.isEmpty()) {
        // A request that must not come cannot be waited for. Running the event loop for 50 ms
        // gives a wrongly sent one time to reach the service.
        QTest::qWait(50);
        QVERIFY(rig.sim.service->requests(Request::AddParticipants).isEmpty());
        return;
    }
    // All contacts of one drop travel in a single request: "2,3" gives one request with both ids,
    // not two.
    QTRY_COMPARE(rig.sim.service->requests(Request::AddParticipants).size(), 1);
    const QVariantMap payload = rig.sim.service->requests(Request::AddParticipants).first().payload;
    // Lists compare in order, so the ids must also keep the order of the drop.
    QCOMPARE(payload.value(QStringLiteral("contactIds")).toList(), parties);
}

void TestParticipantsPane::roomsPeopleFollowTheService()
{
    using Vorn::Backend::OccupantRecord;
    const QString team = QStringLiteral("team@rooms.example.net");
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(
                   SimFixtures::json("'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team Room', 'owner': true,"
                                     " 'occupants': [{'address': 'ada@example.net', 'name': 'Ada', 'moderator': true},"
                                     "               {'address': 'bo@example.net', 'name': 'Bo'}]}]")),
        {{361, QStringLiteral("true")}});
    rig.sim.session->getXmppChatController()->joinRoom(team);
    Vorn::Controllers::CommunicationSession* session = nullptr;
    // Joining opens the session and fills its list step by step, so the session, its list and its
    // rows are each checked on every poll. Ada and Bo come from the fixture, and the user who
    // joined makes the third row.
    QVERIFY(QTest::qWaitFor([&] {
        const QList<Vorn::Controllers::CommunicationSession*> sessions = rig.controller()->commsList();
        session = sessions.isEmpty() ? nullptr : sessions.last();
        return session && session->getParticipants() && session->getParticipants()->rowCount() >= 3;
    }));
    ParticipantsPane pane(rig.paneContext(session, &m_Window), nullptr);
    QSignalSpy changed(&pane, &ParticipantsPane::participantsChanged);
    // True means the list was taken over as a new one, which goes with exactly one signal.
    QVERIFY(pane.setParticipants(session->getParticipants()));
    QCOMPARE(changed.count(), 1);
    // The same list again changes nothing.
    QVERIFY(!pane.setParticipants(session->getParticipants()));
    QAbstractItemModel* people = pane.participants();
    // Set up before anyone joins or leaves, so that the row changes below happen under watch.
    watchModels({people});
    // Setting a list brings the selection handler that a pane without participants lacks.
    QVERIFY(pane.selectionHandler());
    // Reads the rows afresh on each call, so it shows the list as it stands after each change.
    const auto names = [people] {
        QStringList shown;
        for (int row = 0; row < people->rowCount(); ++row)
            shown << people->index(row, 0).data(Qt::DisplayRole).toString();
        return shown;
    };
    QCOMPARE(people->rowCount(), 3);

    QVERIFY(rig.sim.service->rooms().occupantJoins(
        team, {QStringLiteral("cy@example.net"), QStringLiteral("Cy"), OccupantRecord::Member}));
    // The pane was not given a new list: the model it already holds must grow from 3 to 4 rows by
    // itself, and shrink again below.
    QTRY_COMPARE(people->rowCount(), 4);
    QVERIFY2(names().join(QLatin1Char(',')).contains(QLatin1String("Cy")), qPrintable(names().join(',')));
    QVERIFY(rig.sim.service->rooms().occupantLeaves(team, QStringLiteral("bo@example.net")));
    QTRY_COMPARE(people->rowCount(), 3);
    // The count alone would also fit if the wrong person had been removed.
    QVERIFY(!names().contains(QStringLiteral("Bo")));
}

// Creates the application before the test object, which its QWidget member needs.
QTEST_MAIN(TestParticipantsPane)
#include "tst_participants_pane.moc"
