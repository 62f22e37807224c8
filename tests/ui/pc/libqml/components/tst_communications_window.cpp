// The communications window's layout over a live service: it is built of its panes in their boxes,
// each pane sees the window, the layout pass shows the panes a session's state needs (in their order,
// with one separator between neighbours, and the window's minimum size measured from its boxes; the
// sizes themselves are the layout decision's table, tst_communications_layout), folds and reuses
// what it placed, and keeps a maximised window's limits; the service's call classifications reach
// the security bar. What the window does for its session
// (caption, closing, help, devices) is tst_communications_window_session.
#include "Providers/factory.h"
#include "libqml/components/communications/border_widget_handler.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/participants_pane.h"
#include "libqml/components/communications/video_call.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_view.h"
#include "support/comms_window_rig.h"
#include "support/sim_fixtures.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Controllers::CommunicationSession;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString AdaNumber = QStringLiteral("+49 30 1");

const QByteArray Contacts
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}},"
                        " {'id': 2, 'name': 'Grace Hopper', 'im': 'grace@example.net',"
                        "  'presence': 'available', 'numbers': {'work': '+49 30 2'}}]");

QBoxLayout* box(const QWidget* window, const char* name)
{
    return qobject_cast<QBoxLayout*>(window->property(name).value<QObject*>());
}

// The panes the window shows in the content box, left to right, the left-pane box's top to bottom
// where it sits; a separator is "|".
QStringList shownPanes(QML::CommunicationsWindow* window, QBoxLayout* layout)
{
    QStringList names;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        if (auto* nested = qobject_cast<QBoxLayout*>(item->layout()))
            names << shownPanes(window, nested);
        else if (QWidget* widget = item->widget(); widget && widget->isVisibleTo(window))
            names << (window->borderWidgetHandler()->contains(widget) ? QStringLiteral("|") : widget->objectName());
    }
    return names;
}

QStringList shownPanes(QML::CommunicationsWindow* window)
{
    return shownPanes(window, box(window, "contentLayout"));
}

} // namespace

class TestCommunicationsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panesInTheirBoxes();
    void everyPaneSeesTheWindow();
    void scenesOfRarePanesWaitUntilTheyShow();
    void layoutTable_data();
    void layoutTable();
    void callEndingLeavesTheCallPane();
    void stripTakesFromThePanes();
    void leavingVideoLeavesFullScreen();
    void panelFlagsRunThePass();
    void separatorsAreReused();
    void securityBarWithClassifications();
    void serviceClassificationsReachTheSecurityBar_data();
    void serviceClassificationsReachTheSecurityBar();
    void maximizedWindowKeepsItsLimits();

private:
    void signIn(const QByteArray& members = Contacts, const QMap<int, QString>& config = {});
    // Places a call to the address and waits for its session; a video call with video both ways.
    CommunicationSession* place(const QString& address, const QString& media = QStringLiteral("audio"));
    // A window for the session, activated as the manager does.
    QML::CommunicationsWindow* open(CommunicationSession* session);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Rig->controller(); }

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestCommunicationsWindow::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TestCommunicationsWindow::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
}

void TestCommunicationsWindow::cleanup()
{
    m_Rig.reset();
}

void TestCommunicationsWindow::signIn(const QByteArray& members, const QMap<int, QString>& config)
{
    m_Rig->signIn(SimFixtures::oneAccount(members), config);
}

CommunicationSession* TestCommunicationsWindow::place(const QString& address, const QString& media)
{
    return media == QLatin1String("video") ? m_Rig->placeVideo(address) : m_Rig->place(address, media);
}

QML::CommunicationsWindow* TestCommunicationsWindow::open(CommunicationSession* session)
{
    return m_Rig->open(session);
}

