// The chat pane of a communications window over a live service: the input's height stays within its
// limits; the input sends through the session's chat (Enter), breaks lines (Enter with a modifier),
// tells the service the user types and keeps what is typed without the chat service; the warnings follow
// the party; an emoticon goes in at the cursor; a history period asks the chat's model for it; a
// room's input takes text; the page runs no script while idle and stays where the reader scrolled.
// The scene reads the window (its session, its chat pane and forwarders), so these cases open one;
// the pane's own behaviour is tst_chat_pane.
#include "Models/Chat/message_model.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/leak_check.h"
#include "support/program_graphics_main.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/theme_resources.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/smileys.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/presence_domain.h"
#include "vorn/sim/session_domain.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using Vorn::Controllers::CommunicationSession;

namespace {

const QString Ada = QStringLiteral("ada@example.net");
// Ada's name is markup: the pane must show it as typed.
const QByteArray Contacts = SimFixtures::json(
    "'contacts': [{'id': 1, 'name': '<b>Ada</b>', 'im': 'ada@example.net', 'presence': 'available'}]");
// The user's own room and one of somebody else's.
const QByteArray Rooms
    = SimFixtures::json("'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team', 'owner': true,"
                        "           'occupants': [{'address': 'ada@example.net', 'name': 'Ada'}]},"
                        "          {'jid': 'lobby@rooms.example.net', 'name': 'Lobby',"
                        "           'occupants': [{'address': 'ada@example.net', 'name': 'Ada', 'moderator': true}]}]");
// Generous: the first page starts the web engine's processes.
constexpr int PageTimeout = 30000;

} // namespace

class TstCommsWindowChatPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void inputHeightStaysWithinItsLimits();
    void enterSendsThroughTheChat();
    void modifiersBreakTheLine_data();
    void modifiersBreakTheLine();
    void textTypedWithoutTheChatServiceIsKept();
    void typingTellsTheService();
    void offlinePartyIsNamedAsText_data();
    void offlinePartyIsNamedAsText();
    void senderOutsideTheListIsNoContact();
    void emoticonGoesInAtTheCursor();
    void historyPeriodAsksTheModel();
    void roomInputTakesText_data();
    void roomInputTakesText();
    void idleChatRunsNoScript();
    void pageStaysWhereTheReaderScrolled();

private:
    // A new sign-in; the offline notice as the configuration (id 132) says.
    void signIn(bool offlineIndicator);
    QML::CommunicationsWindow* openChat();
    // Ada writes first: the window of her chat, opened as the manager does, with the page's model.
    QML::CommunicationsWindow* openAdasChat();
    Vorn::Controllers::ChatInterface* chat() const;
    QString inputText() const;
    // The user types into the input (focused first).
    void typeIntoInput(const QString& text);
    QList<Vorn::Backend::ChatMessageRecord> sentMessages() const;
    QQuickWidget* chatView() const;
    QQuickItem* item(const QString& name) const;
    // Drags the resizer by dy pixels (negative: up).
    void dragResizer(int dy);
    // The conversation page (ChatPage) once it has loaded its content, or null.
    QObject* loadedPage() const;
    QDeclarativeWebView2* web() const;
    // The value of a page expression, as JSON text, read back through the document's title.
    QString dom(const QString& expression);
    int messagesOnPage();

    // The page's scripts.
    ThemeResources m_Theme;
    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
    std::unique_ptr<Models::Chat::MessageModel> m_MessageModel;
    CommunicationSession* m_Session = nullptr;
};

void TstCommsWindowChatPane::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
    QVERIFY(m_Theme.registered);
}

void TstCommsWindowChatPane::init()
{
    signIn(true);
}

void TstCommsWindowChatPane::signIn(bool offlineIndicator)
{
    m_MessageModel.reset();
    m_Session = nullptr;
    m_Rig = std::make_unique<CommsWindowRig>();
    m_Rig->signIn(SimFixtures::oneAccount(Contacts),
        {{int(Vorn::Configuration::Id::XmppChatAndPresence), QStringLiteral("true")},
            {int(Vorn::Configuration::Id::OfflineMessageIndicator),
                offlineIndicator ? QStringLiteral("true") : QStringLiteral("false")}});
}

void TstCommsWindowChatPane::cleanup()
{
    m_MessageModel.reset();
    m_Rig.reset();
    m_Session = nullptr;
}

