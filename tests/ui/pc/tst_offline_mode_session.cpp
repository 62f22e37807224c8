// The service's offline mode as the user meets it, over the program's own application object on
// a simulated service: while the service pauses chat and presence on purpose, the main window
// shows no connection fault (no "Chat unavailable" in the error banner, the contact list not
// waiting for its roster, the own presence still reachable and its availability menu enabled),
// unlike a chat connection that is lost; when offline mode ends, everything is as before.
#include "Models/error_info_model.h"
#include "Providers/factory.h"
#include "Utils/presence/presence_helper.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "support/scene_items.h"
#include "vorn/client.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/sim/service.h"

#include <QMenu>
#include <QQuickItem>
#include <QtTest>

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+49 30 555"}}]}
  ]
})";

using ApplicationSteps::app;
using ApplicationSteps::bannerTitles;
using Vorn::Sessions::SubSession;

// What the window shows of chat and presence: offline mode, the banner's chat row, the contact
// list waiting for its roster ("Retrieving..."), the own presence flag reachable (its tip "My
// Presence Info", else "Presence disabled due to connectivity issues") and the availability menu
// enabled.
struct Shown
{
    bool offlineMode = false;
    bool chatFault = false;
    bool waitingForRoster = false;
    bool presenceReachable = true;
    bool availabilityMenu = true;

    bool operator==(const Shown& other) const
    {
        return offlineMode == other.offlineMode && chatFault == other.chatFault
            && waitingForRoster == other.waitingForRoster && presenceReachable == other.presenceReachable
            && availabilityMenu == other.availabilityMenu;
    }
};

Shown shown(const QML::MainWindow& window)
{
    Shown now;
    now.offlineMode = window.offlineMode();
    now.chatFault = bannerTitles(window).contains(QStringLiteral("Chat unavailable"));
    now.waitingForRoster = !window.property("rosterReceived").toBool();
    // The own presence flag of the scene: its tip and its menu follow this.
    const QQuickItem* icon = SceneItems::named(window.view()->rootObject(), QStringLiteral("ownPresenceIcon"));
    now.presenceReachable = icon && icon->parentItem()->property("reachable").toBool();
    const Utils::PresenceHelper* presence = app()->factory() ? app()->factory()->presenceHelper() : nullptr;
    now.availabilityMenu = presence && presence->menu() && presence->menu()->isEnabled();
    return now;
}

} // namespace

namespace QTest {
template <> char* toString(const Shown& value)
{
    return qstrdup(QStringLiteral("offline mode %1, chat fault %2, waiting for the roster %3, presence reachable %4, "
                                  "availability menu %5")
                       .arg(value.offlineMode)
                       .arg(value.chatFault)
                       .arg(value.waitingForRoster)
                       .arg(value.presenceReachable)
                       .arg(value.availabilityMenu)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestOfflineModeSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void offlineModeIsAPauseNotAFault();
    void offlineModeHeldAtSignIn();

private:
    void signIn();

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
};

void TestOfflineModeSession::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestOfflineModeSession::signIn()
{
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QTRY_VERIFY(m_Window->view() && m_Window->view()->rootObject());
    QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
}

void TestOfflineModeSession::cleanup()
{
    m_Service.presence().setOfflineMode(User, false);
    m_Service.sessions().setSubSessionUp(User, SubSession::XMPP, true);
    ApplicationSteps::signOut();
    QTRY_VERIFY(!m_Window);
}

void TestOfflineModeSession::offlineModeIsAPauseNotAFault()
{
    signIn();
    const Shown normal;
    QTRY_COMPARE(shown(*m_Window), normal);

    QSignalSpy changed(m_Window.data(), &QML::MainWindow::offlineModeChanged);
    QVERIFY(m_Service.presence().setOfflineMode(User, true));
    Shown paused;
    paused.offlineMode = true;
    QTRY_VERIFY(!m_Window->property("xmppConnected").toBool());
    QTRY_COMPARE(shown(*m_Window), paused);
    QCOMPARE(changed.size(), 1);

    // The pause ends: chat is back, nothing is left of it.
    QVERIFY(m_Service.presence().setOfflineMode(User, false));
    QTRY_VERIFY(m_Window->property("xmppConnected").toBool());
    QTRY_COMPARE(shown(*m_Window), normal);
    QCOMPARE(changed.size(), 2);

    // A chat connection lost without offline mode is a fault, and shown as one.
    QVERIFY(m_Service.sessions().setSubSessionUp(User, SubSession::XMPP, false));
    Shown lost;
    lost.chatFault = true;
    lost.waitingForRoster = true;
    lost.presenceReachable = false;
    lost.availabilityMenu = false;
    QTRY_COMPARE(shown(*m_Window), lost);
    QVERIFY(m_Service.sessions().setSubSessionUp(User, SubSession::XMPP, true));
    QTRY_COMPARE(shown(*m_Window), normal);
    QCOMPARE(changed.size(), 2);
}

void TestOfflineModeSession::offlineModeHeldAtSignIn()
{
    QVERIFY(m_Service.presence().setOfflineMode(User, true));
    signIn();
    Shown paused;
    paused.offlineMode = true;
    QTRY_COMPARE(shown(*m_Window), paused);
    QVERIFY(m_Service.presence().setOfflineMode(User, false));
    QTRY_COMPARE(shown(*m_Window), Shown());
}

int main(int argc, char* argv[])
{
    return runInIsolatedHome<TestOfflineModeSession>(argc, argv);
}

#include "tst_offline_mode_session.moc"
