// The popup notices by keyboard, in the program's own application object over a live service, on a
// private X display where, as on a desktop, a window shown without activation leaves the keys where
// they were: a call that rings in while the user types takes no keys; F6 gives them to its popup, on
// its first answer button, Tab and Shift+Tab go between its buttons, each framed while it has the
// keys, Escape gives them back to where the user typed, and Space on Audio answers the call.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "support/comms_sessions.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using Popup = QML::CommunicationNotification;

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "numbers": {"work": "+49305551"}}],
     "calls": {}}
  ]
})";

// The open call popup of the session.
Popup* popupOf(const CommunicationSession* session)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<Popup*>(widget);
        if (popup && popup->isVisible() && popup->session() == session)
            return popup;
    }
    return nullptr;
}

// Keys as the user types them: to the focus widget of the active window.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

} // namespace

class TestNoticeKeysScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void callPopupAnsweredByKeyboardAlone();

private:
    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestNoticeKeysScene::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    m_Config = SimFixtures::config(QStringLiteral("t"), QMap<int, QString> {{85, "true"}});
    app()->signin(User, QStringLiteral("pw1"), m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestNoticeKeysScene::callPopupAnsweredByKeyboardAlone()
{
    QML::MainWindow* window = app()->mainWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window->windowHandle()));
    QQuickItem* search = SceneItems::named(window->view()->rootObject(), QStringLiteral("searchInput"));
    QVERIFY(search);
    search->forceActiveFocus();
    QTRY_VERIFY(search->hasActiveFocus());
    QQuickItem* typing = window->view()->quickWindow()->activeFocusItem();
    QVERIFY(typing);

    CommunicationSession* session = sessionOfCall(
        app()->session()->getCommsSessionController(), m_Service.calls().ringIn(User, QStringLiteral("+49305551")));
    QVERIFY(session);
    QTRY_VERIFY(popupOf(session));
    QPointer<Popup> popup = popupOf(session);
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    // The popup left the keys where they were.
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window));
    QCOMPARE(window->view()->quickWindow()->activeFocusItem(), typing);

    // The popup's control that has the keys, by name, marked when it shows no frame.
    const auto keyed = [&popup]() -> QString {
        if (!popup || QApplication::activeWindow() != popup.data())
            return QString();
        QQuickItem* item = popup->quickWindow()->activeFocusItem();
        if (!item)
            return QStringLiteral("(none)");
        QQuickItem* frame = SceneItems::named(item, QStringLiteral("keyFocusFrame"));
        return item->objectName() + (frame && frame->isVisible() ? QString() : QStringLiteral(" (unframed)"));
    };
    press(Qt::Key_F6);
    QTRY_COMPARE(keyed(), QStringLiteral("answerAudio"));
    press(Qt::Key_Tab);
    QTRY_COMPARE(keyed(), QStringLiteral("answerDecline"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(keyed(), QStringLiteral("answerAudio"));
    // Escape: back where the user typed; the call still rings.
    press(Qt::Key_Escape);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window));
    QTRY_COMPARE(window->view()->quickWindow()->activeFocusItem(), typing);
    QVERIFY(popup);
    QCOMPARE(m_Service.requests(Request::AnswerCall).size(), 0);

    press(Qt::Key_F6);
    QTRY_COMPARE(keyed(), QStringLiteral("answerAudio"));
    press(Qt::Key_Space);
    QTRY_COMPARE(m_Service.requests(Request::AnswerCall).size(), 1);
    QTRY_VERIFY(!popup);
    QTRY_COMPARE(session->callState(), int(CallBasePtr::Connected));
    m_Service.calls().endCall(User, session->getId());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestNoticeKeysScene>(argc, argv);
}

#include "tst_notice_keys_scene.moc"
