// The chat page's model on a signed-in session's chat, the service playing the other side: what
// the user sends and receives, a delivery that fails after it was shown, typing, the history
// periods, and a file offered, accepted, received and shown in its folder; a transfer's signals
// taken by the model's own slots.
#include "Models/Chat/message_model.h"
#include "support/desktop_url_capture.h"
#include "support/sim_session.h"
#include "support/temp_xdg_dirs.h"
#include "support/test_main.h"
#include "vorn/controllers/chat_endpoint.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/databases/comms.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/models/ft_model.h"
#include "vorn/models/smileys.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/rooms_domain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Models::Chat::MessageModel;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::Controllers::XmppChat;
using Vorn::Data::Message::Data;
using Vorn::Models::ChatModel;
using Vorn::Sim::ChatDomain;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString Ada = QStringLiteral("ada@example.net");

// Ada's contact id 1 is the key that participantNameChanged is later given, and her 'im' address
// is the one the chat is opened with. The delays are a few milliseconds, so the waits below
// outlast them easily.
const QByteArray Members = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}], "
                                             "'chat': {'deliverAfterMs': 10, 'timeoutMs': 30, 'stepMs': 10}");

// Takes one argument of each recorded emission, in the order emitted. Column 0 of entryAdded is
// the entry's HTML; in stateChanged column 0 is the transfer's token and column 1 the new HTML.
// The column must exist in the spied signal, since at() does not check the range for the caller.
QStringList texts(const QSignalSpy& spy, int column = 0)
{
    QStringList list;
    for (const QList<QVariant>& arguments : spy)
        list << arguments.at(column).toString();
    return list;
}

} // namespace

// Each test builds its chat with openChat, usually calls loadPage so that entries start to flow,
// and then drives the far side through domain(). What the page would be told is read from spies on
// the model's signals, and what a page loaded anew would hold from htmlContent(). The room test
// sets up its own smaller model instead of calling openChat.
class TestMessageModelSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sentAndReceived();
    void emoticonsBetweenLinks();
    void deliveryFailureAfterDisplay();
    void typingNotice();
    void participantsReachThePage();
    void roomLeaversAsTheServiceSaysWhy();
    void reloadWithMessagesArriving();
    // QtTest pairs a function with the one of the same name ending in _data and runs it once per
    // row, with init and cleanup around each row.
    void historyPeriods_data();
    void historyPeriods();
    void fileOfferedAcceptedAndShown();
    void outgoingFileTooLargeStopsAtOnce();
    void incomingFileStoppedAsTooLargeSaysSo();
    void strangersTextCannotReorderThePage();
    void receivedProgramIsNotOpened_data();
    void receivedProgramIsNotOpened();
    void transferSignalsReachTheModelsSlots_data();
    void transferSignalsReachTheModelsSlots();

private:
    // configuration: values on top of the simulated session's own.
    void openChat(const QByteArray& members = Members, const QMap<int, QString>& configuration = {});
    // Usable once the simulated service has been loaded, as openChat does. It can be const and
    // still return a mutable reference, because the constness of m_Sim does not reach through the
    // service pointer.
    ChatDomain& domain() const { return m_Sim.service->chat(); }
    void loadPage();

    std::unique_ptr<TempXdgDirs> m_Dirs;
    SimSession m_Sim;
    // The session's controllers get this as a raw pointer, so it has to outlive the session.
    std::unique_ptr<Vorn::Databases::Comms> m_Database;
    // Owned by the session's side, as is the chat below; a QPointer turns null when its object is
    // deleted, so nothing dangling is left after m_Sim is reset.
    QPointer<CommunicationSession> m_Session;
    QPointer<XmppChat> m_Chat;
    std::unique_ptr<MessageModel> m_Model;
};

// Runs before each test function and each data row, so no database or downloaded file carries over
// from one to the next.
void TestMessageModelSession::init()
{
    m_Dirs = std::make_unique<TempXdgDirs>();
}

// Runs after a failed test too. The order matters: the model refers to objects of the session, the
// session refers to the database, and the database file lies in the temporary directories. Leaving
// this to the destructors would not do, since members go in reverse order of declaration and the
// database would go before the session.
void TestMessageModelSession::cleanup()
{
    m_Model.reset();
    m_Sim.reset();
    m_Database.reset();
    m_Dirs.reset();
}