void TestCommunicationsWindow::panesInTheirBoxes()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    {
        // The strip's limits as the window sets them; its first check (in Activate) fixes its height.
        QML::CommunicationsWindow built(m_Rig->sim.session.get(), session, m_Rig->factory.get(), false);
        QCOMPARE(built.pane(QStringLiteral("NotificationsWidget"))->minimumHeight(), 70);
        QCOMPARE(built.pane(QStringLiteral("NotificationsWidget"))->maximumHeight(), 150);
    }
    QML::CommunicationsWindow* window = open(session);
    QVERIFY(!window->isVisible());

    QBoxLayout* content = box(window, "contentLayout");
    QBoxLayout* left = box(window, "leftPaneLayout");
    QVERIFY(content);
    QVERIFY(left);
    QCOMPARE(content->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(left->direction(), QBoxLayout::TopToBottom);
    // The window's own box: strip, security bar, content, footer.
    auto* main = qobject_cast<QBoxLayout*>(window->layout());
    QVERIFY(main);
    QCOMPARE(main->count(), 4);
    QCOMPARE(main->itemAt(0)->widget(), window->pane(QStringLiteral("NotificationsWidget")));
    QCOMPARE(main->itemAt(1)->widget(), window->pane(QStringLiteral("SecurityBar")));
    QCOMPARE(main->itemAt(2)->layout(), content);
    QCOMPARE(main->itemAt(3)->widget(), window->pane(QStringLiteral("Footer")));
    QCOMPARE(content->itemAt(0)->layout(), left);
    for (const char* name : {"DetailsPane", "ShareControlsPane", "ParticipantsPane", "ChatWidget"})
        QVERIFY2(left->indexOf(window->pane(QString::fromLatin1(name))) >= 0, name);

    QCOMPARE(window->pane(QStringLiteral("Footer"))->height(), 35);
    QCOMPARE(window->pane(QStringLiteral("SecurityBar"))->maximumHeight(), 20);
    // A call ringing out: no panel, the strip's default height.
    QCOMPARE(window->pane(QStringLiteral("NotificationsWidget"))->minimumHeight(), 75);
    QCOMPARE(window->pane(QStringLiteral("NotificationsWidget"))->maximumHeight(), 75);
    QVERIFY(window->videoCallWidget());
    QVERIFY(window->dialpadWindow());
    QVERIFY(!window->dialpadWindow()->parent());
    QCOMPARE(window->minimumWindowSize(), QSize(420, 310));
}

void TestCommunicationsWindow::everyPaneSeesTheWindow()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    for (const char* name :
        {"CallWidget", "ChatWidget", "Footer", "DetailsPane", "ShareControlsPane", "ParticipantsPane", "VideoHeader",
            "ChatHeader", "SecurityBar", "WebCollabWidget", "NotificationsWidget"}) {
        auto* view = qobject_cast<QML::View*>(window->pane(QString::fromLatin1(name)));
        QVERIFY2(view, name);
        QCOMPARE(view->viewContext()->contextProperty(QStringLiteral("rootWindow")).value<QObject*>(), window);
        QVERIFY2(!view->acceptDrops(), name);
    }
    QVERIFY(window->acceptDrops());
    // The scenes this build has are loaded; the others stay empty views.
    QVERIFY(qobject_cast<QML::View*>(window->pane(QStringLiteral("CallWidget")))->rootObject());
    QVERIFY(qobject_cast<QML::View*>(window->pane(QStringLiteral("Footer")))->rootObject());
    QCOMPARE(window->property("session").value<QObject*>(), session);
    // Reading the property makes the dial pad's scene: read it before the scene it must be.
    QObject* const dialpad = window->property("dialpad").value<QObject*>();
    QVERIFY(dialpad);
    QCOMPARE(dialpad, window->dialpadWindow()->rootObject());
}

void TestCommunicationsWindow::scenesOfRarePanesWaitUntilTheyShow()
{
    signIn();
    CommunicationSession* session = controller()->createSession(900);
    QML::CommunicationsWindow* window = open(session);
    // As the window manager gives a chat's window its participants.
    window->setParticipants(session->getParticipants());
    session->setState(session->getState() | CommunicationSession::ChatState);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* participants = qobject_cast<QML::View*>(window->pane(QStringLiteral("ParticipantsPane")));
    QML::CommunicationWindowDialpad* dialpad = window->dialpadWindow();
    QVERIFY(participants);
    // A two-party chat shows neither.
    QVERIFY(!participants->rootObject());
    QVERIFY(!dialpad->rootObject());
    QVERIFY(qobject_cast<QML::View*>(window->pane(QStringLiteral("ChatWidget")))->rootObject());

    // The chat becomes a group's: the participants show, with their scene.
    session->setState(session->getState() | CommunicationSession::GroupState);
    QTRY_VERIFY(participants->isVisible());
    QVERIFY(participants->rootObject());
    QVERIFY(participants->rootObject()->property("showParticipants").toBool());

    // The dial pad opens beside the cursor at its scene's size.
    window->setDialpadVisible(true);
    QVERIFY(dialpad->isVisible());
    QVERIFY(dialpad->rootObject());
    QCOMPARE(dialpad->size(), dialpad->rootObject()->size().toSize());
    window->setDialpadVisible(false);
}

