// The left pane of a communications window over a live service: the section headers write their
// heights into their views and fold what they head, the dial-in details show the room's numbers and
// unfold, and the participants section folds its view to the header.
#include "libqml/components/communications/communications_window.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using Vorn::Controllers::CommunicationSession;

namespace {

// An account with a My Room; the room's values become the own contact's.
QByteArray account(bool withDialIn)
{
    QByteArray room = "'myRoom': {'jid': 'x@myroom.example.net', 'name': 'X <Room> & Co', 'conferenceId': '4711'";
    if (withDialIn)
        room += ", 'dialIn': '+1 555 0100'";
    room += "}";
    return SimFixtures::oneAccount(SimFixtures::json(room.constData()));
}

} // namespace

class TstCommsWindowLeftPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void videoHeaderFoldsTheVideo();
    void chatHeaderFoldsTheChat();
    void dialInDetails_data();
    void dialInDetails();
    void participantsFoldToTheHeader();

private:
    // A session of the user's own My Room (with the own contact as its party), in these states.
    CommunicationSession* myRoomSession(uint state);
    QML::CommunicationsWindow* open(CommunicationSession* session);
    QQuickWidget* view(const char* pane) const;
    QQuickItem* item(const char* pane, const QString& name) const;
    void click(const char* pane, const QString& name);

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TstCommsWindowLeftPane::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TstCommsWindowLeftPane::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
}

void TstCommsWindowLeftPane::cleanup()
{
    m_Rig.reset();
}

CommunicationSession* TstCommsWindowLeftPane::myRoomSession(uint state)
{
    CommunicationSession* session = m_Rig->controller()->createSession(900);
    session->setContact(m_Rig->sim.session->contactsManager()->getContact(0));
    CommunicationSession::Roles roles;
    roles.myRoom = true;
    roles.ownMyRoom = true;
    roles.sessionOwner = true;
    session->setRoles(roles);
    session->setState(state);
    return session;
}

QML::CommunicationsWindow* TstCommsWindowLeftPane::open(CommunicationSession* session)
{
    m_Rig->open(session);
    m_Rig->window->resize(700, 500);
    m_Rig->window->showAndActivate();
    return QTest::qWaitForWindowExposed(m_Rig->window.data()) ? m_Rig->window.data() : nullptr;
}

QQuickWidget* TstCommsWindowLeftPane::view(const char* pane) const
{
    return qobject_cast<QQuickWidget*>(m_Rig->window->pane(QString::fromLatin1(pane)));
}

QQuickItem* TstCommsWindowLeftPane::item(const char* pane, const QString& name) const
{
    QQuickWidget* widget = view(pane);
    QQuickItem* root = widget ? widget->rootObject() : nullptr;
    return name.isEmpty() ? root : SceneItems::named(root, name);
}

void TstCommsWindowLeftPane::click(const char* pane, const QString& name)
{
    QQuickItem* target = item(pane, name);
    QVERIFY2(target, qPrintable(name));
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(view(pane), Qt::LeftButton, Qt::NoModifier, centre);
}

void TstCommsWindowLeftPane::videoHeaderFoldsTheVideo()
{
    m_Rig->signIn(account(true));
    QML::CommunicationsWindow* window = open(myRoomSession(CommunicationSession::ChatState));
    QVERIFY(window);
    QQuickWidget* header = view("VideoHeader");
    QQuickItem* root = item("VideoHeader", QString());
    QVERIFY(root);
    // Open: the header alone.
    QCOMPARE(header->minimumHeight(), 22);
    QCOMPARE(header->maximumHeight(), 22);
    QCOMPARE(item("VideoHeader", QStringLiteral("headerArrow"))->property("text").toString(), QStringLiteral("\u25BC"));

    // A window whose video has no header (nothing to fold it with) opens the video again, and the
    // header's scene follows.
    QSignalSpy changes(window, &QML::CommunicationsWindow::videoPanelVisibleChanged);
    window->setVideoPanelVisible(false);
    QTRY_COMPARE(changes.count(), 2);
    QVERIFY(window->videoPanelVisible());
    QCOMPARE(root->property("open").toBool(), true);
    QCOMPARE(header->maximumHeight(), 22);
}