// Takes the steps in the order they depend on each other: the service's data, the configuration,
// the sign-in, the database, the chat with Ada, and last the model wired to all of them. On return
// the page still counts as not loaded; a test that expects entries calls loadPage next.
void TestMessageModelSession::openChat(const QByteArray& members, const QMap<int, QString>& configuration)
{
    m_Sim.load(SimFixtures::oneAccount(members));
    // With an empty map the simulated session keeps its own configuration.
    if (!configuration.isEmpty()) {
        QMap<int, QString> values = configuration;
        // Inserted after the copy, so this entry is "true" whatever the caller passed for the same
        // key.
        values.insert(361, QStringLiteral("true"));
        m_Sim.config = SimFixtures::config(QStringLiteral("A"), values);
    }
    m_Sim.signIn(User, QStringLiteral("p"));
    m_Database = std::make_unique<Vorn::Databases::Comms>();
    QVERIFY(m_Database->Initialize(m_Dirs->path(QStringLiteral("comms.db"))));
    // Chat and file transfers share the one database. historyPeriods depends on it: it writes old
    // messages straight into m_Database and expects the model to show them.
    m_Sim.session->getChatEndpoint()->setCommsDb(m_Database.get());
    m_Sim.session->getFtController()->setCommsDb(m_Database.get());

    auto* controller = m_Sim.session->getCommsSessionController();
    // The spy has to exist before the request goes out. wait() below looks only for an emission
    // that comes after it is called, so the session has to be announced from the event loop and
    // not from within send().
    QSignalSpy ready(controller, &Vorn::Controllers::CommsSessionController::sessionReady);
    controller->getRequestChannel()->send(
        Request::StartChat, {{QStringLiteral("addresses"), QStringList {Ada}}}, controller, nullptr, nullptr);
    QVERIFY(ready.wait());
    m_Session = ready.last().first().value<CommunicationSession*>();
    // The cast gives null for any other kind of chat, which the check then stops on before the
    // chat is used.
    m_Chat = qobject_cast<XmppChat*>(m_Session->getChatInterface());
    QVERIFY(m_Chat);

    // As the chat helper sets a page model up.
    m_Model = std::make_unique<MessageModel>(m_Sim.session->contactsManager(), true);
    m_Model->setConfig(m_Sim.session->getConfig());
    // The participants fill in after the session is announced. Waiting for one besides the user
    // means that the model is handed a list that already has Ada in it.
    QTRY_VERIFY(m_Session->getParticipants() && !m_Session->getParticipants()->getParticipantsExcludeSelf().isEmpty());
    m_Model->setParticipants(m_Session->getParticipants());
    m_Model->setSourceModel(m_Chat->getChatModel());
    // The angle brackets are there to be escaped: sentAndReceived looks for "Xavier &lt;X&gt;" in
    // the sender's row.
    m_Model->setOwnDisplayName(QStringLiteral("Xavier <X>"));
    m_Model->setChat(m_Chat);
    // Tests that ask for the transfers of the same address later work on the transfers this model
    // shows.
    m_Model->setFtModel(m_Sim.session->getFtController()->getCreateFTModel(Ada));
    // A connection by name is resolved only at run time, and a wrong signature merely makes
    // connect() return a false connection. The check turns that into a failure.
    QVERIFY(connect(m_Chat, SIGNAL(typersChanged(QStringList)), m_Model.get(), SLOT(typersChanged(QStringList))));
}

// Plays the part of the web view that reports its page as loaded. The model takes the report only
// for its current generation, so the number is read at the moment of the call. Entries held back
// until then are released by it.
void TestMessageModelSession::loadPage()
{
    m_Model->pageLoadFinished(m_Model->pageGeneration());
    QTRY_VERIFY(m_Model->isPageLoaded());
}

// Follows one own message and three of Ada's through the model, checking the rows put around each,
// the escaping and the links, and which of them count as incoming.
void TestMessageModelSession::sentAndReceived()
{
    openChat();
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy incoming(m_Model.get(), SIGNAL(incomingMessage()));
    QSignalSpy received(m_Model.get(), SIGNAL(lastMessageReceivedChanged()));

    m_Chat->sendMessage(QStringLiteral("<b>hi</b> & see www.example.com"));
    QTRY_COMPARE(added.count(), 1);
    const QString mine = added.last().at(0).toString();
    // The first message of a day brings the date row along, ahead of the sender's row and the
    // content.
    QVERIFY2(mine.startsWith(QStringLiteral("<div class='date'>")), qPrintable(mine));
    QVERIFY(mine.contains(QStringLiteral(
        "<span class='local_sender'><bdi><span class='sender xexamplenet'>Xavier &lt;X&gt;</span></bdi> ")));
    QVERIFY(mine.contains(QStringLiteral(
        "&lt;b&gt;hi&lt;/b&gt; &amp; see <a href=\"http://www.example.com\">www.example.com</a></div>")));
    // The id is how the page finds the entry again when messageChanged names its token.
    QVERIFY(mine.contains(QStringLiteral("<div class='local_content' id='message-m")));
    QCOMPARE(incoming.count(), 0);

    domain().receiveMessage(User, Ada, QStringLiteral("mail ada@example.net"), QStringLiteral("Ada"));
    QTRY_COMPARE(added.count(), 2);
    const QString theirs = added.last().at(0).toString();
    // Same day: no second date row; another sender: a sender row.
    QVERIFY(!theirs.contains(QStringLiteral("class='date'")));
    QVERIFY2(theirs.startsWith(QStringLiteral("<div class ='remote_sender_bg'><span class='remote_sender'><bdi><span "
                                              "class='sender adaexamplenet'>Ada</span></bdi> ")),
        qPrintable(theirs));
    QVERIFY(theirs.contains(QStringLiteral("mail <a href=\"mailto:ada@example.net\">ada@example.net</a></div>")));
    QCOMPARE(incoming.count(), 1);
    // Exactly one, so the user's own message did not touch the time of the last one received.
    QCOMPARE(received.count(), 1);
    QVERIFY(m_Model->lastMessageReceived().isValid());

    // A second message of the same sender opens no run.
    domain().receiveMessage(User, Ada, QStringLiteral("again"), QStringLiteral("Ada"));
    QTRY_COMPARE(added.count(), 3);
    // The entry starts at its content, with neither a date nor a sender's row before it.
    QVERIFY(added.last().at(0).toString().startsWith(QStringLiteral("<div class='remote_content'")));

    // A share invitation is never shown.
    domain().receiveMessage(User, Ada, QStringLiteral("join [zarn-share:42]"), QStringLiteral("Ada"));
    // The invitation does arrive, as the fourth message of the chat model. Waiting for that shows
    // that the count of three entries below is a matter of filtering and not of a message still on
    // its way.
    QTRY_COMPARE(m_Chat->getChatModel()->getMessages().size(), 4);
    QCOMPARE(added.count(), 3);
    // Called by name through the meta-object. Within one thread the call is direct, so the HTML is
    // already rebuilt on the next line.
    QMetaObject::invokeMethod(m_Model.get(), "modelReset");
    QVERIFY(!m_Model->htmlContent().contains(QLatin1String("zarn-share")));
    // Each shown message has one class ending in "_content'": one local_content and two
    // remote_content make three, and the invitation adds none.
    QCOMPARE(m_Model->htmlContent().count(QLatin1String("_content'")), 3);
}

