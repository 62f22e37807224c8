// An add-in on the user's computer asks for a call through the add-ins interface, over the
// program's own application object on a simulated service: the call goes out as the default call
// type the user chose, to the contact's number, and the main window comes forward when the
// configuration opens no window for outgoing calls (and only then: the call's own window shows it
// otherwise). Add-ins the user did not accept, or that are not connected, are not heard.
#include "Providers/default_call_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/main_window.h"
#include "support/sim_fixtures.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"
#include "vorn/backend/call_record.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+49 30 555", "mobile": "+49 170 555"}}]}
  ]
})";

using ApplicationSteps::app;
using Vorn::ApiProvider::ConnectorData;
using Vorn::Backend::Request;

// Chooses the call type in the session's Default Call Type menu, as the user would.
void chooseCallType(const QString& text)
{
    QMenu* menu = app()->defaultCallActionProvider() ? app()->defaultCallActionProvider()->menu() : nullptr;
    QVERIFY(menu);
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no call type ") + text));
}

} // namespace

class TestAddinCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void callGoesOutAsTheDefaultCallType_data();
    void callGoesOutAsTheDefaultCallType();
    void addinsNotAllowedAreNotHeard_data();
    void addinsNotAllowedAreNotHeard();
    void mainWindowComesForwardOnlyWithoutCallWindows_data();
    void mainWindowComesForwardOnlyWithoutCallWindows();

private:
    // An add-in connects in the state given.
    static void addAddin(const QString& name, int state, bool connected);

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    // The configuration of a session signed in with one of its own, kept while the session reads it.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestAddinCalls::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    QVERIFY(app()->addinsController());
    addAddin(QStringLiteral("Accepted"), ConnectorData::Accepted, true);
    addAddin(QStringLiteral("Waiting"), ConnectorData::Pending, true);
    addAddin(QStringLiteral("Refused"), ConnectorData::Rejected, true);
    addAddin(QStringLiteral("Gone"), ConnectorData::Accepted, false);
}

void TestAddinCalls::addAddin(const QString& name, int state, bool connected)
{
    ConnectorData* addin = app()->addinsController()->addConnector(name, QString(), QString(), QStringLiteral("1.0"));
    addin->setState(state);
    addin->setConnected(connected);
}

void TestAddinCalls::init()
{
    // One sign-in for all: the program's start-up is what takes long on a loaded machine.
    if (!m_Window) {
        ApplicationSteps::signIn(User, QStringLiteral("pw1"));
        m_Window = app()->mainWindow();
    }
    QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
}

void TestAddinCalls::cleanup()
{
    for (const Vorn::Backend::CallRecord& call : m_Service.calls().calls(User))
        m_Service.calls().endCall(User, call.session);
    QTRY_VERIFY(m_Service.calls().calls(User).isEmpty());
    QTRY_VERIFY(app()->session()->getCommsSessionController()->commsList().isEmpty());
}

void TestAddinCalls::cleanupTestCase()
{
    ApplicationSteps::signOut();
    QTRY_VERIFY(!m_Window);
}

void TestAddinCalls::callGoesOutAsTheDefaultCallType_data()
{
    QTest::addColumn<QString>("callType");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<QString>("media");

    QTest::newRow("a contact's number") << "Call"
                                        << "+49 30 555"
                                        << "+49 30 555"
                                        << "audio";
    // The contact's other number is the one asked for, not the one calls use first.
    QTest::newRow("a contact's mobile, as a video call") << "Video Call"
                                                         << "+49 (170) 555"
                                                         << "+49 170 555"
                                                         << "video";
    QTest::newRow("a contact's IM address, from the desk phone") << "Call from Phone"
                                                                 << "ada@example.org"
                                                                 << "+49 30 555"
                                                                 << "deskphone";
    QTest::newRow("a number outside the list") << "Call"
                                               << "+44 20 7946 0000"
                                               << "+442079460000"
                                               << "audio";
}

void TestAddinCalls::callGoesOutAsTheDefaultCallType()
{
    QFETCH(QString, callType);
    QFETCH(QString, address);
    QFETCH(QString, dialled);
    QFETCH(QString, media);

    chooseCallType(callType);
    // The demo's configuration opens no window for an outgoing call: the main window shows it.
    m_Window->hide();
    const int before = m_Service.requests(Request::StartCall).size();
    QVERIFY(m_Service.calls().requestCallFromAddin(User, QStringLiteral("Accepted"), address));
    QTRY_COMPARE(m_Service.requests(Request::StartCall).size(), before + 1);
    const QVariantMap payload = m_Service.requests(Request::StartCall).last().payload;
    QCOMPARE(payload.value(QStringLiteral("addresses")).toStringList(), QStringList {dialled});
    QCOMPARE(payload.value(QStringLiteral("media")).toString(), media);
    QTRY_VERIFY(m_Window->isVisible());
    QTRY_COMPARE(m_Service.calls().calls(User).size(), 1);
}

