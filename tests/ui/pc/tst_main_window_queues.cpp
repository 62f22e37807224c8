// "Queues" in the main window, with the demo's own service and configurations: the call-centre agent
// of the demo signs in with the agent's configuration and gets the entry, which opens one dialog
// however often it is chosen; the demo user, who is no agent, has no entry.
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/call_center_agent_dialog.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "support/main_window_parts.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QtTest>

namespace {

using ApplicationSteps::app;

// Reads the fixture from the source tree named by ZARN_SOURCE_DIR. A file that can't be opened
// gives an empty array, the same as an empty file, so the caller can't tell the two apart.
QByteArray demoFixture()
{
    QFile file(qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/data/demo_service.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts hidden dialogs too, since topLevelWidgets() lists widgets whether shown or not: a closed
// dialog drops out only once it is destroyed.
int openDialogs()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<Dialogs::CallCenterAgentDialog*>(widget) ? 1 : 0;
    return count;
}

} // namespace

class TestMainWindowQueues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void demoUserHasNoQueues();
    void openingQueuesTwiceLeavesOneDialog();

private:
    void signIn(const QString& user, const QString& config)
    {
        // The configuration and address go into the login window before the sign-in starts.
        // Reading the name back ends this helper before signing in if the window did not take it.
        app()->loginWindow()->setConfigName(config);
        QCOMPARE(app()->loginWindow()->configName(), config);
        app()->loginWindow()->setIvqAddress(QStringLiteral("https://demo.zarn.example/dm"));
        ApplicationSteps::signIn(user, QStringLiteral("demo"));
    }
    // Looked up at each call, so no action pointer is kept from one sign-in to the next.
    QAction* queues() const { return app()->getMenuActionProvider()->action(Providers::MenuActionId::Queues); }

    // Started once and shared by both cases; only the session is new for each.
    Vorn::Sim::Service m_Service;
};

void TestMainWindowQueues::initTestCase()
{
    ApplicationSteps::startOn(m_Service, demoFixture());
    m_Service.setLatency(0);
}

void TestMainWindowQueues::cleanup()
{
    ApplicationSteps::signOut();
    // Runs after each case, failed ones included. It waits because dialogs may go only when the
    // event loop runs; the count of one below relies on starting from zero.
    QTRY_COMPARE(openDialogs(), 0);
}

void TestMainWindowQueues::demoUserHasNoQueues()
{
    signIn(QStringLiteral("demo@zarn.example"), QStringLiteral("Zarn Demo"));
    QVERIFY(!app()->session()->getCallCenterAgentHandler());
    // The action exists for this user as well; only its visibility tells that there is no entry.
    QVERIFY(!queues()->isVisible());
}

void TestMainWindowQueues::openingQueuesTwiceLeavesOneDialog()
{
    signIn(QStringLiteral("agent@zarn.example"), QStringLiteral("Zarn Agent"));
    QVERIFY(app()->session()->getCallCenterAgentHandler());
    QVERIFY(queues()->isVisible());
    QVERIFY(queues()->isEnabled());

    queues()->trigger();
    // A QPointer turns null when its dialog is destroyed, which is how the replacement is seen
    // below.
    QPointer<Dialogs::CallCenterAgentDialog> first = toolWindowsOf(app()->mainWindow())->callCentreDialog();
    QVERIFY(first);
    QTRY_VERIFY(first->isVisible());
    queues()->trigger();
    // Checked without waiting: the second trigger must destroy the first dialog before it returns,
    // not merely hide it or schedule its deletion.
    QVERIFY(!first);
    QPointer<Dialogs::CallCenterAgentDialog> second = toolWindowsOf(app()->mainWindow())->callCentreDialog();
    QVERIFY(second);
    QTRY_VERIFY(second->isVisible());
    QCOMPARE(openDialogs(), 1);
    // The demo agent's three queues, the Escalations queue fixed.
    const QList<QComboBox*> rows = second->findChildren<QComboBox*>(QStringLiteral("queueComboBox"));
    // A different count ends the case here, which keeps at(2) in range.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2)->isEnabled(), false);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowQueues>(argc, argv);
}

#include "tst_main_window_queues.moc"
