#pragma once

#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "support/leak_check.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>

// The rooms of the account the main window's rooms tests sign in to.
namespace RoomsScene {

inline const QString User = QStringLiteral("ann@example.org");
inline const QString Team = QStringLiteral("team@rooms.example.org");
inline const QString Plaza = QStringLiteral("plaza@rooms.example.org");
inline const QString Mine = QStringLiteral("ann@myroom.example.org");

// Written with single quotes (see SimFixtures::json): the addresses hold "//".
inline const QByteArray Fixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'ann@example.org', 'password': 'pw1', 'displayName': 'Ann Example',"
    " 'presence': 'available',"
    " 'rooms': [{'jid': 'team@rooms.example.org', 'name': 'Team Room', 'owner': true},"
    "           {'jid': 'sales@rooms.example.org', 'name': 'Sales & Co'}],"
    " 'publicRooms': [{'jid': 'plaza@rooms.example.org', 'name': 'Plaza'}],"
    " 'myRoom': {'jid': 'ann@myroom.example.org', 'name': 'Ann Room', 'dialIn': '+1 555 0100',"
    "            'conferenceId': '4711', 'securityPin': '1234#', 'moderatorPin': '9999',"
    "            'webCollaboration': 'https://meet.example.org/ann?a=1&b=2', 'guests': true}}]}");

} // namespace RoomsScene

// The program signed in to a live service with the rooms pane shown, as the rooms tests share it:
// each test case starts from the fixture, signs in and shows the rooms, and signs out again.
class MainWindowRoomsFixture : public QObject
{
protected:
    // For initTestCase.
    void startProgram() { ApplicationSteps::startOn(m_Service, RoomsScene::Fixture); }

    // For init: rooms created, links reset and rooms listed are undone.
    void signInToTheRooms()
    {
        QVERIFY(m_Service.loadJson(RoomsScene::Fixture));
        m_Service.clearRequests();
        QGuiApplication::clipboard()->clear();
        ApplicationSteps::signIn(RoomsScene::User, QStringLiteral("pw1"));
        m_Window = ApplicationSteps::app()->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
        m_Scene = std::make_unique<QmlScene>(m_Window.data());
        QTRY_COMPARE(ApplicationSteps::app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
        QTRY_VERIFY(m_Window->isMyRoomReady());
        m_Window->showRoomsList();
        QTRY_VERIFY(list() && list()->isVisible());
        // Showing the pane asks for the list again.
        QTRY_COMPARE(m_Service.requests(Vorn::Backend::Request::ListRooms).size(), 1);
        QTRY_VERIFY(!m_Scene->item(QStringLiteral("roomsFetching"))->isVisible());
    }

    // For cleanup.
    void signOut()
    {
        Application* app = ApplicationSteps::app();
        m_Scene.reset();
        if (app->session()) {
            app->client()->signout();
            QTRY_VERIFY(!app->session());
            QTRY_VERIFY(!app->client()->getCurrentSession());
        }
        QTRY_VERIFY(!m_Window);
    }

    QQuickItem* list() const { return m_Scene->item(QStringLiteral("roomsListView")); }

    // The rows as shown, top to bottom: a header's title in brackets, else the room's name.
    QStringList shownRows() const
    {
        QMap<qreal, QString> byPosition;
        QList<QQuickItem*> items;
        SceneItems::collect(list(), &items);
        for (QQuickItem* item : items) {
            const bool header = item->objectName().startsWith(QLatin1String("roomGroup_"));
            if ((!header && !item->objectName().startsWith(QLatin1String("room_"))) || !item->isVisible())
                continue;
            // A room's name as text: a search marks its hit in rich text.
            const QString shown = header
                ? SceneItems::named(item, QStringLiteral("roomGroupTitle"))->property("text").toString()
                : item->property("shownName").toString();
            byPosition.insert(item->mapToItem(list(), QPointF(0, 0)).y(), header ? "[" + shown + "]" : shown);
        }
        return byPosition.values();
    }

    Vorn::Sessions::SessionManagerBase* session() const { return ApplicationSteps::app()->session(); }
    QAction* menuAction(int id) const { return ApplicationSteps::app()->getMenuActionProvider()->action(id); }

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};
