// The main window's left pane as a user meets it, signed in to the simulated service in the
// program's own application object: its buttons switch the panes, the view and history tab last
// picked are where the next session starts, the badges follow what the service reports, and the
// speaker volume and mute outlast the session.
#include "Providers/factory.h"
#include "Providers/media_volume_helper.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/history/badge_handler.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/backend/history/record.h"
#include "vorn/client.h"
#include "vorn/media_engine/audio_handler.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/settings/settings.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

const QString User = QStringLiteral("ann@example.org");

// A chat not yet read, a missed call and a new voice mail; two voice messages wait.
const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example", "messageWaiting": 2,
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+1 555 0101"}}],
     "history": [
       {"type": "chat", "address": "ada@example.org", "time": "2026-12-01T09:30:00Z", "unread": true},
       {"type": "call", "address": "+1 555 0101", "time": "2026-12-01T10:00:00Z", "missed": true},
       {"type": "voicemail", "address": "+1 555 0101", "time": "2026-12-01T11:00:00Z", "unread": true}
     ]}
  ]
})";

using ApplicationSteps::app;
using Filter = Vorn::Models::TimelineFilter;

} // namespace

class TestLeftPaneScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void buttonsSwitchThePanes_data();
    void buttonsSwitchThePanes();
    void lastViewAndTabStartTheNextSession();
    void badgesFollowTheCounts();
    void voiceMessagesReachTheScene();
    void speakerVolumeAndMuteOutlastTheSession();

private:
    void signIn();
    void signOut();
    QString buttonName(int type) const { return QStringLiteral("leftPaneButton_%1").arg(type); }
    QQuickItem* buttonItem(int type) const;
    QQuickItem* named(const QString& parent, const QString& name) const;

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestLeftPaneScene::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

// The rows of buttonsSwitchThePanes change nothing of the session but the view, which cleanup sets
// back: they share one sign-in, each costing seconds under the sanitizer.
static bool keepsTheSession()
{
    return qstrcmp(QTest::currentTestFunction(), "buttonsSwitchThePanes") == 0;
}

void TestLeftPaneScene::init()
{
    if (m_Window && !keepsTheSession())
        signOut();
    if (m_Window)
        return;
    // What a test marked seen stays seen on the service: each test starts from the fixture.
    QVERIFY(m_Service.loadJson(Fixture));
    signIn();
}

void TestLeftPaneScene::cleanup()
{
    if (m_Window) {
        // The next test starts on the contacts with the calls tab.
        m_Scene->click(buttonName(0));
        m_Window->setTimelineFilter(Filter::Call);
    }
    if (!keepsTheSession() || QTest::currentTestFailed())
        signOut();
}

void TestLeftPaneScene::cleanupTestCase()
{
    signOut();
}

void TestLeftPaneScene::signIn()
{
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
    QTRY_VERIFY(buttonItem(0));
}

void TestLeftPaneScene::signOut()
{
    m_Scene.reset();
    if (app()->session()) {
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
        QTRY_VERIFY(!app()->session());
        QTRY_VERIFY(!app()->client()->getCurrentSession());
    }
    QTRY_VERIFY(!m_Window);
}

// The loaded button of that type.
QQuickItem* TestLeftPaneScene::buttonItem(int type) const
{
    auto* loader = m_Scene->item(buttonName(type));
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

QQuickItem* TestLeftPaneScene::named(const QString& parent, const QString& name) const
{
    return SceneItems::named(m_Scene->item(parent), name);
}

void TestLeftPaneScene::buttonsSwitchThePanes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("view");

    QTest::newRow("history") << 2 << "historyView";
    QTest::newRow("dial pad") << 3 << "dialpadView";
    QTest::newRow("directory") << 4 << "directoryView";
    QTest::newRow("rooms") << 1 << "roomsView";
    QTest::newRow("contacts") << 0 << "contactsView";
}