// Emoticons have to be found next to escaped markup and left alone inside a link.
void TestMessageModelSession::emoticonsBetweenLinks()
{
    openChat();
    // openChat sets no smileys, so the other tests see emoticons as plain text.
    m_Model->setSmileys(Vorn::Models::SmileysPtr(new Vorn::Models::Smileys));
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    // Holds three candidates: ":)" right between two escaped tags, ":P" inside the link's address,
    // and ":'(" with an apostrophe in it.
    domain().receiveMessage(User, Ada, QStringLiteral("<b>:)</b> http://example.com/a:Pb :'("), QStringLiteral("Ada"));
    QTRY_COMPARE(added.count(), 1);
    const QString html = added.first().at(0).toString();
    QVERIFY2(html.contains(QLatin1String("&lt;b&gt;<img class='smiley' src='qrc:/smileys/")), qPrintable(html));
    QVERIFY(html.contains(QLatin1String("<a href=\"http://example.com/a:Pb\">http://example.com/a:Pb</a>")));
    // Two images, for ":)" and ":'(". A third would mean that the ":P" of "a:Pb" had been replaced
    // and the link broken.
    QCOMPARE(html.count(QLatin1String("<img class='smiley'")), 2);
}

// The failure must reach an entry that is already on the page, and must still be there when the
// page is built again.
void TestMessageModelSession::deliveryFailureAfterDisplay()
{
    openChat();
    loadPage();
    // Set before sending, as it decides what becomes of the next message to Ada.
    domain().setDelivery(User, Ada, ChatDomain::TimeOut);
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy changed(m_Model.get(), SIGNAL(messageChanged(QVariant, QVariant)));
    m_Chat->sendMessage(QStringLiteral("are you there?"));
    QTRY_COMPARE(added.count(), 1);
    QVERIFY(!added.first().at(0).toString().contains(QLatin1String("timed out")));

    // The failure comes after the message is on the page: its entry is replaced.
    QTRY_COMPARE(changed.count(), 1);
    // The token in the signal has to match the id in the entry added earlier; otherwise the page
    // would have nothing to replace.
    const QString token = changed.first().at(0).toString();
    QVERIFY(added.first().at(0).toString().contains(QStringLiteral("id='message-%1'").arg(token)));
    // The replacement is the content alone, without date or sender's row, since those stay on the
    // page around it. The comparison is exact, so such a row would fail it.
    QCOMPARE(changed.first().at(1).toString(),
        QStringLiteral("<div class='local_content' id='message-%1'>are you there?</div>\nRequest timed out, message "
                       "wasn't sent.")
            .arg(token));
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(50);
    // One failure makes one replacement. The wait is longer than the 30 ms timeout set in Members.
    QCOMPARE(changed.count(), 1);
    // A rebuilt page shows it too.
    QMetaObject::invokeMethod(m_Model.get(), "modelReset");
    QVERIFY(m_Model->htmlContent().contains(QLatin1String("</div>\nRequest timed out, message wasn't sent.")));
}

// The page is not loaded here, because the typing line is a property of the model and not an entry
// that waits for the page.
void TestMessageModelSession::typingNotice()
{
    openChat();
    QSignalSpy changed(m_Model.get(), SIGNAL(typingNotificationChanged()));
    QVERIFY(domain().setTypers(User, m_Chat->getSessionId(), {Ada}));
    // The line is plain text, so the name is enclosed in the Unicode characters U+2068 (first
    // strong isolate) and U+2069 (pop directional isolate), which do for it what <bdi> does in the
    // HTML entries.
    QTRY_COMPARE(
        m_Model->typingNotification(), QChar(0x2068) + QStringLiteral("Ada") + QChar(0x2069) + " is typing...");
    QVERIFY(domain().setTypers(User, m_Chat->getSessionId(), {}));
    QTRY_COMPARE(m_Model->typingNotification(), QString());
    // At least one change for the notice and one for its removal. More are allowed, as the model
    // may announce a change more than once.
    QVERIFY(changed.count() >= 2);
}