void TestAddinCalls::addinsNotAllowedAreNotHeard_data()
{
    QTest::addColumn<QString>("addin");

    QTest::newRow("waiting for the user") << "Waiting";
    QTest::newRow("refused by the user") << "Refused";
    QTest::newRow("accepted, not connected") << "Gone";
    QTest::newRow("unknown") << "Stranger";
}

void TestAddinCalls::addinsNotAllowedAreNotHeard()
{
    QFETCH(QString, addin);

    m_Window->hide();
    const int before = m_Service.requests(Request::StartCall).size();
    QVERIFY(m_Service.calls().requestCallFromAddin(User, addin, QStringLiteral("+49 30 555")));
    // The allowed add-in's request, told after the other, shows when the other was dropped.
    QVERIFY(m_Service.calls().requestCallFromAddin(User, QStringLiteral("Accepted"), QStringLiteral("+49 170 555")));
    QTRY_COMPARE(m_Service.requests(Request::StartCall).size(), before + 1);
    QCOMPARE(m_Service.requests(Request::StartCall).last().payload.value(QStringLiteral("addresses")).toStringList(),
        QStringList {QStringLiteral("+49 170 555")});
    QTRY_COMPARE(m_Service.calls().calls(User).size(), 1);
    QCOMPARE(m_Service.requests(Request::StartCall).size(), before + 1);
}

void TestAddinCalls::mainWindowComesForwardOnlyWithoutCallWindows_data()
{
    QTest::addColumn<bool>("callWindows");
    QTest::addColumn<bool>("chooser");
    // With a window of its own for each outgoing call (configuration id 81) the main window does
    // not stand in for it: it stays where the user left it.
    QTest::newRow("windows for outgoing calls") << true << false;
    // Without one the main window shows the user what happened, whether or not the user may
    // choose the default call type (the demo's configuration, above, offers the choice).
    QTest::newRow("no call windows, no call type chooser") << false << false;
}

void TestAddinCalls::mainWindowComesForwardOnlyWithoutCallWindows()
{
    QFETCH(bool, callWindows);
    QFETCH(bool, chooser);
    ApplicationSteps::signOut();
    QTRY_VERIFY(!m_Window);
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    m_Config = SimFixtures::config(QStringLiteral("addins"),
        SimFixtures::withTelephony({{5, flag(chooser)}, {81, flag(callWindows)}, {302, QStringLiteral("true")},
            {361, QStringLiteral("true")}}));
    ApplicationSteps::signInWith(m_Config.get(), User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
    m_Window->hide();

    const int before = m_Service.requests(Request::StartCall).size();
    QVERIFY(m_Service.calls().requestCallFromAddin(User, QStringLiteral("Accepted"), QStringLiteral("+49 30 555")));
    QTRY_COMPARE(m_Service.requests(Request::StartCall).size(), before + 1);
    QTRY_COMPARE(m_Service.calls().calls(User).size(), 1);
    Utils::CommunicationsWindowManager* manager = app()->communicationsWindowManager();
    QTRY_COMPARE(manager->windows().size(), 1);
    if (!callWindows) {
        // It comes forward without taking the keyboard from where the user types.
        QTRY_VERIFY(m_Window->isVisible());
        QVERIFY(m_Window->testAttribute(Qt::WA_ShowWithoutActivating));
        return;
    }
    // The call's own window shows; the main window stays hidden, also once the call is answered.
    QTRY_VERIFY(manager->windows().constFirst()->isVisible());
    QVERIFY(m_Service.calls().connectCall(User, m_Service.calls().calls(User).constFirst().session));
    QTRY_COMPARE(manager->windows().constFirst()->getSession()->callState(), int(Vorn::Backend::CallRecord::Connected));
    QVERIFY(!m_Window->isVisible());
}

int main(int argc, char* argv[])
{
    return runInIsolatedHome<TestAddinCalls>(argc, argv);
}

#include "tst_addin_calls.moc"
