// The main window as a new user meets it: the program's own application object on the demo
// service, signed in as the demo user. The left pane's buttons reach every pane, a voice mail of
// the history plays, a number dialled on the dial pad becomes a call in the active list, and
// resting the mouse on a contact opens its card. One sign-in serves the whole tour.
#include "Models/left_pane_buttons_model.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/blf_window.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/active_comms_pane.h"
#include "libqml/components/panes/history_pane.h"
#include "support/demo_fixture.h"
#include "support/main_window_parts.h"
#include "support/media_files.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/backend/request.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::Models::TimelineEntryVoiceMail;

// The whole program runs here, beside other tests: on a loaded machine a step takes seconds.
constexpr int Patience = 20000;

class TestMainWindowTour : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void aNumberDialledBecomesACall();
    void everyLeftPaneButtonShowsItsPane();
    void aVoiceMailOfTheHistoryPlays();
    void restingOnAContactOpensItsCard();

private:
    QQuickItem* item(const QString& name) const { return m_Scene->item(name); }
    // The row of the history list showing that entry; null while it is not shown.
    QQuickItem* historyRowOf(const QObject* entry) const;

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestMainWindowTour::initTestCase()
{
    MediaFiles::usePlugin();
    Dialogs::MessageWindowTestAnswer noBoxes;
    QVERIFY(app()->initialize());
    QVERIFY(noBoxes.shown().isEmpty());
    QFile demo(QDir(MediaFiles::binDirectory()).filePath(QStringLiteral("demo_service.json")));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QString error;
    QVERIFY2(m_Service.loadJson(DemoFixture::withoutIncomingCommunications(demo.readAll()), &error), qPrintable(error));
    m_Service.voiceMailMedia().setDirectory(MediaFiles::binDirectory());
    // The tour types into the main window: no presence request of the demo's pops up meanwhile.
    m_Service.presenceRequests().cancelHeldBack();
    app()->client()->setService(&m_Service);
    // One sign-in for the whole tour: the program's start-up is what takes long on a loaded machine.
    ApplicationSteps::signIn(QStringLiteral("demo@zarn.example"), QStringLiteral("demo"));
    m_Window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
    // The busy-lamp window opens beside it once the colleagues' list is in, and the demo's lines
    // ring now and then. The user of this tour closes it for good; the test platform activates
    // every window it shows, so the main window is made active again.
    QTRY_VERIFY(toolWindowsOf(m_Window)->blfWindow());
    Vorn::writeSetting(Vorn::SettingsCatalogue::ShowTeamTelephonyWindow, false);
    Vorn::writeSetting(Vorn::SettingsCatalogue::OpenTeamTelephonyWhenRings, false);
    toolWindowsOf(m_Window)->blfWindow()->applySettings();
    QVERIFY(!toolWindowsOf(m_Window)->blfWindow()->isVisible());
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
}

void TestMainWindowTour::init()
{
    QVERIFY(m_Window);
    QApplication::setActiveWindow(m_Window.data());
    QTRY_VERIFY(m_Window->isActiveWindow());
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("leftPaneButton_0")), Patience);
}

void TestMainWindowTour::cleanupTestCase()
{
    m_Scene.reset();
    if (app()->session()) {
        app()->client()->signout();
        QTRY_VERIFY_WITH_TIMEOUT(!app()->session(), Patience);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_Window, Patience);
}

QQuickItem* TestMainWindowTour::historyRowOf(const QObject* entry) const
{
    for (int row = 0; QQuickItem* shown = item(QStringLiteral("historyRow_%1").arg(row)); ++row) {
        if (shown->property("entry").value<QObject*>() == entry)
            return shown;
    }
    return nullptr;
}

void TestMainWindowTour::everyLeftPaneButtonShowsItsPane()
{
    QAbstractItemModel* buttons = m_Window->leftpaneButtonsSorted();
    QVERIFY(buttons);
    // The demo offers every pane.
    QCOMPARE(buttons->rowCount(), 6);
    const QStringList views {
        "contactsView", "roomsView", "historyView", "dialpadView", "directoryView", "webButtonView"};
    QStringList visited;
    for (int row = 0; row < buttons->rowCount(); ++row) {
        const int type = buttons->index(row, 0).data(Models::LeftPaneButtonsModel::TypeRole).toInt();
        const QString button = QStringLiteral("leftPaneButton_%1").arg(type);
        QTRY_VERIFY_WITH_TIMEOUT(SceneItems::named(item(button), QStringLiteral("button"))->isEnabled(), Patience);
        m_Scene->click(button);
        QTRY_COMPARE_WITH_TIMEOUT(m_Window->currentView(), views.value(type), Patience);
        visited << m_Window->currentView();
    }
    visited.sort();
    QStringList all = views;
    all.sort();
    QCOMPARE(visited, all);
    // The panes that show lists show the demo's.
    m_Scene->click(QStringLiteral("leftPaneButton_1"));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("roomsPane"))->isVisible(), Patience);
    m_Scene->click(QStringLiteral("leftPaneButton_2"));
    QTRY_VERIFY_WITH_TIMEOUT(m_Window->historyPane()->timeline()->rowCount() > 0, Patience);
}