void TstCommsWindowLeftPane::chatHeaderFoldsTheChat()
{
    m_Rig->signIn(account(true));
    QML::CommunicationsWindow* window = open(myRoomSession(CommunicationSession::ChatState));
    QVERIFY(window);
    CommunicationSession* session = window->getSession();
    QQuickWidget* header = view("ChatHeader");
    QCOMPARE(header->minimumHeight(), 22);
    QCOMPARE(header->maximumHeight(), 22);
    // Open while the chat is shown.
    QCOMPARE(item("ChatHeader", QStringLiteral("headerArrow"))->property("text").toString(), QStringLiteral("\u25BC"));
    QVERIFY(window->pane(QStringLiteral("ChatWidget"))->isVisibleTo(window));

    // The header is shown beside the second share back end only; here it is shown by hand.
    header->show();
    header->resize(200, 22);
    click("ChatHeader", QStringLiteral("headerMouseArea"));
    // The chat goes on, folded away.
    QTRY_VERIFY(!session->chatActivated());
    QVERIFY(session->chatActive());
    QCOMPARE(item("ChatHeader", QStringLiteral("headerArrow"))->property("text").toString(), QStringLiteral("\u25BA"));
    QTRY_VERIFY(!window->pane(QStringLiteral("ChatWidget"))->isVisibleTo(window));

    header->show();
    click("ChatHeader", QStringLiteral("headerMouseArea"));
    QTRY_VERIFY(session->chatActivated());
    QCOMPARE(item("ChatHeader", QStringLiteral("headerArrow"))->property("text").toString(), QStringLiteral("\u25BC"));
}

void TstCommsWindowLeftPane::dialInDetails_data()
{
    QTest::addColumn<bool>("dialIn");
    QTest::newRow("a room with a number") << true;
    QTest::newRow("a room without one") << false;
}

void TstCommsWindowLeftPane::dialInDetails()
{
    QFETCH(bool, dialIn);

    m_Rig->signIn(account(dialIn));
    QML::CommunicationsWindow* window
        = open(myRoomSession(CommunicationSession::ChatState | CommunicationSession::GroupState));
    QVERIFY(window);
    QQuickWidget* details = view("DetailsPane");
    QQuickItem* root = item("DetailsPane", QString());
    QVERIFY(root);
    QCOMPARE(root->isVisible(), dialIn);
    if (!dialIn) {
        QCOMPARE(root->property("detailsText").toString(), QString());
        QCOMPARE(details->property("preferredMinSize").toSize().height(), 0);
        return;
    }
    // The room's details as the window gives them, as text: the name's markup is not read.
    const QString text = window->getMyRoomInfo().trimmed();
    QVERIFY(text.contains(QLatin1String("X <Room> & Co")));
    QCOMPARE(item("DetailsPane", QStringLiteral("detailsText"))->property("text").toString(), text);
    QCOMPARE(item("DetailsPane", QStringLiteral("detailsText"))->property("textFormat").toInt(), int(Qt::PlainText));

    // Folded at first: the header and its line.
    QCOMPARE(details->minimumHeight(), 24);
    QCOMPARE(details->maximumHeight(), 24);
    const int textHeight = qRound(item("DetailsPane", QStringLiteral("detailsText"))->height());
    QCOMPARE(details->property("preferredMinSize").toSize().height(), 22 + textHeight + 6 + 2);

    details->show();
    details->resize(200, 24);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    click("DetailsPane", QStringLiteral("headerMouseArea"));
    // Unfolding takes 250 ms: not there at once, there in the end.
    QVERIFY(details->maximumHeight() < 22 + textHeight + 6 + 2);
    QTRY_COMPARE(details->maximumHeight(), 22 + textHeight + 6 + 2);
    QCOMPARE(details->minimumHeight(), details->maximumHeight());
}

void TstCommsWindowLeftPane::participantsFoldToTheHeader()
{
    m_Rig->signIn(account(true));
    CommunicationSession* session = myRoomSession(CommunicationSession::ChatState | CommunicationSession::GroupState);
    QML::CommunicationsWindow* window = open(session);
    QVERIFY(window);
    QStandardItemModel participants;
    window->setParticipants(&participants);
    QQuickWidget* pane = view("ParticipantsPane");
    QVERIFY(item("ParticipantsPane", QString()));
    QVERIFY(pane->isVisibleTo(window));
    QCOMPARE(item("ParticipantsPane", QString())->property("showParticipants").toBool(), true);
    // The layout pass's limits: at least 205 x 150 for the user's own My Room.
    QCOMPARE(pane->minimumHeight(), 150);

    click("ParticipantsPane", QStringLiteral("headerMouseArea"));
    QTRY_COMPARE(item("ParticipantsPane", QString())->property("showParticipants").toBool(), false);
    QCOMPARE(pane->minimumHeight(), 24);
    QCOMPARE(pane->maximumHeight(), 24);

    click("ParticipantsPane", QStringLiteral("headerMouseArea"));
    QTRY_COMPARE(pane->minimumHeight(), pane->property("preferredMinSize").toSize().height());
    QCOMPARE(pane->maximumHeight(), pane->property("preferredMaxSize").toSize().height());
    QVERIFY(pane->minimumHeight() > 24);
}

QTEST_MAIN(TstCommsWindowLeftPane)
#include "tst_comms_window_left_pane.moc"