// The notices are raised by emitting the participants' signals directly, so that each text is tied
// to one known signal without the service taking part.
void TestMessageModelSession::participantsReachThePage()
{
    openChat();
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy names(m_Model.get(), SIGNAL(contactNameChanged(QVariant, QVariant)));
    Vorn::Models::CommsSessionParticipants* participants = m_Session->getParticipants();

    // The participants' notices, as the participants object announces them.
    emit participants->participantAdded({QStringLiteral("Bo <b>")}, false);
    emit participants->guestParticipantAccepted(QStringLiteral("Cy"));
    // No waiting is needed: the emissions reach the model's slots within the emit statements.
    QCOMPARE(added.count(), 2);
    QVERIFY(
        texts(added).at(0).startsWith(QLatin1String("<div class='system_msg'><bdi>Bo &lt;b&gt;</bdi> joined chat ")));
    QVERIFY(
        texts(added).at(1).startsWith(QLatin1String("<div class='system_msg'><bdi>Cy</bdi> has joined your room ")));

    // A contact renamed by its number renames the labels of its address.
    emit participants->participantNameChanged(QStringLiteral("1"), QStringLiteral("Ada Berg"));
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.first().at(0).toString(), QStringLiteral("adaexamplenet"));
    QCOMPARE(names.first().at(1).toString(), QStringLiteral("Ada Berg"));
    domain().receiveMessage(User, Ada, QStringLiteral("hello"), QStringLiteral("Ada"));
    QTRY_COMPARE(added.count(), 3);
    // The message itself carries the name "Ada", but the label shows "Ada Berg": the new name wins
    // for later messages too.
    QVERIFY(texts(added).at(2).contains(QLatin1String("<span class='sender adaexamplenet'>Ada Berg</span>")));
}

// Needs a room instead of a chat with one contact, so it builds its session here and gives the
// model nothing but contacts and participants, which is all that notices of joining and leaving
// take.
void TestMessageModelSession::roomLeaversAsTheServiceSaysWhy()
{
    const QString team = QStringLiteral("team@rooms.example.net");
    // The user has to own the room, as the test sends an occupant out on the user's behalf.
    m_Sim.load(SimFixtures::oneAccount(SimFixtures::json(
        "'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team', 'owner': true,"
        " 'occupants': [{'address': 'bo@example.net', 'name': 'Bo'}, {'address': 'cy@example.net', 'name': 'Cy'}]}]")));
    m_Sim.signIn(User, QStringLiteral("p"));
    auto* controller = m_Sim.session->getCommsSessionController();
    m_Sim.session->getXmppChatController()->joinRoom(team);
    // Three rows are the user and the two occupants. The model and the spy are made only after
    // this, so the first arrivals are not among the entries counted below.
    QTRY_VERIFY(!controller->commsList().isEmpty() && controller->commsList().last()->getParticipants()
        && controller->commsList().last()->getParticipants()->rowCount() >= 3);
    m_Session = controller->commsList().last();
    m_Model = std::make_unique<MessageModel>(m_Sim.session->contactsManager(), true);
    m_Model->setParticipants(m_Session->getParticipants());
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));

    // The owner sends Bo out; Cy goes of her own accord.
    m_Sim.session->getXmppChatController()->kickParticipant(team, QStringLiteral("bo@example.net"));
    QTRY_COMPARE(added.count(), 1);
    QVERIFY2(texts(added).at(0).startsWith(QLatin1String("<div class='system_msg'><bdi>Bo</bdi> has been dismissed ")),
        qPrintable(texts(added).at(0)));
    // The occupant leaves by the service's side alone, without a kick, and the notice has to word
    // it differently from the one before.
    QVERIFY(m_Sim.service->rooms().occupantLeaves(team, QStringLiteral("cy@example.net")));
    QTRY_COMPARE(added.count(), 2);
    QVERIFY2(texts(added).at(1).startsWith(QLatin1String("<div class='system_msg'><bdi>Cy</bdi> has left the room ")),
        qPrintable(texts(added).at(1)));

    // Back and gone again of his own accord: no longer dismissed.
    QVERIFY(m_Sim.service->rooms().occupantJoins(team, {QStringLiteral("bo@example.net"), QStringLiteral("Bo")}));
    // The third entry is the notice of the return; the one about leaving is therefore the fourth,
    // at index 3.
    QTRY_COMPARE(added.count(), 3);
    QVERIFY(m_Sim.service->rooms().occupantLeaves(team, QStringLiteral("bo@example.net")));
    QTRY_COMPARE(added.count(), 4);
    QVERIFY2(texts(added).at(3).startsWith(QLatin1String("<div class='system_msg'><bdi>Bo</bdi> has left the room ")),
        qPrintable(texts(added).at(3)));
}

// Covers the gap between a request for a new page and the report that it has loaded, when entries
// must neither go to the old page nor get lost.
void TestMessageModelSession::reloadWithMessagesArriving()
{
    openChat();
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy changed(m_Model.get(), SIGNAL(htmlChanged()));
    domain().receiveMessage(User, Ada, QStringLiteral("one"), QStringLiteral("Ada"));
    QTRY_COMPARE(added.count(), 1);

    // The user picks another history period: the page loads anew.
    m_Model->updateMessagesFrom(ChatModel::All);
    QCOMPARE(changed.count(), 1);
    // The first message is part of the new page's HTML. It must not come once more as an entry,
    // which the final count of three checks: one before the reload and two after it.
    QVERIFY(m_Model->htmlContent().contains(QLatin1String(">one</div>")));
    // Read after the reload began, so this is the number of the page now loading.
    const int generation = m_Model->pageGeneration();

    // Messages that arrive meanwhile wait for the new page, in order, and none is lost.
    domain().receiveMessage(User, Ada, QStringLiteral("two"), QStringLiteral("Ada"));
    domain().receiveMessage(User, Ada, QStringLiteral("three"), QStringLiteral("Ada"));
    // Both messages are in the chat model, yet the count of entries has not moved: they are being
    // held back.
    QTRY_COMPARE(m_Chat->getChatModel()->getMessages().size(), 3);
    QCOMPARE(added.count(), 1);
    // A report with an earlier number, as a page already replaced might still send. It must not
    // release the waiting entries.
    m_Model->pageLoadFinished(generation - 1);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(added.count(), 1);
    loadPage();
    // Compared without waiting, since the entries come out during the pageLoadFinished call
    // itself.
    QCOMPARE(added.count(), 3);
    QVERIFY(texts(added).at(1).contains(QLatin1String(">two</div>")));
    QVERIFY(texts(added).at(2).contains(QLatin1String(">three</div>")));
}