void TestLeftPaneScene::buttonsSwitchThePanes()
{
    QFETCH(int, type);
    QFETCH(QString, view);

    // The demo configuration's buttons, in their order, the web button last.
    QCOMPARE(m_Window->leftpaneButtonsSorted()->rowCount(), 6);
    for (int shown = 0; shown < 6; ++shown)
        QVERIFY(buttonItem(shown));
    QVERIFY(m_Scene->item(buttonName(0))->y() < m_Scene->item(buttonName(1))->y());
    QVERIFY(m_Scene->item(buttonName(3))->y() < m_Scene->item(buttonName(4))->y());

    // The rooms button works once XMPP is up.
    QTRY_VERIFY(named(buttonName(type), QStringLiteral("button"))->property("enabled").toBool());
    m_Scene->click(buttonName(type));
    QCOMPARE(m_Window->currentView(), view);
    QCOMPARE(m_Scene->item(QStringLiteral("activeView"))->property("state").toString(), view);
    QCOMPARE(m_Window->leftpaneButtonsModel()->property("lastActiveView").toInt(), type);
    for (int other = 0; other < 5; ++other)
        QCOMPARE(buttonItem(other)->property("active").toBool(), other == type);

    // Hovering tells what the button is for.
    m_Scene->hover(QStringLiteral("activeView"));
    QSignalSpy tipShown(m_Scene->item(QStringLiteral("leftPane")), SIGNAL(showTooltip(QString)));
    m_Scene->hover(buttonName(3));
    QTRY_VERIFY(!tipShown.isEmpty());
    QCOMPARE(tipShown.last().first().toString(), QStringLiteral("Dialpad"));
}

void TestLeftPaneScene::lastViewAndTabStartTheNextSession()
{
    QCOMPARE(m_Window->currentView(), QStringLiteral("contactsView"));
    m_Scene->click(buttonName(2));
    QTRY_VERIFY(m_Scene->item(QStringLiteral("timelineTab_2")));
    // The pane just shown takes clicks where it is drawn; a fast build got here before its frame.
    QVERIFY(m_Scene->waitForFrame());
    m_Scene->click(QStringLiteral("timelineTab_2"));
    QCOMPARE(m_Window->getTimelineFilterFlag(), int(Filter::VoiceMail));

    signOut();
    signIn();
    QCOMPARE(m_Window->currentView(), QStringLiteral("historyView"));
    QVERIFY(buttonItem(2)->property("active").toBool());
    QCOMPARE(m_Window->getTimelineFilterFlag(), int(Filter::VoiceMail));

    // A tab's row in the sorted strip names its filter: calls, chat, voice mail.
    m_Scene->click(QStringLiteral("timelineTab_0"));
    QCOMPARE(m_Window->getTimelineFilterFlag(), int(Filter::Chat));
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(QStringLiteral("timeline/filterFlag")).toString(),
        QStringLiteral("chat"));
}