void TestCommunicationsWindow::layoutTable_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<uint>("bits");
    QTest::addColumn<QStringList>("panes");
    QTest::addColumn<bool>("leftPane");
    QTest::addColumn<QString>("help");

    const uint chat = CommunicationSession::ChatState;
    const uint share = CommunicationSession::SharingState;
    const uint group = CommunicationSession::GroupState;
    QTest::newRow("call") << "audio" << 0u << QStringList {"CallWidget"} << false << "comm|call";
    QTest::newRow("video call") << "video" << 0u << QStringList {"VideoCallWidget"} << false << "comm|video";
    QTest::newRow("chat") << "" << chat << QStringList {"ChatWidget"} << false << "comm|chat";
    QTest::newRow("share") << "" << share << QStringList {"WebCollabWidget"} << false << "comm|share";
    QTest::newRow("group chat") << "" << (chat | group) << QStringList {"ParticipantsPane", "|", "ChatWidget"} << true
                                << "comm|chat";
    QTest::newRow("call and chat") << "audio" << chat << QStringList {"ChatWidget"} << false << "comm|chat|call";
    QTest::newRow("video call and chat") << "video" << chat << QStringList {"ChatWidget", "|", "VideoCallWidget"}
                                         << false << "comm|chat|video";
    QTest::newRow("chat and share") << "" << (chat | share) << QStringList {"ChatWidget", "|", "WebCollabWidget"}
                                    << false << "comm|chat|share";
    QTest::newRow("conference call with chat")
        << "audio" << (chat | group) << QStringList {"ParticipantsPane", "|", "ChatWidget"} << true << "comm|chat|call";
    QTest::newRow("group call without chat") << "audio" << group << QStringList {"CallWidget"} << false << "comm|call";
    QTest::newRow("video call and share")
        << "video" << share << QStringList {"VideoCallWidget", "WebCollabWidget"} << false << "comm|share|video";
    QTest::newRow("video call, chat and share")
        << "video" << (chat | share) << QStringList {"ChatWidget", "|", "VideoCallWidget", "|", "WebCollabWidget"}
        << false << "comm|chat|share|video";
    QTest::newRow("group video call with chat")
        << "video" << (chat | group) << QStringList {"ParticipantsPane", "ChatWidget", "|", "VideoCallWidget"} << true
        << "comm|chat|video";
    // The call pane, which the pass leaves where it was, before the share it appends.
    QTest::newRow("call and share") << "audio" << share << QStringList {"CallWidget", "|", "WebCollabWidget"} << false
                                    << "comm|call|share";
}

void TestCommunicationsWindow::layoutTable()
{
    QFETCH(QString, media);
    QFETCH(uint, bits);
    QFETCH(QStringList, panes);
    QFETCH(bool, leftPane);
    QFETCH(QString, help);

    signIn();
    CommunicationSession* session = nullptr;
    if (!media.isEmpty()) {
        session = place(AdaNumber, media);
        QVERIFY(session);
    } else {
        session = controller()->createSession(900);
    }
    QML::CommunicationsWindow* window = open(session);
    // The service reports no chats, shares or groups on a call's session: their bits are set directly.
    session->setState(session->getState() | bits);

    QCOMPARE(shownPanes(window), panes);
    QCOMPARE(window->leftPaneVisible(), leftPane);
    QCOMPARE(window->sharePanelVisible(), leftPane);
    // The minimum the pass decided is what the boxes it filled measure, with the footer's 35 pixels.
    QCOMPARE(window->minimumSize(), window->getLayoutMinimumSize(box(window, "contentLayout")) + QSize(0, 35));
    // A hidden window takes its minimum size.
    QCOMPARE(window->size(), window->minimumSize());
    // Panes the state does not need are hidden wherever they sit.
    for (const char* name : {"CallWidget", "ChatWidget", "VideoCallWidget", "WebCollabWidget", "ParticipantsPane",
             "SecurityBar", "DetailsPane", "ShareControlsPane", "VideoHeader", "ChatHeader"}) {
        const QString pane = QString::fromLatin1(name);
        QCOMPARE(window->pane(pane)->isVisibleTo(window), panes.contains(pane));
    }
    QVERIFY(window->pane(QStringLiteral("Footer"))->isVisibleTo(window));
    QCOMPARE(window->helpContext(), help);
}