void TestMainWindowTour::aVoiceMailOfTheHistoryPlays()
{
    m_Window->setActiveView(QStringLiteral("historyView"));
    m_Window->setTimelineFilter(Vorn::Models::TimelineFilter::VoiceMail);
    Vorn::Models::Timeline* timeline = m_Window->historyPane()->timeline();
    TimelineEntryVoiceMail* message = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(timeline->rowCount() > 0, Patience);
    for (int row = 0; row < timeline->rowCount() && !message; ++row) {
        auto* entry = qobject_cast<TimelineEntryVoiceMail*>(timeline->entryAt(row));
        if (entry && entry->getItemSubType() == Vorn::Models::TimelineEntry::Audio)
            message = entry;
    }
    QVERIFY(message);

    QTRY_VERIFY_WITH_TIMEOUT(historyRowOf(message), Patience);
    m_Scene->click(historyRowOf(message)->objectName());
    QTRY_VERIFY_WITH_TIMEOUT(historyRowOf(message)->property("expanded").toBool(), Patience);
    QQuickItem* play = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (play = SceneItems::named(historyRowOf(message), QStringLiteral("playButton"))) && play->isVisible(), Patience);
    // Downloaded when the row opened: a first click loads it, the next plays it.
    QTRY_COMPARE_WITH_TIMEOUT(message->getMediaState(), int(TimelineEntryVoiceMail::MediaReady), Patience);
    m_Scene->click(QStringLiteral("playButton"));
    QTRY_COMPARE_WITH_TIMEOUT(message->getMediaState(), int(TimelineEntryVoiceMail::MediaReadyToPlay), Patience);
    m_Scene->click(QStringLiteral("playButton"));
    QTRY_COMPARE_WITH_TIMEOUT(message->getMediaState(), int(TimelineEntryVoiceMail::MediaPlaying), Patience);
    QVERIFY(!m_Service.requests(Request::FetchVoiceMailMedia).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(
        SceneItems::named(historyRowOf(message), QStringLiteral("pauseButton"))->isVisible(), Patience);
    m_Scene->click(QStringLiteral("pauseButton"));
    QTRY_COMPARE_WITH_TIMEOUT(message->getMediaState(), int(TimelineEntryVoiceMail::MediaPaused), Patience);
}

void TestMainWindowTour::aNumberDialledBecomesACall()
{
    m_Scene->click(QStringLiteral("leftPaneButton_3"));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("dialpad"))->isVisible(), Patience);
    m_Scene->focus(QStringLiteral("dialpadInput"));
    m_Scene->type(QStringLiteral("5550100"));
    QCOMPARE(item(QStringLiteral("dialpadInput"))->property("text").toString(), QStringLiteral("5550100"));
    m_Scene->key(Qt::Key_Return);

    QTRY_COMPARE_WITH_TIMEOUT(m_Service.requests(Request::StartCall).size(), 1, Patience);
    QCOMPARE(m_Service.requests(Request::StartCall).first().payload.value("addresses").toStringList(),
        QStringList {"5550100"});
    // The call is a row of the active list, above the panes.
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->activeCommsModel()->rowCount(), 1, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("activeList"))->isVisible(), Patience);
    // The demo answers after a few seconds; the user hangs up.
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("endButton")) && item(QStringLiteral("endButton"))->isVisible()
            && item(QStringLiteral("endButton"))->isEnabled(),
        10000);
    m_Scene->click(QStringLiteral("endButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_Service.requests(Request::EndCall).size(), 1, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->activeCommsModel()->rowCount(), 0, Patience);
}

void TestMainWindowTour::restingOnAContactOpensItsCard()
{
    m_Scene->click(QStringLiteral("leftPaneButton_0"));
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->currentView(), QStringLiteral("contactsView"), Patience);
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    const Vorn::Contacts::IContact* contact = app()->session()->contactsManager()->getContact(1);
    QVERIFY(contact);
    const QString row = QStringLiteral("contact_%1").arg(contact->getId());
    QTRY_VERIFY_WITH_TIMEOUT(item(row), Patience);
    QML::ContactMouseOver* card = m_Window->hoverCard();
    QVERIFY(card && !card->isVisible());
    // Rows take their places at the view's next frame, and the list may still sort itself (a
    // presence coming in) while the card waits for the mouse to rest: each try rests on the row
    // where it is now, and a row that moved is entered anew.
    QVERIFY(m_Scene->waitForFrame());
    QTRY_VERIFY_WITH_TIMEOUT((m_Scene->hover(row), card->isVisible()), Patience);
    QCOMPARE(card->contact(), static_cast<const QObject*>(contact));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowTour>(argc, argv);
}

#include "tst_main_window_tour.moc"
