// The whole program on one's own SIP server with a presence server: the login address watches a
// line, the Team Telephony window lists it, and its state follows a call to it through the proxy.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/blf_window.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/tool_windows.h"
#include "sip_program_steps.h"
#include "support/main_window_parts.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sip_peer_process.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Vorn::Contacts::IContact;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
// The watched colleague: a number, as the dial pad takes digits only.
const QString Colleague = QStringLiteral("2002");
const QString ColleaguePassword = QStringLiteral("colleague-secret");

// A row's text: the name, isolated from the text around it, and the line's state.
QString shown(const QString& state)
{
    return QStringLiteral("\u2068%1\u2069 (%2)").arg(Colleague, state);
}

} // namespace

class TestSipTeamTelephonyScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void watchedLineFollowsACallToIt();

private:
    IContact* line() const;
    QString rowText() const;

    PrivateKamailio m_Server;
};

void TestSipTeamTelephonyScene::initTestCase()
{
    m_Server.setPresence(true);
    SipProgramSteps::startServerAndProgram(
        m_Server, {{QStringLiteral("alice"), AlicePassword}, {Colleague, ColleaguePassword}});
}

void TestSipTeamTelephonyScene::cleanupTestCase()
{
    SipProgramSteps::finish();
}

void TestSipTeamTelephonyScene::cleanup()
{
    m_Server.printLogIfFailed();
}

IContact* TestSipTeamTelephonyScene::line() const
{
    const QList<IContact*> lines
        = app()->session() ? app()->session()->contactsManager()->getBusyLampContacts() : QList<IContact*>();
    return lines.size() == 1 ? lines.first() : nullptr;
}

QString TestSipTeamTelephonyScene::rowText() const
{
    QML::MainWindow* window = app()->mainWindow();
    QML::BlfWindow* blf = window ? toolWindowsOf(window)->blfWindow() : nullptr;
    const IContact* watched = line();
    if (!blf || !watched || !blf->view() || !blf->view()->rootObject())
        return QString();
    QQuickItem* text
        = SceneItems::named(blf->view()->rootObject(), QStringLiteral("blfRowText_%1").arg(watched->getId()));
    return text ? text->property("text").toString() : QString();
}

void TestSipTeamTelephonyScene::watchedLineFollowsACallToIt()
{
    SipProgramSteps::useSipPlugin();
    SipPeerProcess colleague;
    QString error;
    QVERIFY2(colleague.start(m_Server.registrarUri(PrivateKamailio::Transport::Tcp), Colleague, ColleaguePassword,
                 QLatin1String(PrivateKamailio::Domain), &error),
        qPrintable(error));

    Dialogs::MessageWindowTestAnswer noBoxes;
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("SIP"));
    login->setIvqAddress(QStringLiteral("sip://localhost:%1;transport=tcp;watch=%2")
                             .arg(m_Server.port(PrivateKamailio::Transport::Tcp))
                             .arg(Colleague));
    ApplicationSteps::submitLogin(QStringLiteral("alice"), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QVERIFY(noBoxes.shown().isEmpty());

    // The line is listed in the Team Telephony window, available once the server tells it.
    QTRY_VERIFY_WITH_TIMEOUT(toolWindowsOf(app()->mainWindow())->blfWindow(), Timeout);
    QVERIFY(line());
    QTRY_COMPARE_WITH_TIMEOUT(int(line()->getBlfState()), int(IContact::BlfAvailable), Timeout);
    QTRY_COMPARE(rowText(), shown(QStringLiteral("Available")));

    // Alice calls the colleague, who answers: the line is busy while the call lasts.
    QVERIFY(app()->session()->getCommsSessionController());
    QML::MainWindow* window = app()->mainWindow();
    window->resize(300, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The Team Telephony window came first and took the keyboard.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto scene = std::make_unique<QmlScene>(window);
    window->setActiveView(QStringLiteral("dialpadView"));
    QTRY_VERIFY(scene->item(QStringLiteral("dialpad"))->isVisible());
    scene->focus(QStringLiteral("dialpadInput"));
    scene->type(Colleague);
    scene->key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(colleague.count("connected"), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(int(line()->getBlfState()), int(IContact::BlfBusyInCall), Timeout);
    QTRY_COMPARE(rowText(), shown(QStringLiteral("Busy")));

    // The colleague hangs up: the line is available again.
    colleague.hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(colleague.lastCallPackets() >= 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(int(line()->getBlfState()), int(IContact::BlfAvailable), Timeout);
    QTRY_COMPARE(rowText(), shown(QStringLiteral("Available")));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipTeamTelephonyScene>(argc, argv);
}

#include "tst_sip_team_telephony_scene.moc"
