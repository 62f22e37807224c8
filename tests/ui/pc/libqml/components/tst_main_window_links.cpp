// The main window's error banner, hover card and web-link pane as the scene shows them: the rows of
// failing services, the card beside the cursor for a contact or a history entry, and the links that
// open in the pane, on the desktop or at the program's own link handler.
#include "Models/error_info_model.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/web_services/web_button_ui_helper.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/components/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/configured_session.h"
#include "support/desktop_url_capture.h"
#include "support/message_window_test_answer.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/settings_store_fixture.h"
#include "vorn/actions/action.h"
#include "vorn/actions/comms_session_watcher_enabler.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/history/record.h"
#include "vorn/client.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Vorn::Sessions::SubSession;

// Single quotes stand in for JSON's double quotes, which webButtonConfig() puts back, so no title
// or address here may contain an apostrophe. The first title carries markup to show that the pane
// prints it as text; the second link uses the program's own zarn scheme.
const char* const Links = "{'direct': false, 'groups': [{'name': {'en': 'Portal'}, 'links': ["
                          "{'title': {'en': '<b>Help</b>'}, 'url': 'https://help.example', 'target': 'main'},"
                          "{'title': {'en': 'Room'}, 'url': 'zarn:abc', 'target': 'main'}]}]}";

// The quotes are swapped before escaping: 'direct' becomes "direct" and then &quot;direct&quot;.
// Escaping also turns the <b> of the first title into &lt;b&gt;, so it stays text inside the value
// element instead of becoming a nested tag.
QString webButtonConfig(const char* json)
{
    return QStringLiteral("<value id=\"411\">true</value><value id=\"412\">%1</value>")
        .arg(QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"')).toHtmlEscaped());
}

// A signed-in session of that configuration, its calls sub-session down.
class LinksSession : public ConfiguredSession
{
public:
    explicit LinksSession(const QString& values)
        : ConfiguredSession(values)
    {
        // With SIP reconnecting and XMPP connected, a window over this session starts with exactly
        // one banner row, "Calls unavailable". The banner tests count on that row and remove it by
        // setting SIP to Connected.
        for (SubSession::Type type : {SubSession::SIP, SubSession::XMPP}) {
            auto* subSession = new SubSession(type, this);
            subSession->setState(type == SubSession::SIP ? SubSession::Reconnecting : SubSession::Connected);
            addSubSession(subSession);
        }
        // communicationsLimitShowsItsRow() gets this controller back from the session to open and
        // count communications.
        setCommsSessionController(new Vorn::Controllers::CommsSessionController(nullptr, this));
        setConnected(true);
        setState(SignedIn);
    }
};

// Everything a main window needs, built around one session. Tests differ only in the configuration
// values they pass; the scene is not up until they call activate().
class Fixture
{
public:
    explicit Fixture(const QString& values)
        : session(values)
        , client(nullptr, nullptr, QString())
        , windowManager(nullptr, {}, nullptr, nullptr)
        , factory(&session, {}, &windowManager, nullptr)
        , menuActions(Providers::MenuActionProvider::create(&application))
        , window(new QML::MainWindow(&client, &factory, menuActions, nullptr, &windowManager, false))
    {
    }

    // The declaration order matters, because members are built in this order whatever the
    // initialiser list says. The factory takes the addresses of the session and the window
    // manager, and the window takes those of the client, factory and window manager, so it comes
    // last and is destroyed first, while they still exist.
    QObject application;
    LinksSession session;
    Vorn::Client client;
    Utils::CommunicationsWindowManager windowManager;
    Providers::Factory factory;
    Providers::MenuActionProvider* menuActions;
    // Held by pointer so that a test can destroy the window early with reset() and look at what
    // went with it.
    std::unique_ptr<QML::MainWindow> window;
};

// Reads the text of each "errorTitle" item under the banner, in the order the items are collected.
// Tests compare the whole list, so an extra or misplaced row fails as well as a missing one. The
// banner's height is not looked at here and is checked separately.
QStringList bannerTitles(QQuickItem* root)
{
    QStringList titles;
    QList<QQuickItem*> items;
    SceneItems::collect(SceneItems::named(root, QStringLiteral("errorInfo")), &items);
    for (QQuickItem* item : items) {
        if (item->objectName() == QLatin1String("errorTitle"))
            titles << item->property("text").toString();
    }
    return titles;
}

} // namespace

class TestMainWindowLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bannerShowsTheFailingServices();
    void communicationsLimitShowsItsRow();
    void hoverCardShowsForTheActiveWindowOnly();
    void hoverCardOfAHistoryEntryShowsItsContact();
    void withoutTheWebButtonThereIsNoHelper();
    void webLinkPaneListsTheLinks();
    void savedLanguageReachesTheWebLinks();
    void ownLinksReachTheWindowsLinkSignal();

private:
    // Lives as long as the test object, so it outlasts the windows made in the single tests.
    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Settings;
};

// Runs once before the first test, so the QML types are registered before any window loads its
// scene.
void TestMainWindowLinks::initTestCase()
{
    QML::registerQmlTypes();
}

// Each test gets a new settings fixture before it builds its window. The window is local to the
// test function, so it is gone by the time cleanup() drops the settings.
void TestMainWindowLinks::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
}

void TestMainWindowLinks::cleanup()
{
    m_Settings.reset();
}

void TestMainWindowLinks::bannerShowsTheFailingServices()
{
    Fixture fixture {QString()};
    QVERIFY(fixture.window->activate());
    // Its height animates, which needs a shown scene.
    fixture.window->show();
    QQuickItem* root = fixture.window->view()->rootObject();
    QCOMPARE(bannerTitles(root), QStringList {"Calls unavailable"});
    QQuickItem* banner = SceneItems::named(root, QStringLiteral("errorInfo"));
    // One row is 20 high. The height is waited for, as it gets there by animation.
    QTRY_COMPARE(banner->height(), 20.0);

    // "More" opens the row's explanation.
    {
        // The answer is prepared before the click, since the message window opened by the click
        // needs someone to press Ok. The block ends its life before the rows change below.
        Dialogs::MessageWindowTestAnswer answer;
        answer.press(QDialogButtonBox::Ok);
        QmlScene scene(fixture.window.get());
        scene.click(QStringLiteral("errorMoreArea"));
        QTRY_COMPARE(answer.shown().size(), 1);
        QCOMPARE(answer.shown().first().title, QStringLiteral("Calls unavailable"));
        QTRY_VERIFY(answer.shown().first().answered);
    }

    // A second failure adds its row below the first. Once SIP is connected only the history row is
    // left, and the height settles at one row again.
    fixture.window->errorInfoModel()->ivqCallLogsRetrievalFailed();
    QCOMPARE(bannerTitles(root), (QStringList {"Calls unavailable", "Error retrieving history"}));
    fixture.session.getSubSession(SubSession::SIP)->setState(SubSession::Connected);
    QCOMPARE(bannerTitles(root), QStringList {"Error retrieving history"});
    QTRY_COMPARE(banner->height(), 20.0);
    fixture.window->errorInfoModel()->ivqCallLogsReceived();
    QCOMPARE(bannerTitles(root), QStringList {});
    // The factory's desktop-share enabler reaches the banner.
    fixture.factory.getWebcollabEnabler()->setFailures(false, true);
    QCOMPARE(bannerTitles(root), QStringList {"Desktop share unavailable"});
    fixture.factory.getWebcollabEnabler()->setFailures(false, false);
    QCOMPARE(bannerTitles(root), QStringList {});
    QTRY_COMPARE(banner->height(), 0.0);
}

