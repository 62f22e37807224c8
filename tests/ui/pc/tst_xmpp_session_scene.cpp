// The whole program on one's own XMPP server: the login window chooses the XMPP configuration and
// an xmpp:// address, and the main window lists the roster with live presence.
#include "Dialogs/message_window_test_answer.h"
#include "Models/error_info_model.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "support/private_xmpp_server.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/xmpp_peer.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/xmpp/client.h"

#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;

const QString AlicePassword = QStringLiteral("alice-secret");
const QString BobPassword = QStringLiteral("bob-secret");

QUrl presenceIcon(QQuickItem* row)
{
    QQuickItem* icon = row ? SceneItems::named(row, QStringLiteral("presenceIcon")) : nullptr;
    return icon ? icon->property("source").toUrl() : QUrl();
}

QString statusText(QQuickItem* row)
{
    QQuickItem* status = row ? SceneItems::named(row, QStringLiteral("contactStatus")) : nullptr;
    return status ? status->property("text").toString() : QString();
}

} // namespace

class TestXmppSessionScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void signsInAndListsTheRosterWithPresence();
    void serverGoingAwayShowsInTheBannerUntilItIsBack();

private:
    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    XmppPeer m_Bob;
};

void TestXmppSessionScene::initTestCase()
{
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("alice"),
            {{m_Server.jid(QStringLiteral("bob")), QStringLiteral("Bob Builder"), {QStringLiteral("Team")}}}, &error),
        qPrintable(error));
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("bob"), {{m_Server.jid(QStringLiteral("alice")), QString(), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    // The program's client trusts the system's authorities, which now hold the test's.
    m_Server.trustCaCertificate();
    QVERIFY2(m_Bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    m_Bob.setPresence(QXmppPresence::Away, QStringLiteral("At lunch"));
    QVERIFY(m_Bob.sync());

    Dialogs::MessageWindowTestAnswer noBoxes;
    QVERIFY(app()->initialize());
    QVERIFY(noBoxes.shown().isEmpty());
}

void TestXmppSessionScene::cleanupTestCase()
{
    if (app()->session())
        ApplicationSteps::signOut();
    m_Server.printLogIfFailed();
}

void TestXmppSessionScene::signsInAndListsTheRosterWithPresence()
{
    Dialogs::MessageWindowTestAnswer noBoxes;
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("XMPP"));
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()));
    ApplicationSteps::submitLogin(m_Server.jid(QStringLiteral("alice")), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), XmppPeer::Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    QCOMPARE(app()->session()->getConfig()->getName(), QStringLiteral("XMPP"));
    Vorn::Sessions::SubSession* xmpp = app()->session()->getSubSession(Vorn::Sessions::SubSession::XMPP);
    QVERIFY(xmpp && xmpp->isEnabled());
    QTRY_COMPARE(xmpp->getState(), Vorn::Sessions::SubSession::Connected);
    // The debug console's client is the stream's own.
    auto* client = qobject_cast<Vorn::Xmpp::Client*>(xmpp->xmppClient());
    QVERIFY(client && client->xmppStreamForDebugConsole());

    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QmlScene scene(window);
    QTRY_COMPARE(SceneItems::shownContactNames(scene.item(QStringLiteral("contactList"))),
        QStringList {QStringLiteral("Bob Builder")});
    QQuickItem* bob = scene.item(QStringLiteral("contact_1"));
    QVERIFY(bob);
    QTRY_COMPARE(presenceIcon(bob), QUrl(QStringLiteral("qrc:/presence/presence_away_small.png")));
    QTRY_COMPARE(statusText(bob), QStringLiteral("At lunch"));

    // Bob's presence changes on the server; the row follows.
    m_Bob.setPresence(QXmppPresence::Online, QStringLiteral("Back"));
    QTRY_COMPARE_WITH_TIMEOUT(
        presenceIcon(bob), QUrl(QStringLiteral("qrc:/presence/presence_present_small.png")), XmppPeer::Timeout);
    QTRY_COMPARE(statusText(bob), QStringLiteral("Back"));

    // And the other way: bob sees alice online.
    QVERIFY(m_Bob.waitForPresence(m_Server.jid(QStringLiteral("alice"))));
}

void TestXmppSessionScene::serverGoingAwayShowsInTheBannerUntilItIsBack()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    Models::ErrorInfoModel* banner = window->errorInfoModel();
    QVERIFY(banner);
    QTRY_COMPARE(banner->rowCount(), 0);
    Vorn::Sessions::SubSession* xmpp = app()->session()->getSubSession(Vorn::Sessions::SubSession::XMPP);

    // The stream drops: the session reconnects with its ticket while the banner says so.
    m_Server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(xmpp->getState(), Vorn::Sessions::SubSession::Reconnecting, XmppPeer::Timeout);
    QTRY_VERIFY(banner->rowCount() > 0);
    QTRY_VERIFY(!xmpp->xmppClient());
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(xmpp->getState(), Vorn::Sessions::SubSession::Connected, XmppPeer::Timeout);
    QTRY_COMPARE(banner->rowCount(), 0);
    QVERIFY(qobject_cast<Vorn::Xmpp::Client*>(xmpp->xmppClient()));
    QCOMPARE(app()->mainWindow(), window);
    QmlScene scene(window);
    QTRY_COMPARE(SceneItems::shownContactNames(scene.item(QStringLiteral("contactList"))),
        QStringList {QStringLiteral("Bob Builder")});

    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestXmppSessionScene>(argc, argv);
}

#include "tst_xmpp_session_scene.moc"