void TestCommunicationsWindow::callEndingLeavesTheCallPane()
{
    signIn();
    CommunicationSession* session = place(AdaNumber, QStringLiteral("video"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    session->setState(session->getState() | CommunicationSession::ChatState);
    QCOMPARE(shownPanes(window), QStringList({"ChatWidget", "|", "VideoCallWidget"}));

    // The other party hangs up: the chat alone takes the window again.
    QVERIFY(m_Rig->sim.service->calls().endCall(User, session->getId()));
    QTRY_COMPARE(shownPanes(window), QStringList({"ChatWidget"}));
}

void TestCommunicationsWindow::stripTakesFromThePanes()
{
    signIn();
    CommunicationSession* session = controller()->createSession(900);
    QML::CommunicationsWindow* window = open(session);
    // The strip shows a panel at the height it chose.
    QWidget* strip = window->pane(QStringLiteral("NotificationsWidget"));
    strip->setFixedHeight(75);
    strip->show();
    session->setState(CommunicationSession::ChatState);
    QCOMPARE(window->pane(QStringLiteral("ChatWidget"))->minimumSize(), QSize(420, 180));
    QCOMPARE(qobject_cast<QML::View*>(window->pane(QStringLiteral("ChatWidget")))->preferredMinSize(), QSize(420, 180));
    QCOMPARE(window->minimumSize(), QSize(420, 35 + 180 + 75));

    strip->hide();
    window->setWindowState();
    QCOMPARE(window->pane(QStringLiteral("ChatWidget"))->minimumSize(), QSize(420, 255));
    QCOMPARE(window->minimumSize(), QSize(420, 290));
}

void TestCommunicationsWindow::leavingVideoLeavesFullScreen()
{
    signIn();
    CommunicationSession* session = place(AdaNumber, QStringLiteral("video"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    session->setState(session->getState() | CommunicationSession::ChatState);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // A double click on the video toggles full screen, Escape in it leaves.
    emit window->videoCallWidget()->videoDoubleClicked();
    QVERIFY(window->wantsFullscreen());
    emit window->videoCallWidget()->videoEscapePressed();
    QVERIFY(!window->wantsFullscreen());
    window->toggleFullScreen();
    QVERIFY(window->wantsFullscreen());
    // A pass while the video shows keeps full screen; the pass that ends the video leaves it.
    window->setWindowState();
    QVERIFY(window->wantsFullscreen());
    QVERIFY(m_Rig->sim.service->calls().endCall(User, session->getId()));
    QTRY_VERIFY(!window->wantsFullscreen());
    QCOMPARE(shownPanes(window), QStringList({"ChatWidget"}));
}

void TestCommunicationsWindow::panelFlagsRunThePass()
{
    signIn();
    CommunicationSession* session = controller()->createSession(900);
    QML::CommunicationsWindow* window = open(session);
    session->setState(CommunicationSession::ChatState | CommunicationSession::GroupState);
    QVERIFY(window->leftPaneVisible());

    // A group chat opens the left pane again at once when it is folded.
    QSignalSpy leftPane(window, &QML::CommunicationsWindow::leftPaneVisibleChanged);
    window->setProperty("leftPaneVisible", false);
    QCOMPARE(leftPane.count(), 2);
    QVERIFY(window->leftPaneVisible());
    QCOMPARE(shownPanes(window), QStringList({"ParticipantsPane", "|", "ChatWidget"}));

    // No longer a group: the pass leaves the pane open until the user folds it.
    session->setState(CommunicationSession::ChatState);
    QVERIFY(window->leftPaneVisible());
    QCOMPARE(shownPanes(window), QStringList({"ParticipantsPane", "|", "ChatWidget"}));
    window->setProperty("leftPaneVisible", false);
    QCOMPARE(leftPane.count(), 3);
    QVERIFY(!window->leftPaneVisible());
    QCOMPARE(shownPanes(window), QStringList({"ChatWidget"}));
    // A write of the same value emits nothing.
    window->setProperty("leftPaneVisible", false);
    QCOMPARE(leftPane.count(), 3);

    QSignalSpy sharePanel(window, &QML::CommunicationsWindow::sharePanelVisibleChanged);
    window->setProperty("sharePanelVisible", false);
    QCOMPARE(sharePanel.count(), 1);
    QCOMPARE(sharePanel.at(0).at(0).toBool(), false);
    // The video panel comes back whenever its header is hidden.
    window->setProperty("videoPanelVisible", false);
    QVERIFY(window->videoPanelVisible());
}

void TestCommunicationsWindow::separatorsAreReused()
{
    signIn();
    CommunicationSession* session = place(AdaNumber, QStringLiteral("video"));
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    QML::BorderWidgetHandler* borders = window->borderWidgetHandler();
    const uint call = session->getState();
    for (int round = 0; round < 3; ++round) {
        session->setState(call | CommunicationSession::ChatState | CommunicationSession::SharingState);
        QCOMPARE(borders->inUseCount(), 2);
        session->setState(call);
        QCOMPARE(borders->inUseCount(), 0);
    }
    QCOMPARE(borders->createdCount(), 2);
    QWidget* first = window->findChild<QWidget*>(QStringLiteral("Border1"));
    QVERIFY(first);
    QVERIFY(!first->isVisibleTo(window));
    QCOMPARE(first->minimumWidth(), 1);
    QCOMPARE(first->maximumWidth(), 1);
    QVERIFY(first->styleSheet().startsWith(QLatin1String("background-color:")));
    QVERIFY(!first->styleSheet().contains(QLatin1String("%%")));
}

void TestCommunicationsWindow::securityBarWithClassifications()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    session->setCallSecurityClassificationsEnabled(true);
    QML::CommunicationsWindow* window = open(session);
    QVERIFY(window->pane(QStringLiteral("SecurityBar"))->isVisibleTo(window));

    // A chat alone needs the chat's classifications, which this session has not.
    QVERIFY(m_Rig->sim.service->calls().endCall(User, session->getId()));
    session->setState(CommunicationSession::ChatState);
    QVERIFY(!window->pane(QStringLiteral("SecurityBar"))->isVisibleTo(window));
}

void TestCommunicationsWindow::serviceClassificationsReachTheSecurityBar_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("offered") << QStringList {QStringLiteral("Public"), QStringLiteral("Secret")};
    QTest::newRow("none") << QStringList();
}

void TestCommunicationsWindow::serviceClassificationsReachTheSecurityBar()
{
    QFETCH(QStringList, offered);
    const QByteArray calls
        = QJsonDocument(QJsonObject {{QStringLiteral("classifications"), QJsonArray::fromStringList(offered)}})
              .toJson(QJsonDocument::Compact);
    signIn(Contacts + ", \"calls\": " + calls);
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QCOMPARE(session->getCallSecurityClassificationsEnabled(), !offered.isEmpty());
    QML::CommunicationsWindow* window = open(session);
    QCOMPARE(window->pane(QStringLiteral("SecurityBar"))->isVisibleTo(window), !offered.isEmpty());

    // The bar's menu lists what the service offers, in its order.
    auto* bar = qobject_cast<QML::View*>(window->pane(QStringLiteral("SecurityBar")));
    QVERIFY(bar);
    auto* model = qobject_cast<QAbstractItemModel*>(
        bar->viewContext()->contextProperty(QStringLiteral("callClassificationsModel")).value<QObject*>());
    QStringList listed;
    for (int row = 0; model && row < model->rowCount(); ++row)
        listed << model->index(row, 0).data().toString();
    QCOMPARE(listed, offered);
    if (offered.isEmpty())
        return;

    // A classification the user picks reaches the service, and the call then carries it.
    m_Rig->sim.service->clearRequests();
    session->setCurrentCallSecurityClassification(offered.last());
    QTRY_COMPARE(m_Rig->sim.service->requests(Vorn::Backend::Request::SetCallClassification).size(), 1);
    QTRY_COMPARE(session->getCall()->inCallSecurityClassification(), offered.last());
}

void TestCommunicationsWindow::maximizedWindowKeepsItsLimits()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->showMaximized();
    QTRY_VERIFY(window->isMaximized());
    const QSize maximized = window->size();

    // Neither a new minimum nor a resize while maximized.
    session->setState(session->getState() | CommunicationSession::ChatState | CommunicationSession::SharingState);
    QCOMPARE(window->minimumSize(), QSize(480, 150));
    QCOMPARE(window->size(), maximized);

    // Restored, the pass waits for the first size below the screen, then runs once.
    window->showNormal();
    QTRY_VERIFY(!window->isMaximized());
    session->setState(session->getState() & ~uint(CommunicationSession::SharingState));
    QCOMPARE(window->minimumSize(), QSize(480, 150));
    window->resize(700, 400);
    QTRY_COMPARE(window->minimumSize(), QSize(420, 290));
    QCOMPARE(window->size(), QSize(700, 400));
}

QTEST_MAIN(TestCommunicationsWindow)
#include "tst_communications_window.moc"