void TestMainWindowLinks::communicationsLimitShowsItsRow()
{
    Fixture fixture {QString()};
    Vorn::Actions::CommsSessionWatcherEnabler* watcher = fixture.factory.getCommsSessionWatcherEnabler();
    QVERIFY(watcher);
    QCOMPARE(watcher->limit(), 10);
    // Lowered from 10 so that two communications are enough to reach the limit.
    watcher->setLimit(2);
    QVERIFY(fixture.window->activate());
    QQuickItem* root = fixture.window->view()->rootObject();
    QSignalSpy exceeded(watcher, &Vorn::Actions::CommsSessionWatcherEnabler::commsSessionsLimitExceeded);
    Vorn::Controllers::CommsSessionController* controller = fixture.session.getCommsSessionController();

    // One of two is below the limit, so only the SIP row shows. The second reaches the limit,
    // which already brings up the row and disables Call; going past it is not needed.
    controller->createSession(1);
    QCOMPARE(bannerTitles(root), QStringList {"Calls unavailable"});
    // A guarded pointer, so the delete further down does nothing if the session has already gone.
    QPointer<Vorn::Controllers::CommunicationSession> second = controller->createSession(2);
    QCOMPARE(bannerTitles(root), (QStringList {"Calls unavailable", "No new communications allowed"}));
    QVERIFY(!watcher->isActionEnabled(Vorn::Actions::Action::Call));
    // A sub-session change leaves it.
    fixture.session.getSubSession(SubSession::SIP)->setState(SubSession::Connected);
    QCOMPARE(bannerTitles(root), QStringList {"No new communications allowed"});
    // A third communication can still be made with the second argument true. The three creations
    // together have emitted the signal once.
    controller->createSession(3, true);
    QCOMPARE(exceeded.count(), 1);

    // Three minus one leaves two, still at the limit, so the row stays. Deleting another leaves
    // one, below the limit: the row goes and Call is enabled again. The last removal is waited
    // for, as the row need not vanish at once.
    delete second.data();
    QCOMPARE(bannerTitles(root), QStringList {"No new communications allowed"});
    delete controller->commsList().last();
    QTRY_COMPARE(bannerTitles(root), QStringList {});
    QVERIFY(watcher->isActionEnabled(Vorn::Actions::Action::Call));
}

void TestMainWindowLinks::hoverCardShowsForTheActiveWindowOnly()
{
    Fixture fixture {QString()};
    QVERIFY(fixture.window->activate());
    // Guarded, so that the end of the test can see the card die with its window.
    QPointer<QML::ContactMouseOver> card = fixture.window->hoverCard();
    QVERIFY(card && !card->isVisible());
    Vorn::Contacts::IContact contact(3);
    contact.setPropertyValue(Vorn::Contacts::Properties::FirstName, QStringLiteral("Ann"));
    const QVariant value = QVariant::fromValue<QObject*>(&contact);

    // Not the active window: no card.
    fixture.window->showContactMouseOver(value);
    QVERIFY(!card->isVisible());

    fixture.window->show();
    // Activation is up to the windowing system and takes time. Without the wait the next call
    // could still find the window inactive and show no card.
    fixture.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    fixture.window->showContactMouseOver(value);
    QVERIFY(card->isVisible());
    // A plain contact fills only the contact side of the card: no history entry, and not extended.
    QCOMPARE(card->contact(), static_cast<QObject*>(&contact));
    QVERIFY(!card->timelineEntry());
    QVERIFY(!card->isExtended());
    fixture.window->hideContactMouseOver();
    QVERIFY(!card->isVisible());

    // Nothing to show: the card stays hidden.
    fixture.window->showContactMouseOver(QVariant());
    QVERIFY(!card->isVisible());

    fixture.window.reset();
    QVERIFY(!card);
}

void TestMainWindowLinks::hoverCardOfAHistoryEntryShowsItsContact()
{
    Fixture fixture {QString()};
    QVERIFY(fixture.window->activate());
    fixture.window->show();
    fixture.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    Vorn::Contacts::IContact contact(3);
    Vorn::History::Record record;
    record.type = Vorn::History::Record::Call;
    // The entry carries the contact. Only the entry is handed to the window below, yet the card
    // must end up with both.
    Vorn::Models::TimelineEntry entry(record, &contact, nullptr);

    fixture.window->showContactMouseOver(QVariant::fromValue<QObject*>(&entry));
    QML::ContactMouseOver* card = fixture.window->hoverCard();
    QVERIFY(card->isVisible());
    QCOMPARE(card->timelineEntry(), static_cast<QObject*>(&entry));
    QCOMPARE(card->contact(), static_cast<QObject*>(&contact));
}