// The history holds messages 365, 20 and 3 days old besides today's. None is one day old, so
// "yesterday" shows the same as "current", while "last week" adds the one of 3 days and "last
// month" the one of 20.
void TestMessageModelSession::historyPeriods_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("current") << int(ChatModel::Current) << QStringList {"today"};
    QTest::newRow("yesterday") << int(ChatModel::Yesterday) << QStringList {"today"};
    QTest::newRow("last week") << int(ChatModel::LastWeek) << QStringList {"three days ago", "today"};
    QTest::newRow("last month") << int(ChatModel::LastMonth) << QStringList {"20 days ago", "three days ago", "today"};
    QTest::newRow("all") << int(ChatModel::All) << QStringList {"a year ago", "20 days ago", "three days ago", "today"};
}

// Checks the HTML of the whole page and not single entries, so loadPage is not needed.
void TestMessageModelSession::historyPeriods()
{
    QFETCH(int, age);
    QFETCH(QStringList, shown);
    openChat();
    const QDateTime now = QDateTime::currentDateTime();
    const QList<QPair<QString, int>> old {{"a year ago", 365}, {"20 days ago", 20}, {"three days ago", 3}};
    int n = 0;
    for (const auto& entry : old) {
        // The ids run from old1 to old3, so the three stay distinct in the database, and each is
        // dated back by its number of days.
        Data message(QStringLiteral("old%1").arg(++n), Data::Incoming, now.addDays(-entry.second), Ada, entry.first, 1);
        message.setSenderName(QStringLiteral("Ada"));
        QVERIFY(m_Database->writeChatMessage(Ada, message));
    }
    domain().receiveMessage(User, Ada, QStringLiteral("today"), QStringLiteral("Ada"));
    // Only today's message is in the chat model at this point. The older ones went straight into
    // the database and are brought in by the change of period.
    QTRY_COMPARE(m_Chat->getChatModel()->getMessages().size(), 1);

    QSignalSpy changed(m_Model.get(), SIGNAL(htmlChanged()));
    m_Model->updateMessagesFrom(age);
    QCOMPARE(changed.count(), 1);
    const QString html = m_Model->htmlContent();
    QStringList found;
    // Tries all four texts, so that a message shown by mistake fails the comparison as surely as
    // one that is missing. The ">" and "</div>" around the text tie it to the end of a content
    // element.
    for (const QString text : {"a year ago", "20 days ago", "three days ago", "today"}) {
        if (html.contains(QStringLiteral(">%1</div>").arg(text)))
            found << text;
    }
    QCOMPARE(found, shown);
    // One date row per calendar day shown.
    QCOMPARE(html.count(QLatin1String("<div class='date'>")), shown.size());
    // In time order.
    int previous = -1;
    // Starts below any valid index, so a text that is not found, with index -1, fails as well.
    for (const QString& text : shown) {
        const int at = html.indexOf(QStringLiteral(">%1</div>").arg(text));
        QVERIFY(at > previous);
        previous = at;
    }
}

// Names chosen by others may hold characters that reverse the text after them. Each place that
// shows such a name has to keep the effect within the name.
void TestMessageModelSession::strangersTextCannotReorderThePage()
{
    openChat();
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    // U+202E, the right-to-left override: text after it is displayed backwards, so "gnp.exe" would
    // look like "exe.png".
    const QChar override(0x202E);
    Vorn::Models::CommsSessionParticipants* participants = m_Session->getParticipants();
    emit participants->participantNameChanged(
        QStringLiteral("1"), QStringLiteral("Ada") + override + QStringLiteral("gnp.exe"));

    // The sender's name is set apart from the time after it.
    domain().receiveMessage(User, Ada, QStringLiteral("hello"), QStringLiteral("Ada"));
    QTRY_COMPARE(added.count(), 1);
    const QString row = added.last().at(0).toString();
    // The sender's name keeps the character, but the closing </bdi> ends its effect ahead of the
    // time that follows.
    QVERIFY2(row.contains(QStringLiteral("<bdi><span class='sender adaexamplenet'>Ada") + override
                 + QStringLiteral("gnp.exe</span></bdi> ")),
        qPrintable(row));

    // A file name loses its reordering characters and is set apart too; a size the offer does not
    // tell is unknown.
    const QString id = domain().offerFile(User, Ada, QStringLiteral("invoice") + override + QStringLiteral("gnp.exe"),
        -1, QByteArray(10, 'z'), QStringLiteral("Ada"));
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE(added.count(), 2);
    const QString entry = added.last().at(0).toString();
    QVERIFY2(entry.contains(QLatin1String("<bdi>invoicegnp.exe</bdi>")), qPrintable(entry));
    const int name = entry.indexOf(QLatin1String("<div class='filename'>"));
    QVERIFY(name >= 0);
    // Searched only from the file name on, because the sender's row before it rightly holds the
    // character in Ada's name.
    QVERIFY(!entry.mid(name).contains(override));
    QVERIFY(entry.contains(QLatin1String("File Size unknown")));

    // A notice and the typing line about the party isolate the name.
    emit participants->participantAdded({QStringLiteral("Eve") + override + QStringLiteral("nioj")}, false);
    QTRY_COMPARE(added.count(), 3);
    QVERIFY(added.last().at(0).toString().contains(
        QStringLiteral("<bdi>Eve") + override + QStringLiteral("nioj</bdi> joined chat ")));
    QVERIFY(domain().setTypers(User, m_Chat->getSessionId(), {Ada}));
    QTRY_VERIFY(!m_Model->typingNotification().isEmpty());
    const QString typing = m_Model->typingNotification();
    QVERIFY2(typing.startsWith(QChar(0x2068)) && typing.endsWith(QChar(0x2069) + QStringLiteral(" is typing...")),
        qPrintable(typing));
}

