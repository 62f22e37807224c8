// A guest asks to join the user's My Room, over a live service: the room's window announces it in
// the guest popup, whose Accept lets the guest in and whose Decline turns it away, as the guest's
// row in the window's participant list does; the popup goes once the guest no longer waits, however
// that came.
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/backend/occupant_record.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/sim/rooms_domain.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::OccupantRecord;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Popup = QML::CommunicationNotification;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString MyRoom = QStringLiteral("x@myroom.example.net");
const QString Guest = QStringLiteral("joanna@guest.example.net");

QByteArray account(bool guests)
{
    return SimFixtures::oneAccount(
        QByteArray("\"myRoom\": {\"jid\": \"x@myroom.example.net\", \"name\": \"X's Room\", \"guests\": ")
        + (guests ? "true" : "false") + "}");
}

// The guest's affiliation in the room as the service keeps it; -1 when it is not there.
int affiliationAtTheService(const Vorn::Sim::Service& service)
{
    for (const OccupantRecord& occupant : service.rooms().occupants(MyRoom)) {
        if (occupant.address == Guest)
            return occupant.affiliation;
    }
    return -1;
}

} // namespace

class TestGuestRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answerReachesTheService_data();
    void answerReachesTheService();
    void rowButtonsAnswerTheGuest_data();
    void rowButtonsAnswerTheGuest();
    void popupGoesWhenTheGuestLeaves();
    void guestWaitingBeforeTheRoomOpensIsAnnounced();
    void knockNeedsARoomThatAdmitsGuests();

private:
    // Signs in and enters the user's My Room; its session once its window is there.
    CommunicationSession* enterMyRoom(bool guests = true);
    // Enters the user's My Room, signed in already.
    CommunicationSession* joinMyRoom();
    // The guest popups shown now.
    static QList<Popup*> guestPopups();
    void click(Popup* popup, const QString& name);

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestGuestRequests::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TestGuestRequests::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
}

void TestGuestRequests::cleanup()
{
    for (Popup* popup : guestPopups())
        delete popup;
    m_Rig.reset();
}

CommunicationSession* TestGuestRequests::enterMyRoom(bool guests)
{
    return m_Rig->signInWired(account(guests)) ? joinMyRoom() : nullptr;
}

CommunicationSession* TestGuestRequests::joinMyRoom()
{
    Vorn::Controllers::CommsSessionController* controller = m_Rig->controller();
    controller->getRequestChannel()->send(
        Request::JoinRoom, {{QStringLiteral("jid"), MyRoom}}, controller, nullptr, nullptr);
    CommunicationSession* found = nullptr;
    const bool entered = QTest::qWaitFor([&] {
        for (CommunicationSession* session : controller->commsList()) {
            const Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
            if (chat && chat->isGroupChat() && chat->getRoomAddress().compare(MyRoom, Qt::CaseInsensitive) == 0
                && m_Rig->manager->getCommsWindow(session))
                found = session;
        }
        return found != nullptr;
    });
    return entered ? found : nullptr;
}

QList<Popup*> TestGuestRequests::guestPopups()
{
    QList<Popup*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<Popup*>(widget);
        if (popup && popup->type() == Popup::GuestNotification && popup->isVisible())
            popups << popup;
    }
    return popups;
}

void TestGuestRequests::click(Popup* popup, const QString& name)
{
    // The buttons' row places them at the next frame, once the guest's name has shown Accept: until
    // then Accept lies under Decline, where a click lands on Decline.
    QQuickWindow* scene = popup->quickWindow();
    QSignalSpy frame(scene, &QQuickWindow::afterRendering);
    scene->update();
    QVERIFY(frame.wait());
    QQuickItem* target = SceneItems::named(popup->rootObject(), name);
    QVERIFY2(target && target->isVisible(), qPrintable(name));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestGuestRequests::answerReachesTheService_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("affiliation"); // the guest's at the service afterwards, -1 gone

    QTest::newRow("accept") << QStringLiteral("acceptButton") << int(Request::AdmitGuest) << int(OccupantRecord::Guest);
    QTest::newRow("decline") << QStringLiteral("declineButton") << int(Request::TurnAwayGuest) << -1;
}

void TestGuestRequests::answerReachesTheService()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(int, affiliation);

    CommunicationSession* session = enterMyRoom();
    QVERIFY(session);
    QVERIFY(guestPopups().isEmpty());
    QVERIFY(m_Rig->sim.service->rooms().guestKnocks(User, Guest, QStringLiteral("Joanna <b>Guest</b>")));
    QTRY_COMPARE(guestPopups().size(), 1);
    QPointer<Popup> popup = guestPopups().first();
    QCOMPARE(popup->session(), session);
    QQuickItem* text = SceneItems::named(popup->rootObject(), QStringLiteral("guestText"));
    QVERIFY(text);
    QTRY_COMPARE(text->property("text").toString(),
        QStringLiteral("\u2068Joanna <b>Guest</b>\u2069 (guest) requests to join your room."));
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    // The room's list shows the guest waiting.
    Vorn::Data::CommsSessionParticipant* row = session->getParticipants()->getParticipantByAddress(Guest);
    QVERIFY(row);
    QCOMPARE(row->getChatAffiliation(), Vorn::Data::CommsSessionParticipant::GuestPending);

    m_Rig->sim.service->clearRequests();
    click(popup, button);
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::Kind(kind)).size(), 1);
    const QVariantMap payload = m_Rig->sim.service->requests(Request::Kind(kind)).first().payload;
    QCOMPARE(payload.value(QStringLiteral("guest")).toString(), Guest);
    QCOMPARE(payload.value(QStringLiteral("jid")).toString().toLower(), MyRoom);
    QTRY_COMPARE(affiliationAtTheService(*m_Rig->sim.service), affiliation);
    QTRY_VERIFY(!popup);
    if (affiliation == int(OccupantRecord::Guest)) {
        QTRY_COMPARE(session->getParticipants()->getParticipantByAddress(Guest)->getChatAffiliation(),
            Vorn::Data::CommsSessionParticipant::Guest);
    } else {
        QTRY_VERIFY(!session->getParticipants()->getParticipantByAddress(Guest));
    }
    // The guest knocked once: an answer given is not asked again.
    QVERIFY(guestPopups().isEmpty());
}

