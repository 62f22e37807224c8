// A call's window worked by keyboard alone, in the program's own application object on a private X
// display: the number chooser of the strip's Add people panel is a stop Tab and Shift+Tab pass
// through and leave, it shows that it has the keys, and Escape there closes the panel (whose closing
// hides the chooser while it has the keys).
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/notifications_widget.h"
#include "support/comms_sessions.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/tab_walk.h"
#include "vorn/client.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QString User = QStringLiteral("ann@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "numbers": {"work": "+49305551"}},
                  {"id": 2, "firstName": "Bea", "lastName": "Berg", "numbers": {"work": "+4940555"}}],
     "calls": {}}
  ]
})";

const QString Strip = QStringLiteral("NotificationsWidget");

// Where the user's keys go now.
QWidget* keys(QWidget* window)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : window;
}

} // namespace

class TestCallWindowKeysScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void numberChooserIsPassedAndLeftByKeys();

private:
    // Ada's call, connected, in its window, which has the keys.
    QML::CommunicationsWindow* callWindow();
    QQuickItem* stripItem(const QString& path) const;

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    QPointer<QML::CommunicationsWindow> m_Window;
};

void TestCallWindowKeysScene::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    // Transfers offered; windows of calls show as soon as they are made.
    m_Config = SimFixtures::config(QStringLiteral("t"), QMap<int, QString> {{81, "true"}, {85, "true"}, {74, "true"}});
    app()->signin(User, QStringLiteral("pw1"), m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestCallWindowKeysScene::cleanup()
{
    for (const Vorn::Backend::CallRecord& call : m_Service.calls().calls(User))
        m_Service.calls().endCall(User, call.session);
    QTRY_VERIFY(app()->session()->getCommsSessionController()->commsList().isEmpty());
}

QML::CommunicationsWindow* TestCallWindowKeysScene::callWindow()
{
    Vorn::Controllers::CommsSessionController* controller = app()->session()->getCommsSessionController();
    CommunicationSession* ada = sessionOfCall(controller, m_Service.calls().ringIn(User, QStringLiteral("+49305551")));
    if (!ada || !m_Service.calls().connectCall(User, ada->getId())
        || !QTest::qWaitFor([ada] { return ada->callState() == int(CallBasePtr::Connected); }))
        return nullptr;
    m_Window = app()->communicationsWindowManager()->getCommsWindow(ada);
    if (!m_Window)
        return nullptr;
    m_Window->showAndActivate();
    if (!QTest::qWaitForWindowActive(m_Window.data()))
        return nullptr;
    return m_Window;
}

QQuickItem* TestCallWindowKeysScene::stripItem(const QString& path) const
{
    auto* view = m_Window ? qobject_cast<QQuickWidget*>(m_Window->pane(Strip)) : nullptr;
    QQuickItem* scope = view ? view->rootObject() : nullptr;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        scope = scope ? SceneItems::named(scope, part) : nullptr;
    return scope;
}

// A contact chosen in Add people: Shift+Tab from Add reaches the number chooser, which looks
// otherwise with the keys; Tab goes on to Add, Shift+Tab twice back to the field; and Escape in the
// chooser closes the panel, not the window.
void TestCallWindowKeysScene::numberChooserIsPassedAndLeftByKeys()
{
    QML::CommunicationsWindow* window = callWindow();
    QVERIFY(window);
    auto* strip = qobject_cast<QML::NotificationsWidget*>(window->pane(Strip));
    QVERIFY(strip);
    strip->addParticipantsTriggered();
    QQuickItem* field = stripItem(QStringLiteral("addParticipantsPanel/selectionSearchField"));
    QQuickItem* add = stripItem(QStringLiteral("addParticipantsPanel/selectionFirstButton"));
    QQuickItem* chooserItem = stripItem(QStringLiteral("addParticipantsPanel/commWindowNumberSelectorCombo"));
    auto* chooser = window->findChild<QComboBox*>(QStringLiteral("commWindowNumberSelectorCombo"));
    QVERIFY(field && add && chooserItem && chooser);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClicks(keys(window), QStringLiteral("Bea"));
    QTRY_VERIFY(stripItem(QStringLiteral("addParticipantsPanel/selectionResult_0")));
    QTest::keyClick(keys(window), Qt::Key_Down);
    QTest::keyClick(keys(window), Qt::Key_Return);
    QTRY_VERIFY(add->hasActiveFocus());
    QTRY_COMPARE(chooser->count(), 1);
    const QImage without = chooser->grab().toImage();

    const auto at = [](QObject* stop) {
        const TabWalk::Stop now = TabWalk::current();
        return now.item ? now.item.data() == stop : now.widget.data() == stop;
    };
    QTest::keyClick(keys(window), Qt::Key_Backtab);
    QTRY_VERIFY2(at(chooser), qPrintable(TabWalk::current().name()));
    QVERIFY2(chooser->grab().toImage() != without, "the chooser looks the same with the keys");
    QTest::keyClick(keys(window), Qt::Key_Tab);
    QTRY_VERIFY2(at(add), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Backtab);
    QTRY_VERIFY2(at(chooser), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Backtab);
    QTRY_VERIFY2(at(field), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Tab);
    QTRY_VERIFY2(at(chooser), qPrintable(TabWalk::current().name()));
    QTest::keyClick(keys(window), Qt::Key_Escape);
    QTRY_VERIFY(!strip->addParticipantsVisible());
    QVERIFY(window->isVisible());
    QCOMPARE(field->property("text").toString(), QString());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestCallWindowKeysScene>(argc, argv);
}

#include "tst_call_window_keys_scene.moc"