// Takes one transfer from offer to deleted file, as the page would drive it through the model's
// ...Clicked methods.
void TestMessageModelSession::fileOfferedAcceptedAndShown()
{
    openChat();
    loadPage();
    // Collects the file URLs that would go to the desktop, so nothing is opened during the test
    // and the order of requests can be compared.
    DesktopUrlCapture desktop({QStringLiteral("file")});
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy incoming(m_Model.get(), SIGNAL(incomingMessage()));
    QSignalSpy states(m_Model.get(), SIGNAL(stateChanged(QVariant, QVariant)));
    QSignalSpy progress(m_Model.get(), SIGNAL(progressChanged(QVariant, QVariant, QVariant)));
    Vorn::Models::FTModel* transfers = m_Sim.session->getFtController()->getCreateFTModel(Ada);
    // The window asks where to save; here the answer is a folder of the test's.
    const QString folder = m_Dirs->path(QStringLiteral("downloads"));
    QVERIFY(QDir().mkpath(folder));
    // Accepting on the page leads to this signal, and accept(folder) is what lets the transfer
    // start.
    connect(transfers, &Vorn::Models::FTModel::askSaveLocation, this,
        [folder](Vorn::Data::FTAdapter* ft) { ft->accept(folder); });

    // The name holds a step to the parent folder and markup. The markup must show up escaped in
    // the entry, and the file must still be saved inside the chosen folder.
    const QString id = domain().offerFile(User, Ada, QStringLiteral("../<img src=x onerror=alert(1)>.txt"), 300,
        QByteArray(300, 'z'), QStringLiteral("Ada"));
    QVERIFY(!id.isEmpty());
    QTRY_COMPARE(added.count(), 1);
    const QString entry = added.first().at(0).toString();
    QCOMPARE(incoming.count(), 1);
    // The page knows the transfer by a token of the model's, "t1" for the first one, and its
    // buttons pass that token back.
    QVERIFY2(entry.contains(QLatin1String("<div class='filetransfer' id='filetransfer-t1'>")), qPrintable(entry));
    QVERIFY(entry.contains(QLatin1String("&lt;img src=x onerror=alert(1)&gt;.txt")));
    QVERIFY(!entry.contains(QLatin1String("<img src=x")));
    QVERIFY(entry.contains(QLatin1String("window.qml.acceptClicked(\"t1\")")));
    QVERIFY(entry.contains(QLatin1String("File Size 300 B")));
    QVERIFY(m_Model->lastEventIsFileOffer());

    // An unknown token and the platform's own id do nothing.
    QSignalSpy accepted(m_Model.get(), SIGNAL(acceptFt(QVariant)));
    m_Model->acceptFtClicked(id);
    m_Model->acceptFtClicked(QStringLiteral("t9"));
    QCOMPARE(accepted.count(), 0);
    m_Model->acceptFtClicked(QStringLiteral("t1"));
    QCOMPARE(accepted.count(), 1);
    // The token is translated on the way out: the signal carries the id that offerFile returned.
    QCOMPARE(accepted.first().at(0).toString(), id);

    // The transfer passes through several states and their number is not fixed, so all the texts
    // are joined and searched for the last one.
    QTRY_VERIFY(texts(states, 1).join(QString()).contains(QLatin1String("File received, click to open")));
    // Each state change names this transfer; the filtered list is as long as the whole only if
    // none names another.
    QCOMPARE(texts(states).filter(QStringLiteral("t1")).size(), states.size());
    QVERIFY(!progress.isEmpty());
    // The offer counts as the last event only until it has been dealt with.
    QVERIFY(!m_Model->lastEventIsFileOffer());

    Vorn::Data::FTAdapter* ft = transfers->getFt(id);
    QVERIFY(ft);
    QVERIFY(QFileInfo(ft->getLocalPath()).isFile());
    // With the "../" of the offered name followed, the file would lie one level above this folder.
    QCOMPARE(QFileInfo(ft->getLocalPath()).absolutePath(), QFileInfo(folder).absoluteFilePath());

    // "Show in Folder" opens the folder, never the file; opening opens the file.
    m_Model->showFileInFolderClicked(QStringLiteral("t1"));
    QCOMPARE(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath())});
    m_Model->openFileClicked(QStringLiteral("t1"));
    QCOMPARE(desktop.opened.size(), 2);
    QCOMPARE(desktop.opened.last(), QUrl::fromLocalFile(ft->getLocalPath()));

    // The file goes: the links turn into a notice, and a rebuild shows the same.
    QVERIFY(QFile::remove(ft->getLocalPath()));
    // Opening a file that is gone gives one more state and no further URL, which is why both
    // counts are compared below.
    const int before = states.count();
    m_Model->openFileClicked(QStringLiteral("t1"));
    QCOMPARE(states.count(), before + 1);
    QVERIFY(states.last().at(1).toString().contains(QLatin1String("The file does not exist")));
    QCOMPARE(desktop.opened.size(), 2);
    QMetaObject::invokeMethod(m_Model.get(), "modelReset");
    QVERIFY(m_Model->htmlContent().contains(QLatin1String("The file does not exist")));
}

