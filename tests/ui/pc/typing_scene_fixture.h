#pragma once

#include "Widgets/Notifications/notification.h"
#include "application.h"
#include "application_steps.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/main_window.h"
#include "libqml/components/presence_request_dialog.h"
#include "password_change_notification.h"
#include "session_scope.h"
#include "support/leak_check.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"
#include "vorn/backend/chat_record.h"
#include "vorn/configuration/config_id.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

// The program's own application object signed in over the simulated service on a real window
// system, as the tests of where the user's keys go share it: Ann with Ada (1, a number and an IM
// address) and Cleo (2, an IM address), chat and calls with windows, video, the service
// interface's password notice, and an add-in the user accepted. Each case starts with the main
// window active and ends with no communication, window or popup left.
class TypingSceneFixture : public QObject
{
protected:
    static QString user() { return QStringLiteral("ann@example.org"); }

    // For initTestCase.
    void startAndSignIn()
    {
        ApplicationSteps::startOn(m_Service, fixture());
        m_Config = SimFixtures::config(QStringLiteral("t"),
            QMap<int, QString> {{6, "true"}, {81, "true"}, {85, "true"},
                {int(Vorn::Configuration::Id::VideoCalls), "true"}, {129, "true"}, {302, "true"}, {361, "true"},
                {int(Vorn::Configuration::Id::IvqProfilePath), QStringLiteral("/ivq/profile")}});
        Vorn::ApiProvider::ConnectorData* addin = ApplicationSteps::app()->addinsController()->addConnector(
            QStringLiteral("Desk Notes"), QString(), QString(), QStringLiteral("1.0"));
        addin->setState(Vorn::ApiProvider::ConnectorData::Accepted);
        addin->setConnected(true);
        ApplicationSteps::signInWith(m_Config.get(), user(), QStringLiteral("pw1"));
        m_Window = ApplicationSteps::app()->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
    }

    // For init.
    void activateMainWindow()
    {
        m_Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    }

    // For cleanup.
    void endCommunications()
    {
        Application* app = ApplicationSteps::app();
        for (const Vorn::Backend::CallRecord& call : m_Service.calls().calls(user()))
            m_Service.calls().endCall(user(), call.session);
        QTRY_VERIFY(m_Service.calls().calls(user()).isEmpty());
        for (QML::CommunicationsWindow* window : app->communicationsWindowManager()->windows())
            window->close();
        QTRY_VERIFY(app->communicationsWindowManager()->windows().isEmpty());
        if (QML::PresenceRequestDialog* requests = app->sessionScope()->presenceRequestDialog())
            requests->hide();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QML::CommunicationNotification*>(widget)
                || qobject_cast<Widgets::Notifications::Notification*>(widget)
                || qobject_cast<Dialogs::PasswordChangeNotification*>(widget))
                widget->close();
    }

    // For cleanupTestCase.
    void signOut()
    {
        ApplicationSteps::signOut();
        ZARN_VERIFY_NO_LEAKS();
    }

    // The user selects the contact in the main window and takes one of its actions, as with the
    // bottom bar's buttons; the window that opens for it.
    void openWith(int contactId, Vorn::Actions::Action::Id action, QPointer<QML::CommunicationsWindow>* opened)
    {
        QmlScene scene(m_Window.data());
        QTRY_VERIFY_WITH_TIMEOUT(scene.item(QStringLiteral("contact_%1").arg(contactId)), 10000);
        scene.click(QStringLiteral("contact_%1").arg(contactId));
        Utils::CommunicationsWindowManager* manager = ApplicationSteps::app()->communicationsWindowManager();
        const int before = manager->windows().size();
        Vorn::Actions::Provider* provider = m_Window->actionsProvider();
        QTRY_VERIFY(provider->getActionById(action) && provider->getActionById(action)->isEnabled());
        // Once: QTRY_VERIFY would run a condition with an effect more than once.
        QVERIFY(provider->trigger(action));
        QTRY_VERIFY_WITH_TIMEOUT(manager->windows().size() > before, 10000);
        *opened = manager->windows().constLast();
    }

    void openChatWith(int contactId, QPointer<QML::CommunicationsWindow>* opened)
    {
        openWith(contactId, Vorn::Actions::Action::Chat, opened);
    }

    // The user's own call to the contact, whose window comes up with the keyboard, and its session.
    void placeCall(
        int contactId, Vorn::Actions::Action::Id action, QPointer<QML::CommunicationsWindow>* opened, int* session)
    {
        openWith(contactId, action, opened);
        QVERIFY(*opened);
        QVERIFY(QTest::qWaitForWindowActive(opened->data()));
        QTRY_COMPARE_WITH_TIMEOUT(m_Service.calls().calls(user()).size(), 1, 10000);
        *session = m_Service.calls().calls(user()).constFirst().session;
    }

    // What the user sent in the chats, oldest first.
    QStringList sentTexts() const
    {
        QStringList texts;
        for (const Vorn::Backend::ChatMessageRecord& message : m_Service.chat().messages(user()))
            if (!message.incoming)
                texts << message.text;
        return texts;
    }

    // Keys as the window system hands them: to the window that has the keyboard.
    static void typeIntoFocusWindow(const QString& text)
    {
        for (const QChar c : text) {
            QWindow* focus = QGuiApplication::focusWindow();
            QVERIFY2(focus, "no window has the keyboard");
            QTest::keyClick(focus, c.toLatin1());
        }
    }

    static void pressIntoFocusWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* focus = QGuiApplication::focusWindow();
        QVERIFY2(focus, "no window has the keyboard");
        QTest::keyClick(focus, key, modifiers);
    }

    static QQuickItem* chatItem(QML::CommunicationsWindow* window, const QString& objectName)
    {
        auto* view = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("ChatWidget")));
        return view ? SceneItems::named(view->rootObject(), objectName) : nullptr;
    }

    // The chat's conversation page has loaded.
    static bool pageReady(QML::CommunicationsWindow* window)
    {
        QQuickItem* loader = chatItem(window, QStringLiteral("pageLoader"));
        QObject* page = loader ? loader->property("item").value<QObject*>() : nullptr;
        return page && page->property("ready").toBool();
    }

    static QString inputText(QML::CommunicationsWindow* window)
    {
        QQuickItem* input = chatItem(window, QStringLiteral("messageInput"));
        return input ? input->property("text").toString() : QString();
    }

    // The popup of that kind that shows, or null.
    template <typename Popup> static Popup* shownPopup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<Popup*>(widget); popup && popup->isVisible())
                return popup;
        return nullptr;
    }

    // Whether a notice that says that shows.
    static bool noticeSays(const QString& text)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<Widgets::Notifications::Notification*>(widget) && widget->isVisible())
                for (const QLabel* label : widget->findChildren<QLabel*>())
                    if (label->text() == text)
                        return true;
        return false;
    }

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    QPointer<QML::MainWindow> m_Window;

private:
    static QByteArray fixture()
    {
        return R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+49 30 555"}},
                  {"id": 2, "firstName": "Cleo", "lastName": "Young", "im": "cleo@example.org"}],
     "chat": {"deliverAfterMs": 20, "timeoutMs": 60000}}
  ]
})";
    }
};