void TestLeftPaneScene::badgesFollowTheCounts()
{
    m_Scene->click(buttonName(2));
    QQuickItem* historyBadge = named(buttonName(2), QStringLiteral("historyBadge"));
    QVERIFY(historyBadge);
    // A new chat, a missed call and a voice mail, and two voice messages waiting.
    QTRY_COMPARE(historyBadge->property("badgeText").toString(), QStringLiteral("5"));
    QVERIFY(historyBadge->isVisible());
    const auto tabBadge = [this](int filter) {
        return named(QStringLiteral("timelineTab_%1").arg(filter), QStringLiteral("tabBadge"));
    };
    for (int filter : {Filter::Chat, Filter::Call, Filter::VoiceMail}) {
        QVERIFY(tabBadge(filter)->isVisible());
        QCOMPARE(tabBadge(filter)->property("badgeText").toString(), QStringLiteral("1"));
    }

    // A new voice mail arrives.
    Vorn::History::Record voiceMail;
    voiceMail.type = Vorn::History::Record::VoiceMail;
    voiceMail.address = QStringLiteral("+1 555 0199");
    voiceMail.time = QDateTime::currentDateTimeUtc();
    voiceMail.unread = true;
    QVERIFY(m_Service.history().addRecord(User, voiceMail));
    QTRY_COMPARE(tabBadge(Filter::VoiceMail)->property("badgeText").toString(), QStringLiteral("2"));
    QCOMPARE(historyBadge->property("badgeText").toString(), QStringLiteral("6"));

    // The calls are seen: their badge goes once the service agrees.
    m_Window->historyPane()->timeline()->clearMissedCalls();
    QTRY_VERIFY(!tabBadge(Filter::Call)->isVisible());
    QCOMPARE(historyBadge->property("badgeText").toString(), QStringLiteral("5"));

    // Many voice messages: the button shows "9+".
    QVERIFY(m_Service.history().setMessageWaiting(User, 12));
    QTRY_COMPARE(historyBadge->property("badgeText").toString(), QStringLiteral("9+"));

    // Everything seen and heard: no badge.
    QVERIFY(m_Service.history().setMessageWaiting(User, 0));
    m_Window->historyPane()->timeline()->clearMissedHistory();
    QTRY_VERIFY(!historyBadge->isVisible());
    QVERIFY(!tabBadge(Filter::Chat)->isVisible());
    QCOMPARE(m_Window->badgeHandler()->badgeCount(), 0);
}

void TestLeftPaneScene::voiceMessagesReachTheScene()
{
    QVERIFY(m_Service.history().setMessageWaiting(User, 4));
    QTRY_COMPARE(m_Window->view()->rootObject()->property("voiceMailMessagesCount").toInt(), 4);

    // What waits at sign-in shows from the start.
    signOut();
    QVERIFY(m_Service.history().setMessageWaiting(User, 7));
    signIn();
    QCOMPARE(m_Window->view()->rootObject()->property("voiceMailMessagesCount").toInt(), 7);
    QCOMPARE(m_Window->badgeHandler()->badgeCount() - m_Window->historyPane()->timeline()->newCommsCount(), 7);
}

void TestLeftPaneScene::speakerVolumeAndMuteOutlastTheSession()
{
    Vorn::MediaEngine::AudioHandler* speaker = app()->client()->audioHandler();
    Providers::MediaVolumeHelper* helper = app()->factory()->mediaVolumeHelper();
    QVERIFY(helper);
    QCOMPARE(m_Window->view()->viewContext()->contextProperty(QStringLiteral("mediaVolumeHelper")).value<QObject*>(),
        helper);
    QVERIFY(m_Scene->item(QStringLiteral("volumeSlider"))->isVisible());
    QCOMPARE(helper->systemVolume(), speaker->outputVolume());

    QSignalSpy volumeChanged(helper, &Providers::MediaVolumeHelper::systemVolumeChanged);
    helper->setSystemVolume(35);
    helper->setSystemMute(true);
    QCOMPARE(volumeChanged.count(), 1);
    QCOMPARE(volumeChanged.first().first().toInt(), 35);
    QCOMPARE(m_Scene->property(QStringLiteral("volumeSlider"), "muted").toBool(), true);

    signOut();
    QCOMPARE(Vorn::Settings(Vorn::Settings::Data).value(QStringLiteral("mediaVolume/volumelevel")).toInt(), 35);
    // Something else turns the speaker up between the sessions: the next one puts back the user's volume.
    speaker->setOutputVolume(90);
    signIn();
    helper = app()->factory()->mediaVolumeHelper();
    QCOMPARE(helper->systemVolume(), 35);
    QCOMPARE(speaker->outputVolume(), 35);
    QVERIFY(helper->systemMute());
    QCOMPARE(m_Scene->property(QStringLiteral("volumeSlider"), "volume").toInt(), 35);

    helper->setSystemMute(false);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestLeftPaneScene>(argc, argv);
}

#include "tst_left_pane_scene.moc"