// Only the plain text may be opened. The launcher comes twice, with and without its extension, so
// that its contents have to be looked at and not its name alone.
void TestMessageModelSession::receivedProgramIsNotOpened_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("opened");
    // The literal is split after "\x7f" because a hex escape takes in as many hex digits as
    // follow, and the "E" would count as one.
    QByteArray elf("\x7f"
                   "ELF\x02\x01\x01",
        7);
    // The length is given explicitly since the literal has zero bytes in it, at the first of which
    // the text would otherwise end. The pieces add up to 7 + 9 + 4 + 44 = 64 bytes.
    elf.append(QByteArray(9, '\0')).append("\x02\x00\x3e\x00", 4).append(QByteArray(44, '\0'));
    const QByteArray launcher("[Desktop Entry]\nType=Application\nName=Notes\nExec=sh -c true\n");
    QTest::newRow("text") << QStringLiteral("notes.txt") << QByteArray("just words\n") << true;
    QTest::newRow("launcher") << QStringLiteral("notes.desktop") << launcher << false;
    QTest::newRow("launcher without its extension") << QStringLiteral("notes") << launcher << false;
    QTest::newRow("program") << QStringLiteral("tool") << elf << false;
    QTest::newRow("script") << QStringLiteral("run.sh") << QByteArray("#!/bin/sh\ntrue\n") << false;
    QTest::newRow("windows program") << QStringLiteral("setup.exe") << QByteArray("MZ just words") << false;
}

void TestMessageModelSession::receivedProgramIsNotOpened()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(bool, opened);
    openChat();
    loadPage();
    DesktopUrlCapture desktop({QStringLiteral("file")});
    Vorn::Models::FTModel* transfers = m_Sim.session->getFtController()->getCreateFTModel(Ada);
    QSignalSpy added(transfers, &Vorn::Models::FTModel::newFTAdded);
    const QString folder = m_Dirs->path(QStringLiteral("downloads"));
    QVERIFY(QDir().mkpath(folder));
    const QString id = domain().offerFile(User, Ada, name, contents.size(), contents);
    QVERIFY(added.wait());
    Vorn::Data::FTAdapter* ft = transfers->getFt(id);
    QVERIFY(ft);
    // Accepts on the transfer itself, without the page's button, as only the opening is under test
    // here.
    ft->accept(folder);
    QTRY_COMPARE(ft->getState(), Vorn::Data::FTAdapter::Received);

    m_Model->openFileClicked(QStringLiteral("t1"));
    // What would run is not handed to the desktop: its folder is shown instead.
    const QString shown = opened ? ft->getLocalPath() : QFileInfo(folder).absoluteFilePath();
    // Exactly one URL in either case, so a file held back is not also passed on along with its
    // folder.
    QCOMPARE(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(shown)});
}