void TstCommsWindowChatPane::cleanupTestCase()
{
    ZARN_VERIFY_NO_LEAKS();
}

QML::CommunicationsWindow* TstCommsWindowChatPane::openChat()
{
    CommunicationSession* session = m_Rig->controller()->createSession(900);
    session->setState(CommunicationSession::ChatState);
    m_Rig->open(session);
    m_Rig->window->resize(640, 480);
    m_Rig->window->showAndActivate();
    return QTest::qWaitForWindowExposed(m_Rig->window.data()) ? m_Rig->window.data() : nullptr;
}

QML::CommunicationsWindow* TstCommsWindowChatPane::openAdasChat()
{
    const int id = m_Rig->sim.service->chat().receiveMessage(CommsWindowRig::user(), Ada, QStringLiteral("Hi"));
    if (!id || !QTest::qWaitFor([&] {
            m_Session = m_Rig->controller()->findSession(id);
            return m_Session && m_Session->getChatInterface();
        }))
        return nullptr;
    m_Rig->open(m_Session);
    m_MessageModel = std::make_unique<Models::Chat::MessageModel>(m_Rig->sim.session->contactsManager(), true, nullptr);
    m_MessageModel->setSourceModel(m_Session->getChatInterface()->getChatModel());
    m_Rig->window->setMessageModel(m_MessageModel.get());
    m_Rig->window->resize(640, 480);
    m_Rig->window->showAndActivate();
    return QTest::qWaitForWindowExposed(m_Rig->window.data()) ? m_Rig->window.data() : nullptr;
}

Vorn::Controllers::ChatInterface* TstCommsWindowChatPane::chat() const
{
    return m_Session ? m_Session->getChatInterface() : nullptr;
}

QString TstCommsWindowChatPane::inputText() const
{
    QQuickItem* input = item(QStringLiteral("messageInput"));
    return input ? input->property("text").toString() : QString();
}

void TstCommsWindowChatPane::typeIntoInput(const QString& text)
{
    QQuickItem* input = item(QStringLiteral("messageInput"));
    QVERIFY(input);
    // Keys reach the focused item only once the window is active and the pane has the focus; on
    // a loaded machine the window manager's answer may come after the window is exposed.
    QVERIFY(QTest::qWaitForWindowActive(m_Rig->window.data()));
    chatView()->setFocus();
    input->forceActiveFocus();
    QTRY_VERIFY(input->hasActiveFocus());
    QTest::keyClicks(chatView(), text);
}

QList<Vorn::Backend::ChatMessageRecord> TstCommsWindowChatPane::sentMessages() const
{
    QList<Vorn::Backend::ChatMessageRecord> sent;
    for (const Vorn::Backend::ChatMessageRecord& message :
        m_Rig->sim.service->chat().messages(CommsWindowRig::user())) {
        if (!message.incoming)
            sent << message;
    }
    return sent;
}

QQuickWidget* TstCommsWindowChatPane::chatView() const
{
    return qobject_cast<QQuickWidget*>(m_Rig->window->pane(QStringLiteral("ChatWidget")));
}

QQuickItem* TstCommsWindowChatPane::item(const QString& name) const
{
    QQuickItem* root = chatView() ? chatView()->rootObject() : nullptr;
    return name.isEmpty() ? root : SceneItems::named(root, name);
}