void TestGuestRequests::rowButtonsAnswerTheGuest_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("affiliation"); // the guest's at the service afterwards, -1 gone

    QTest::newRow("accept") << QStringLiteral("guestAcceptButton") << int(Request::AdmitGuest)
                            << int(OccupantRecord::Guest);
    QTest::newRow("decline") << QStringLiteral("guestDeclineButton") << int(Request::TurnAwayGuest) << -1;
}

// The waiting guest's row in the room's participant list has its own Accept and Decline.
void TestGuestRequests::rowButtonsAnswerTheGuest()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(int, affiliation);

    CommunicationSession* session = enterMyRoom();
    QVERIFY(session);
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    QVERIFY(window);
    window->setParticipants(session->getParticipants());
    window->resize(700, 500);
    window->showAndActivate();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* list = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("ParticipantsPane")));
    QVERIFY(list && list->rootObject());
    QVERIFY(m_Rig->sim.service->rooms().guestKnocks(User, Guest, QStringLiteral("Joanna")));
    // The shown buttons of that name: the guest's row only.
    const auto shown = [list, &button] {
        QList<QQuickItem*> found;
        QList<QQuickItem*> items;
        SceneItems::collect(list->rootObject(), &items);
        for (QQuickItem* item : items) {
            if (item->objectName() == button && item->isVisible())
                found << item;
        }
        return found;
    };
    QTRY_COMPARE(shown().size(), 1);
    QQuickItem* target = shown().first();
    QTRY_VERIFY(target->mapToScene(QPointF(0, 0)).y() >= 0);

    m_Rig->sim.service->clearRequests();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::Kind(kind)).size(), 1);
    const QVariantMap payload = m_Rig->sim.service->requests(Request::Kind(kind)).first().payload;
    QCOMPARE(payload.value(QStringLiteral("guest")).toString(), Guest);
    QCOMPARE(payload.value(QStringLiteral("jid")).toString().toLower(), MyRoom);
    QTRY_COMPARE(affiliationAtTheService(*m_Rig->sim.service), affiliation);
    // Answered: the row no longer offers either button.
    QTRY_VERIFY(shown().isEmpty());
}

void TestGuestRequests::popupGoesWhenTheGuestLeaves()
{
    CommunicationSession* session = enterMyRoom();
    QVERIFY(session);
    QVERIFY(m_Rig->sim.service->rooms().guestKnocks(User, Guest, QStringLiteral("Joanna")));
    QTRY_COMPARE(guestPopups().size(), 1);
    QPointer<Popup> popup = guestPopups().first();
    QVERIFY(m_Rig->sim.service->rooms().occupantLeaves(MyRoom, Guest));
    QTRY_VERIFY(!popup || !popup->isVisible());
    // Turning away a guest who is gone: the service has nobody to turn away.
    m_Rig->sim.service->clearRequests();
    session->guests()->turnAway(Guest);
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::TurnAwayGuest).size(), 1);
    QCOMPARE(affiliationAtTheService(*m_Rig->sim.service), -1);
}

// A guest who knocked before the user entered the room waits there already when its window first
// opens: announced as one who knocks later, and let in from that popup.
void TestGuestRequests::guestWaitingBeforeTheRoomOpensIsAnnounced()
{
    QVERIFY(m_Rig->signInWired(account(true)));
    QVERIFY(m_Rig->sim.service->rooms().guestKnocks(User, Guest, QStringLiteral("Joanna")));
    CommunicationSession* session = joinMyRoom();
    QVERIFY(session);
    QTRY_VERIFY(session->getParticipants()->getParticipantByAddress(Guest));
    QCOMPARE(session->getParticipants()->getParticipantByAddress(Guest)->getChatAffiliation(),
        Vorn::Data::CommsSessionParticipant::GuestPending);
    QTRY_COMPARE(guestPopups().size(), 1);
    Popup* popup = guestPopups().first();
    QCOMPARE(popup->session(), session);
    QTRY_COMPARE(SceneItems::named(popup->rootObject(), QStringLiteral("guestText"))->property("text").toString(),
        QStringLiteral("\u2068Joanna\u2069 (guest) requests to join your room."));
    m_Rig->sim.service->clearRequests();
    click(popup, QStringLiteral("acceptButton"));
    QTRY_COMPARE(affiliationAtTheService(*m_Rig->sim.service), int(OccupantRecord::Guest));
    QTRY_VERIFY(guestPopups().isEmpty());
}

void TestGuestRequests::knockNeedsARoomThatAdmitsGuests()
{
    QVERIFY(enterMyRoom(false));
    QVERIFY(!m_Rig->sim.service->rooms().guestKnocks(User, Guest, QStringLiteral("Joanna")));
    QVERIFY(m_Rig->sim.service->rooms().occupants(MyRoom).size() >= 1);
    QCOMPARE(affiliationAtTheService(*m_Rig->sim.service), -1);
}

QTEST_MAIN(TestGuestRequests)
#include "tst_guest_requests.moc"