// The transfer is shown first and then stopped, so the reason appears as a change of an entry the
// user has already seen.
void TestMessageModelSession::outgoingFileTooLargeStopsAtOnce()
{
    // Files of more than 1 KB may not be sent.
    openChat(Members, {{173, QStringLiteral("1")}});
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy states(m_Model.get(), SIGNAL(stateChanged(QVariant, QVariant)));
    const QString path = m_Dirs->path(QStringLiteral("big.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'b'));
    // Closing writes the buffered data out, so that the transfer finds the full 2048 bytes, twice
    // the limit.
    file.close();

    m_Sim.session->getFtController()->startFileTransfer(m_Chat, path);
    QTRY_COMPARE(added.count(), 1);
    const QString entry = added.first().at(0).toString();
    QVERIFY2(
        entry.contains(QLatin1String("Waiting... | <span class='ft_button' onclick='window.qml.cancelClicked(\"t1\")")),
        qPrintable(entry));
    QVERIFY(entry.contains(QLatin1String("<span class='local_sender'>")));
    // Stopped at once, the entry then tells why.
    QTRY_COMPARE(states.count(), 1);
    // The final text replaces the "Waiting..." line and its cancel button. The comparison is
    // exact, so a button left over would fail it.
    QCOMPARE(states.first().at(1).toString(),
        QStringLiteral(
            "<div class='filename'><span><bdi>big.bin</bdi></span><span></span></div><div class='filedetails'>File "
            "Size 2.0 KB. The outgoing file is too large. The transfer has been cancelled.</div>"));
}

void TestMessageModelSession::incomingFileStoppedAsTooLargeSaysSo()
{
    // No limit of the provider's: the service's own bound stops a file whose offer told no size.
    openChat();
    loadPage();
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy states(m_Model.get(), SIGNAL(stateChanged(QVariant, QVariant)));
    // With no size offered there is nothing to refuse beforehand, so the stop can only come after
    // the offer is on the page.
    const QString id = domain().offerFile(User, Ada, QStringLiteral("endless.bin"), -1, QByteArray("z"));
    QTRY_COMPARE(added.count(), 1);
    QVERIFY(added.first().at(0).toString().contains(QLatin1String("File Size unknown")));
    QVERIFY(domain().stopTransferAsTooLarge(User, id));
    QTRY_COMPARE(states.count(), 1);
    QCOMPARE(states.first().at(1).toString(),
        QStringLiteral("<div class='filename'><span><bdi>endless.bin</bdi></span><span></span></div><div "
                       "class='filedetails'>File Size unknown. The incoming file is too large. The transfer has been "
                       "cancelled.</div>"));
    // The reason has to be kept with the transfer; a rebuilt page has only that to go by.
    QMetaObject::invokeMethod(m_Model.get(), "modelReset");
    QVERIFY(m_Model->htmlContent().contains(QLatin1String("The incoming file is too large.")));
}

void TestMessageModelSession::transferSignalsReachTheModelsSlots_data()
{
    // The signatures are in the normalized form that indexOfSignal and indexOfSlot look up: no
    // spaces, no const references and no prefix from the SIGNAL or SLOT macro.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("shown"); // what a signal of the transfer's puts on the page

    QTest::newRow("state") << QByteArray("stateChanged(Vorn::Data::FTAdapter::State)")
                           << QByteArray("ftStateChanged(Vorn::Data::FTAdapter::State)")
                           << QStringLiteral("Transfer cancelled");
    // The text is the form page() gives to a progress signal: 40 percent, a bar, and 2048 bytes
    // written as "2.0 KB".
    QTest::newRow("progress") << QByteArray("progressChanged(QString,int,qint64)")
                              << QByteArray("ftProgressChanged(QString,int,qint64)") << QStringLiteral("40|2.0 KB");
    QTest::newRow("refused") << QByteArray("transferRejected(Vorn::Data::FTAdapter::RejectReason)")
                             << QByteArray("onFileTransferRejected(Vorn::Data::FTAdapter::RejectReason)")
                             << QStringLiteral(
                                    "<bdi>Ada</bdi> tried to send a type of file that you are not allowed to receive.");
}

// Shows that each slot is the one that matters: with the model's connections cut the signal does
// nothing, and with that single slot connected again the expected text appears.
void TestMessageModelSession::transferSignalsReachTheModelsSlots()
{
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, slot);
    QFETCH(QString, shown);
    openChat();
    loadPage();
    Vorn::Models::FTModel* transfers = m_Sim.session->getFtController()->getCreateFTModel(Ada);
    QSignalSpy offered(transfers, &Vorn::Models::FTModel::newFTAdded);
    const QString id = domain().offerFile(User, Ada, QStringLiteral("a.txt"), 4000, QByteArray(4000, 'a'));
    QVERIFY(offered.wait());
    Vorn::Data::FTAdapter* ft = transfers->getFt(id);
    QVERIFY(ft);

    // A slot of the model's, which QML and a connection by name reach.
    const QMetaObject* meta = m_Model->metaObject();
    // The lookup gives -1 when no slot has exactly this signature, which the next line reports by
    // name.
    const int index = meta->indexOfSlot(slot.constData());
    QVERIFY2(index >= 0, slot.constData());
    QVERIFY(meta->method(index).access() != QMetaMethod::Private);
    const QMetaMethod sent = ft->metaObject()->method(ft->metaObject()->indexOfSignal(signal.constData()));
    QVERIFY(QMetaObject::checkConnectArgs(sent, meta->method(index)));

    // The model follows the transfer through that slot: the transfer's signal reaches the page.
    QSignalSpy added(m_Model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy states(m_Model.get(), SIGNAL(stateChanged(QVariant, QVariant)));
    QSignalSpy progress(m_Model.get(), SIGNAL(progressChanged(QVariant, QVariant, QVariant)));
    // Gathers on each call what has reached the page so far, whichever signal brought it, so one
    // expected text serves all three rows. A progress change is written as its second and third
    // argument with a bar between.
    const auto page = [&] {
        QStringList seen = texts(added) + texts(states, 1);
        for (const QList<QVariant>& arguments : qAsConst(progress))
            seen << arguments.at(1).toString() + "|" + arguments.at(2).toString();
        return seen.join(QLatin1Char('\n'));
    };
    // Picks the emission by the start of the row's signature, with the refusal as the remaining
    // case. A new row needs a branch of its own here.
    const auto fire = [&] {
        if (signal.startsWith("state"))
            emit ft->stateChanged(Vorn::Data::FTAdapter::Cancelled);
        else if (signal.startsWith("progress"))
            emit ft->progressChanged(id, 40, 2048);
        else
            emit ft->transferRejected(Vorn::Data::FTAdapter::ExtensionNotAllowed);
    };
    // Its connections to the transfer are the model's own: without them the signal shows nothing.
    QVERIFY(ft->disconnect(m_Model.get()));
    fire();
    QVERIFY(page().isEmpty());
    // Connects by the method objects looked up above, so only the slot named in the row can be
    // what makes the text appear.
    QVERIFY(connect(ft, sent, m_Model.get(), meta->method(index)));
    fire();
    QTRY_VERIFY2(page().contains(shown), qPrintable(page()));
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included below, after the declaration.
ZARN_TEST_MAIN(TestMessageModelSession)
#include "tst_message_model_session.moc"