void TstCommsWindowChatPane::dragResizer(int dy)
{
    QQuickItem* resizer = item(QStringLiteral("inputResizerArea"));
    QVERIFY(resizer);
    const QPoint start = resizer->mapToScene(QPointF(resizer->width() / 2, resizer->height() / 2)).toPoint();
    QTest::mousePress(chatView(), Qt::LeftButton, Qt::NoModifier, start);
    // In steps, as a hand moves it.
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, dy * step / 4), chatView()->mapToGlobal(start),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chatView(), &move);
    }
    QTest::mouseRelease(chatView(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
}

void TstCommsWindowChatPane::inputHeightStaysWithinItsLimits()
{
    QVERIFY(openChat());
    QQuickItem* root = item(QString());
    QVERIFY(root);
    QQuickItem* input = item(QStringLiteral("inputArea"));
    QCOMPARE(input->height(), 45.0);
    const int half = qRound(root->height() / 2);
    QVERIFY(half > 45);

    // Up by far too much: half the pane.
    dragResizer(-1000);
    QCOMPARE(input->height(), qreal(half));
    // Down by a little: exactly that much lower.
    dragResizer(20);
    QCOMPARE(input->height(), qreal(half - 20));
    // Down by far too much: the least.
    dragResizer(1000);
    QCOMPARE(input->height(), 45.0);

    // A pane that shrinks cuts a tall input to its new half.
    dragResizer(-1000);
    m_Rig->window->resize(640, 420);
    QTRY_VERIFY(root->height() < 2 * half);
    QTRY_COMPARE(input->height(), qreal(qMax(45, qRound(root->height() / 2))));
}

void TstCommsWindowChatPane::enterSendsThroughTheChat()
{
    QVERIFY(openAdasChat());
    QTRY_VERIFY(item(QStringLiteral("messageInput"))->property("readOnly").toBool() == false);
    typeIntoInput(QStringLiteral("Hello <i>Ada</i>"));
    QCOMPARE(inputText(), QStringLiteral("Hello <i>Ada</i>"));
    QTest::keyClick(chatView(), Qt::Key_Return);
    QCOMPARE(inputText(), QString());
    QTRY_COMPARE(sentMessages().size(), 1);
    QCOMPARE(sentMessages().first().text, QStringLiteral("Hello <i>Ada</i>"));
    QCOMPARE(sentMessages().first().chat, Ada);

    // Enter on an empty input sends nothing: the next message sent is the second request.
    QTest::keyClick(chatView(), Qt::Key_Enter);
    typeIntoInput(QStringLiteral("fence"));
    QTest::keyClick(chatView(), Qt::Key_Return);
    QTRY_COMPARE(sentMessages().size(), 2);
    QCOMPARE(sentMessages().last().text, QStringLiteral("fence"));
    QCOMPARE(m_Rig->sim.service->requests(Vorn::Backend::Request::SendChatMessage).size(), 2);
}

void TstCommsWindowChatPane::modifiersBreakTheLine_data()
{
    QTest::addColumn<int>("modifier");
    QTest::newRow("Shift") << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << int(Qt::ControlModifier);
    QTest::newRow("Alt") << int(Qt::AltModifier);
}

void TstCommsWindowChatPane::modifiersBreakTheLine()
{
    QFETCH(int, modifier);

    QVERIFY(openAdasChat());
    QTRY_VERIFY(!item(QStringLiteral("messageInput"))->property("readOnly").toBool());
    typeIntoInput(QStringLiteral("one"));
    QTest::keyClick(chatView(), Qt::Key_Return, Qt::KeyboardModifiers(modifier));
    QTest::keyClicks(chatView(), QStringLiteral("two"));
    QCOMPARE(inputText(), QStringLiteral("one\ntwo"));
    // Nothing went yet: a plain Return sends both lines as the first request.
    QCOMPARE(m_Rig->sim.service->requests(Vorn::Backend::Request::SendChatMessage).size(), 0);
    QTest::keyClick(chatView(), Qt::Key_Return);
    QTRY_COMPARE(sentMessages().size(), 1);
    QCOMPARE(sentMessages().first().text, QStringLiteral("one\ntwo"));
    QCOMPARE(m_Rig->sim.service->requests(Vorn::Backend::Request::SendChatMessage).size(), 1);
}

// Without the chat service nothing can be sent, but what the user types is kept: an Enter waits, says
// so, and the message goes once the service is back.
void TstCommsWindowChatPane::textTypedWithoutTheChatServiceIsKept()
{
    QVERIFY(openAdasChat());
    QQuickItem* input = item(QStringLiteral("messageInput"));
    QTRY_VERIFY(!input->property("readOnly").toBool());
    QVERIFY(item(QStringLiteral("smileyButton"))->property("enabled").toBool());

    m_Rig->sim.service->sessions().setSubSessionUp(CommsWindowRig::user(), Vorn::Sessions::SubSession::XMPP, false);
    QTRY_VERIFY(!item(QStringLiteral("smileyButton"))->property("enabled").toBool());
    QVERIFY(!input->property("readOnly").toBool());
    typeIntoInput(QStringLiteral("kept"));
    QTest::keyClick(chatView(), Qt::Key_Return);
    QCOMPARE(inputText(), QStringLiteral("kept"));
    QVERIFY(item(QStringLiteral("typingLine"))->property("text").toString().contains(QLatin1String("connected")));
    QCOMPARE(m_Rig->sim.service->requests(Vorn::Backend::Request::SendChatMessage).size(), 0);

    // Back: the message goes, once.
    m_Rig->sim.service->sessions().setSubSessionUp(CommsWindowRig::user(), Vorn::Sessions::SubSession::XMPP, true);
    QTRY_COMPARE(sentMessages().size(), 1);
    QCOMPARE(sentMessages().first().text, QStringLiteral("kept"));
    QCOMPARE(inputText(), QString());
    QVERIFY(!item(QStringLiteral("typingLine"))->property("text").toString().contains(QLatin1String("connected")));
    typeIntoInput(QStringLiteral("back"));
    QCOMPARE(inputText(), QStringLiteral("back"));
    QCOMPARE(m_Rig->sim.service->requests(Vorn::Backend::Request::SendChatMessage).size(), 1);
}

void TstCommsWindowChatPane::typingTellsTheService()
{
    QVERIFY(openAdasChat());
    QTRY_VERIFY(!item(QStringLiteral("messageInput"))->property("readOnly").toBool());
    typeIntoInput(QStringLiteral("abc"));
    QVERIFY(chat()->isTyping());
    QTRY_VERIFY(m_Rig->sim.service->chat().userTyping(CommsWindowRig::user(), m_Session->getId()));
    // Clearing the text ends it at once.
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(chatView(), Qt::Key_Backspace);
    QCOMPARE(inputText(), QString());
    QVERIFY(!chat()->isTyping());
    QTRY_VERIFY(!m_Rig->sim.service->chat().userTyping(CommsWindowRig::user(), m_Session->getId()));
}

void TstCommsWindowChatPane::offlinePartyIsNamedAsText_data()
{
    QTest::addColumn<bool>("indicator");
    QTest::newRow("offline notice configured") << true;
    QTest::newRow("offline notice off") << false;
}

void TstCommsWindowChatPane::offlinePartyIsNamedAsText()
{
    QFETCH(bool, indicator);

    signIn(indicator);
    QVERIFY(openAdasChat());
    QQuickItem* warning = item(QStringLiteral("warningText"));
    QVERIFY(warning);
    QQuickItem* bar = item(QStringLiteral("warningBar"));
    QTRY_COMPARE(bar->property("shown").toBool(), false);

    QVERIFY(
        m_Rig->sim.service->presence().setPresence(CommsWindowRig::user(), 1, Vorn::Presence::PresenceData::Offline));
    auto* contact = m_Rig->sim.session->contactsManager()->getContact(1);
    QTRY_VERIFY(!contact->getPresence()->isOnline());
    if (!indicator) {
        QTest::qWait(100);
        QCOMPARE(bar->property("shown").toBool(), false);
        return;
    }
    QTRY_VERIFY(bar->property("shown").toBool());
    // The name is escaped for the bar's rich text: it reads as typed, never as bold.
    QCOMPARE(warning->property("text").toString(),
        QStringLiteral("\u2068&lt;b&gt;Ada&lt;/b&gt;\u2069 is offline. The messages are delivered when "
                       "\u2068&lt;b&gt;Ada&lt;/b&gt;\u2069 comes online."));
    QTRY_VERIFY(bar->height() >= 20);

    QVERIFY(
        m_Rig->sim.service->presence().setPresence(CommsWindowRig::user(), 1, Vorn::Presence::PresenceData::Available));
    QTRY_COMPARE(bar->property("shown").toBool(), false);
    QTRY_COMPARE(bar->height(), 0.0);
}

void TstCommsWindowChatPane::senderOutsideTheListIsNoContact()
{
    const int id = m_Rig->sim.service->chat().receiveMessage(
        CommsWindowRig::user(), QStringLiteral("<i>eve</i>@example.net"), QStringLiteral("Hi"));
    QVERIFY(id);
    QTRY_VERIFY((m_Session = m_Rig->controller()->findSession(id)) && m_Session->getChatInterface());
    QVERIFY(m_Session->getContact() && m_Session->getContact()->isTemporary());
    m_Rig->open(m_Session);
    m_Rig->window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_Rig->window.data()));
    QQuickItem* bar = item(QStringLiteral("warningBar"));
    QVERIFY(bar);
    QTRY_VERIFY(bar->property("shown").toBool());
    // Said once, escaped; no presence is guessed for a sender the user does not follow.
    QCOMPARE(item(QStringLiteral("warningText"))->property("text").toString(),
        QStringLiteral("\u2068&lt;i&gt;eve&lt;/i&gt;@example.net\u2069 is not in your contacts."));
}