void TestMainWindowLinks::withoutTheWebButtonThereIsNoHelper()
{
    // Value 411 is absent and 412 is an empty object. The window then has neither handler nor
    // helper, and asking for the pane by name creates no item.
    Fixture fixture(QStringLiteral("<value id=\"412\">{}</value>"));
    QVERIFY(!fixture.window->webButtonHandler());
    QVERIFY(!fixture.window->webButtonUiHelper());
    QVERIFY(fixture.window->activate());
    fixture.window->setActiveView(QStringLiteral("webButtonView"));
    QVERIFY(!SceneItems::named(fixture.window->view()->rootObject(), QStringLiteral("webButtonView")));
}

void TestMainWindowLinks::webLinkPaneListsTheLinks()
{
    Fixture fixture(webButtonConfig(Links));
    QVERIFY(fixture.window->webButtonHandler());
    QVERIFY(fixture.window->activate());
    QQuickItem* root = fixture.window->view()->rootObject();
    // Made only while shown.
    QVERIFY(!SceneItems::named(root, QStringLiteral("webButtonView")));

    fixture.window->setActiveView(QStringLiteral("webButtonView"));
    QCOMPARE(fixture.window->currentView(), QStringLiteral("webButtonView"));
    // Waited for, since the pane and the rows of its list may appear only after the event loop has
    // run.
    QTRY_VERIFY(SceneItems::named(root, QStringLiteral("webButtonView")));
    QQuickItem* list = SceneItems::named(root, QStringLiteral("webListView"));
    QVERIFY(list && list->isVisible());
    QTRY_VERIFY(SceneItems::named(list, QStringLiteral("linkTitle")));
    // The first title found belongs to the first link. Its tags are still in the text and the
    // format is plain, so they appear as characters instead of making the title bold.
    QQuickItem* title = SceneItems::named(list, QStringLiteral("linkTitle"));
    QCOMPARE(title->property("text").toString(), QStringLiteral("<b>Help</b>"));
    QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
    // The loader for the web page exists but is inactive: the pane starts with the list and opens
    // no page by itself.
    QQuickItem* webView = SceneItems::named(root, QStringLiteral("webViewLoader"));
    QVERIFY(webView && !webView->property("active").toBool());

    fixture.window->showContactList();
    QTRY_VERIFY(!SceneItems::named(root, QStringLiteral("webButtonView")));
}

// A language chosen in the preferences gives the links their texts in it once the preferences are saved.
void TestMainWindowLinks::savedLanguageReachesTheWebLinks()
{
    Fixture fixture(webButtonConfig(Links));
    auto* handler = qobject_cast<Vorn::Services::WebButtonHandler*>(fixture.window->webButtonHandler());
    QVERIFY(handler);
    QCOMPARE(handler->activeLanguage(), QStringLiteral("en"));
    QSignalSpy changed(handler, &Vorn::Services::WebButtonHandler::activeLanguageChanged);

    // Writing the setting alone changes nothing in the handler. preferencesChanged() makes it take
    // over the new value, going from "en" to "de" with a single signal.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("de"));
    QCOMPARE(handler->activeLanguage(), QStringLiteral("en"));
    fixture.window->preferencesChanged();
    QCOMPARE(handler->activeLanguage(), QStringLiteral("de"));
    QCOMPARE(changed.count(), 1);
}

void TestMainWindowLinks::ownLinksReachTheWindowsLinkSignal()
{
    // Set up for both schemes before the link is opened, so a link that went to the desktop would
    // be recorded in opened.
    DesktopUrlCapture capture({QStringLiteral("https"), QStringLiteral("zarn")});
    Fixture fixture(webButtonConfig(Links));
    auto* helper = qobject_cast<Utils::WebButtonUiHelper*>(fixture.window->webButtonUiHelper());
    QVERIFY(helper);
    QSignalSpy linked(fixture.window.get(), &QML::MainWindow::zarnLinkClicked);
    // The window is never activated here, so the way from the helper to the window's signal works
    // without a scene. The signal carries the address unchanged, and the empty capture shows that
    // the desktop did not get the link too.
    helper->openLink(QStringLiteral("zarn:abc"), false);
    QCOMPARE(linked.count(), 1);
    QCOMPARE(linked.first().first().toString(), QStringLiteral("zarn:abc"));
    QVERIFY(capture.opened.isEmpty());
}

// The class is declared in a cpp file, so the moc output has to be included below for its slots
// and meta-object to exist.
QTEST_MAIN(TestMainWindowLinks)
#include "tst_main_window_links.moc"
