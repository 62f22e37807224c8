#pragma once

#include "Dialogs/message_window.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <algorithm>
#include <memory>

// The signed-in main window of the program's own application object over the simulated service, as
// the main window's scene tests share it: each test case signs in, starts on the contacts and signs
// out again.
class MainWindowSceneFixture : public QObject
{
protected:
    static QString user() { return QStringLiteral("ann@example.org"); }

    // What the main actions provider reported as triggered.
    struct Triggered
    {
        int id = 0;
        QList<Vorn::Actions::Source*> sources;
    };

    // For initTestCase.
    void startProgram() { ApplicationSteps::startOn(m_Service, fixture()); }

    // For init.
    void signIn()
    {
        ApplicationSteps::signIn(user(), QStringLiteral("pw1"));
        m_Window = ApplicationSteps::app()->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
        m_Scene = std::make_unique<QmlScene>(m_Window.data());
        // The window comes back on the view an earlier test chose (the dial pad's, say): each starts
        // on the contacts.
        m_Window->setActiveView(QStringLiteral("contactsView"));
        QTRY_VERIFY(row(4));

        m_Triggered.clear();
        connect(m_Window->actionsProvider(), &Vorn::Actions::Provider::actionTriggered, this,
            [this](Vorn::Actions::ActionData& data, Vorn::Actions::Source& source) {
                auto* composite = qobject_cast<Vorn::Actions::ContactSourceComposite*>(&source);
                m_Triggered.append(
                    {data.getId(), composite ? composite->getSources() : QList<Vorn::Actions::Source*>()});
            });
    }

    // For cleanup.
    void signOut()
    {
        Application* app = ApplicationSteps::app();
        m_Scene.reset();
        if (app->session()) {
            app->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
            QTRY_VERIFY(!app->session());
            QTRY_VERIFY(!app->client()->getCurrentSession());
        }
        QTRY_VERIFY(!m_Window);
        // A box a test's call left (the machine may have no audio device) would keep the activation
        // from the next test's window.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<Dialogs::MessageWindow*>(window))
                window->close();
        }
    }

    QQuickItem* row(int contactId) const { return m_Scene->item(QStringLiteral("contact_%1").arg(contactId)); }

    QStringList shownNames() const
    {
        return SceneItems::shownContactNames(m_Scene->item(QStringLiteral("contactList")));
    }

    // The bottom bar's buttons, by action id, as shown.
    QList<int> buttonIds() const
    {
        QList<int> ids;
        QList<QQuickItem*> items;
        SceneItems::collect(m_Scene->item(QStringLiteral("communicationButtons")), &items);
        for (QQuickItem* item : items) {
            if (item->objectName().startsWith(QLatin1String("action")) && item->isVisible())
                ids << item->objectName().mid(6).toInt();
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
    QList<Triggered> m_Triggered;

private:
    // Team: Ada 1, Bert 2; Family: Cleo 3; no group: Dirk 4, who has neither a number nor an IM
    // address, so only his profile can be shown.
    static QByteArray fixture()
    {
        return R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "groups": ["Team", "Family"],
     "contacts": [
       {"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
        "numbers": {"work": "+49 (30) 5550-101"}, "groups": ["Team"], "presence": "available",
        "location": "Berlin"},
       {"id": 2, "firstName": "Bert", "lastName": "Zander", "im": "bert@example.org",
        "numbers": {"work": "+1 555 0102"}, "groups": ["Team"], "presence": "away", "status": "Back at 2"},
       {"id": 3, "firstName": "Cleo", "lastName": "Young", "numbers": {"work": "+49 (30) 777"},
        "groups": ["Family"]},
       {"id": 4, "firstName": "Dirk", "lastName": "Xu"}
     ]}
  ]
})";
    }
};