void TstCommsWindowChatPane::emoticonGoesInAtTheCursor()
{
    QVERIFY(openAdasChat());
    Vorn::Models::Smileys smileys;
    QVERIFY(smileys.rowCount() > 0);
    m_Rig->window->setSmileys(&smileys);
    QTRY_VERIFY(!item(QStringLiteral("messageInput"))->property("readOnly").toBool());
    typeIntoInput(QStringLiteral("ab"));
    QTest::keyClick(chatView(), Qt::Key_Left);

    QQuickItem* selector = item(QStringLiteral("smileySelector"));
    QCOMPARE(selector->property("visible").toBool(), false);
    QQuickItem* button = item(QStringLiteral("smileyButton"));
    QTest::mouseClick(chatView(), Qt::LeftButton, Qt::NoModifier,
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTRY_COMPARE(selector->property("opacity").toReal(), 1.0);
    QQuickItem* first = item(QStringLiteral("smiley_0"));
    QTRY_VERIFY(first);
    QTest::mouseClick(chatView(), Qt::LeftButton, Qt::NoModifier,
        first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());

    // Only the first of its texts, where the cursor was, and the cursor after it.
    const QString word = smileys.index(0).data(Qt::DisplayRole).toString().split(QLatin1Char(' ')).first();
    QVERIFY(!word.isEmpty());
    QCOMPARE(inputText(), QStringLiteral("a") + word + QStringLiteral("b"));
    QCOMPARE(item(QStringLiteral("messageInput"))->property("cursorPosition").toInt(), 1 + word.size());
    QTRY_COMPARE(selector->property("visible").toBool(), false);
}

void TstCommsWindowChatPane::historyPeriodAsksTheModel()
{
    QVERIFY(openAdasChat());
    Vorn::Models::ChatModel* model = chat()->getChatModel();
    QQuickItem* link = item(QStringLiteral("history_LastWeek"));
    QVERIFY(link);
    QVERIFY(link->isVisible());
    QTest::mouseClick(chatView(), Qt::LeftButton, Qt::NoModifier,
        link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
    QTRY_COMPARE(model->historyAge(), int(Vorn::Models::ChatModel::LastWeek));
    QCOMPARE(item(QStringLiteral("historySelection"))->property("activeKey").toString(), QStringLiteral("LastWeek"));

    QQuickItem* all = item(QStringLiteral("history_All"));
    QTest::mouseClick(chatView(), Qt::LeftButton, Qt::NoModifier,
        all->mapToScene(QPointF(all->width() / 2, all->height() / 2)).toPoint());
    QTRY_COMPARE(model->historyAge(), int(Vorn::Models::ChatModel::All));
}

QObject* TstCommsWindowChatPane::loadedPage() const
{
    QQuickItem* loader = item(QStringLiteral("pageLoader"));
    QObject* page = loader ? loader->property("item").value<QObject*>() : nullptr;
    return page && page->property("ready").toBool() && m_MessageModel && m_MessageModel->isPageLoaded() ? page
                                                                                                        : nullptr;
}

QDeclarativeWebView2* TstCommsWindowChatPane::web() const
{
    return qobject_cast<QDeclarativeWebView2*>(item(QStringLiteral("chatPage")));
}

QString TstCommsWindowChatPane::dom(const QString& expression)
{
    static int query = 0;
    const QString marker = QStringLiteral("q%1:").arg(++query);
    web()->evaluateJavaScript(QStringLiteral("document.title = '%1' + JSON.stringify(%2);").arg(marker, expression));
    if (!QTest::qWaitFor([&] { return web()->title().startsWith(marker); }, PageTimeout))
        return QStringLiteral("<no answer>");
    return web()->title().mid(marker.size());
}

int TstCommsWindowChatPane::messagesOnPage()
{
    return dom(QStringLiteral("document.querySelectorAll('#messagelist .remote_content').length")).toInt();
}

void TstCommsWindowChatPane::roomInputTakesText_data()
{
    QTest::addColumn<QString>("room");
    QTest::newRow("own room") << "team@rooms.example.net";
    QTest::newRow("somebody else's room") << "lobby@rooms.example.net";
}

void TstCommsWindowChatPane::roomInputTakesText()
{
    QFETCH(QString, room);

    m_Rig = std::make_unique<CommsWindowRig>();
    m_Rig->signIn(
        SimFixtures::oneAccount(Rooms), {{int(Vorn::Configuration::Id::XmppChatAndPresence), QStringLiteral("true")}});
    m_Rig->sim.session->getXmppChatController()->joinRoom(room);
    QVERIFY(QTest::qWaitFor([&] {
        const QList<CommunicationSession*> sessions = m_Rig->controller()->commsList();
        m_Session = sessions.isEmpty() ? nullptr : sessions.last();
        return m_Session && m_Session->getChatInterface() && m_Session->getChatInterface()->isGroupChat();
    }));
    m_Rig->open(m_Session);
    m_Rig->window->resize(640, 480);
    m_Rig->window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_Rig->window.data()));

    QQuickItem* input = item(QStringLiteral("messageInput"));
    QVERIFY(input);
    QTRY_VERIFY(!input->property("readOnly").toBool());
    typeIntoInput(QStringLiteral("Hello room"));
    QCOMPARE(inputText(), QStringLiteral("Hello room"));
    QTest::keyClick(chatView(), Qt::Key_Return);
    QTRY_COMPARE(sentMessages().size(), 1);
    QCOMPARE(sentMessages().first().text, QStringLiteral("Hello room"));
    QCOMPARE(sentMessages().first().chat, room);
}

void TstCommsWindowChatPane::idleChatRunsNoScript()
{
    QVERIFY(openAdasChat());
    QTRY_VERIFY_WITH_TIMEOUT(loadedPage(), PageTimeout);
    // Whatever the load set going has run once the page holds Ada's message.
    QTRY_COMPARE_WITH_TIMEOUT(messagesOnPage(), 1, PageTimeout);
    const int before = web()->scriptsRun();
    // Long enough for anything that polls the page to have run many times.
    QTest::qWait(500);
    QCOMPARE(web()->scriptsRun(), before);
}

void TstCommsWindowChatPane::pageStaysWhereTheReaderScrolled()
{
    QVERIFY(openAdasChat());
    QTRY_VERIFY_WITH_TIMEOUT(loadedPage(), PageTimeout);
    QObject* page = loadedPage();
    Vorn::Sim::ChatDomain& chats = m_Rig->sim.service->chat();
    // Enough for a page taller than its view; the page at its end follows each one.
    for (int n = 1; n <= 30; ++n)
        chats.receiveMessage(CommsWindowRig::user(), Ada, QStringLiteral("Line %1").arg(n));
    QTRY_COMPARE_WITH_TIMEOUT(messagesOnPage(), 31, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(page->property("scrollable").toBool(), PageTimeout);
    const QString atEnd = QStringLiteral("scrollState().atEnd");
    QTRY_COMPARE_WITH_TIMEOUT(dom(atEnd), QStringLiteral("true"), PageTimeout);
    QTRY_VERIFY(page->property("atEnd").toBool());

    // The reader goes to the top (as with the scroll bar); the pane hears where the page rests.
    dom(QStringLiteral("scrollRoot().scrollTop = 0"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("atEnd").toBool(), PageTimeout);
    QVERIFY(!item(QStringLiteral("conversation"))->property("scrolledToBottom").toBool());
    chats.receiveMessage(CommsWindowRig::user(), Ada, QStringLiteral("While away"));
    QTRY_COMPARE_WITH_TIMEOUT(messagesOnPage(), 32, PageTimeout);
    // Long enough for a pull back to the end to have come.
    QTest::qWait(600);
    QCOMPARE(dom(QStringLiteral("scrollRoot().scrollTop")), QStringLiteral("0"));

    // Back at the end, the page follows again.
    dom(QStringLiteral("scrollToEnd()"));
    QTRY_VERIFY_WITH_TIMEOUT(page->property("atEnd").toBool(), PageTimeout);
    chats.receiveMessage(CommsWindowRig::user(), Ada, QStringLiteral("Back"));
    QTRY_COMPARE_WITH_TIMEOUT(messagesOnPage(), 33, PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(dom(atEnd), QStringLiteral("true"), PageTimeout);
}

int main(int argc, char** argv)
{
    return runWithProgramGraphics<TstCommsWindowChatPane>(argc, argv);
}
#include "tst_comms_window_chat_pane.moc"
