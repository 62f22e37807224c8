// The preferences' page container: which tabs and groups a session is offered (signed out, signed
// in to the simulated service under several configurations, a session without a media engine),
// the page it opens on, the proxy values it reads, the connector list, the sound-event list's
// height, the help topic of the page shown, and Tab through every control of every page, each
// showing that it has the keys.
#include "Preferences/preferences_widget.h"
#include "libqml/utils/style.h"
#include "support/configured_session.h"
#include "support/qml_test_main.h"
#include "support/scene_items.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/tab_walk.h"
#include "support/theme_resources.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QEvent>
#include <QGroupBox>
#include <QQuickItem>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using Vorn::SettingsCatalogue;

namespace {

const QString User = QStringLiteral("x@example.net");

// One monitored line, merged into the simulated account by open() for Session::SignedWithLines.
const QByteArray kLines = SimFixtures::json(
    "'busyLamp': {'lines': [{'id': 1, 'name': 'Ines Albrecht', 'number': '+49 30 311', 'state': 'available'}]}");

// How the window is opened.
enum class Session {
    None, // nobody signed in
    Signed, // signed in to the simulated service
    SignedWithLines, // the same, monitoring a colleague's line
    NoMediaEngine, // a session with a configuration but no call controller
};

using Flags = QList<int>;

// Turns the ids on for the simulated service: {85, 302} gives a map of 85 and 302, each to "true".
// An id listed twice still gives one entry.
QMap<int, QString> values(const Flags& flags)
{
    QMap<int, QString> map;
    for (int id : flags)
        map.insert(id, QStringLiteral("true"));
    return map;
}

// The same ids for ConfiguredSession, which takes its configuration as XML: one value element per
// id, in the list's order, so {85, 100} gives two elements. No ids give an empty text.
QString configurationXml(const Flags& flags)
{
    QString xml;
    for (int id : flags)
        xml += QStringLiteral("<value id=\"%1\">true</value>").arg(id);
    return xml;
}

} // namespace

// Lets Session travel through addColumn and QFETCH, which store values in QVariants. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Session)

class TestPreferencesWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void offeredTabsAndGroups_data();
    void offeredTabsAndGroups();
    void proxyValuesAreRead_data();
    void proxyValuesAreRead();
    void connectorListFollowsTheModel();
    void connectorListIsTheSharedScene();
    void soundEventListHeight_data();
    void soundEventListHeight();
    void smallScreenKeepsTheFormsListHeight();
    void soundsGroupKeepsItsHeight();
    void helpTopicIsThePageShown();
    void languageChangeRetranslatesAndTells();
    void soundsOfferTheThemesRingSignals_data();
    void soundsOfferTheThemesRingSignals();
    void pagesSaveInTheirOrder();
    void tabReachesEveryControlOfEveryPage();

private:
    // The returned widget belongs to m_Widget, so callers must not delete it. Null comes back only
    // for SignedWithLines, when the line does not show up; a test opening it that way has to check
    // the result first.
    Widgets::PreferencesWidget* open(Session session, const Flags& flags, int tab);

    QML::Style m_Style;
    // The members are destroyed from the last to the first, so the widget goes before the add-ins
    // model, the sessions and the stores it was built on. cleanup keeps the same order for those
    // it resets.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    SimSession m_Sim;
    // Set only for Session::NoMediaEngine; the other signed-in cases use m_Sim.
    std::unique_ptr<ConfiguredSession> m_Configured;
    QStandardItemModel m_Addins;
    std::unique_ptr<Widgets::PreferencesWidget> m_Widget;
};

void TestPreferencesWidget::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
}

void TestPreferencesWidget::init()
{
    // Has to come before the two writes, so that they go into this test's stores.
    m_Stores = std::make_unique<SettingsStoreFixture>();
    // The Outlook switches are offered once their keys exist.
    Vorn::writeSetting(SettingsCatalogue::OutlookSearchEnabled, false);
    Vorn::writeSetting(SettingsCatalogue::OutlookCalendarEnabled, false);
    // The model is a member that outlives each test; without clearing it, rows added by one test
    // would show the connector list in the next.
    m_Addins.clear();
}

void TestPreferencesWidget::cleanup()
{
    // The widget was given plain pointers to the session and the model, so it has to go before the
    // session it points to.
    m_Widget.reset();
    m_Configured.reset();
    m_Sim.reset();
    m_Stores.reset();
}

// Picks the session for the case, makes the widget on it and keeps both in members until cleanup.
// Session::None leaves the session pointer null and ignores the flags. The tab is the page number
// asked for, which is not necessarily the page that opens.
Widgets::PreferencesWidget* TestPreferencesWidget::open(Session session, const Flags& flags, int tab)
{
    Vorn::Sessions::SessionManagerBase* signedIn = nullptr;
    if (session == Session::Signed || session == Session::SignedWithLines) {
        // The account and the configuration are put in place before signIn, so that the session
        // starts with them.
        m_Sim.load(SimFixtures::oneAccount(session == Session::SignedWithLines ? kLines : "\"contacts\": []"));
        m_Sim.config = SimFixtures::config(QStringLiteral("A"), values(flags));
        m_Sim.signIn(User, QStringLiteral("p"));
        signedIn = m_Sim.session.get();
        if (session == Session::SignedWithLines) {
            const Vorn::Contacts::BlfController* blf = signedIn->getBlfController();
            if (!blf)
                return nullptr;
            // The monitored line arrives only after signing in. Making the widget earlier could
            // find the list still empty and leave team telephony out, so open() waits, and gives
            // up with null once the wait runs out.
            if (!QTest::qWaitFor([&] { return !blf->isMonitoredUserListEmpty(signedIn->contactsManager()); }))
                return nullptr;
        }
    } else if (session == Session::NoMediaEngine) {
        m_Configured = std::make_unique<ConfiguredSession>(configurationXml(flags));
        signedIn = m_Configured.get();
    }
    // The translator list is empty, so the tests can compare against the English source texts.
    m_Widget = std::make_unique<Widgets::PreferencesWidget>(
        signedIn, Widgets::PreferencesWidget::Translators(), tab, &m_Addins);
    return m_Widget.get();
}

// A greyed-out tab is listed both in tabs and in disabledTabs, a removed one in neither. The order
// of tabs counts; that of shownGroups does not, as the test sorts both sides.
void TestPreferencesWidget::offeredTabsAndGroups_data()
{
    QTest::addColumn<Session>("session");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("disabledTabs");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("shownGroups");
    QTest::addColumn<bool>("teamTelephonyEditable");

    // The place in this list is the page number asked for in the tab column while no tab is
    // removed: 0 is generalTab, 1 audioTab, 5 addinsTab.
    const QStringList all {"generalTab", "audioTab", "videoTab", "credentialsTab", "proxyTab", "addinsTab"};
    const QStringList addins {"outlookBox", "addinSettingsBox"};
    const QStringList session = QStringList {"confirmationsBox", "miscellaneousBox"} + addins;
    // Signed out the connector list is not set up; its page is greyed out.
    const QStringList signedOut = addins + QStringList {"manageAddinsBox"};
    // The directory and Outlook switches are offered with ids 181, 180 (and 391 with 6).
    const Flags everything {85, 100, 302, 180, 181};

    // Page 1 is asked for, but audioTab is greyed out without a session, so the window opens on
    // Proxy.
    QTest::newRow("signed out: the session's tabs greyed out, Proxy shown")
        << Session::None << Flags {} << 1 << all << QStringList {"audioTab", "videoTab", "credentialsTab", "addinsTab"}
        << "proxyTab" << signedOut << true;
    QTest::newRow("signed out on any page still opens on Proxy")
        << Session::None << everything << 5 << all
        << QStringList {"audioTab", "videoTab", "credentialsTab", "addinsTab"} << "proxyTab" << signedOut << true;
    QTest::newRow("signed in with calls, video and add-ins")
        << Session::Signed << everything << 1 << all << QStringList {} << "audioTab" << session << true;
    QTest::newRow("video page") << Session::Signed << everything << 2 << all << QStringList {} << "videoTab" << session
                                << true;
    QTest::newRow("credentials page") << Session::Signed << everything << 3 << all << QStringList {} << "credentialsTab"
                                      << session << true;
    QTest::newRow("proxy page") << Session::Signed << everything << 4 << all << QStringList {} << "proxyTab" << session
                                << true;
    QTest::newRow("add-ins page") << Session::Signed << everything << 5 << all << QStringList {} << "addinsTab"
                                  << session << true;
    // The pages are numbered 0 to 5, so -1 and the 9 of the next row lie outside on either side;
    // both fall back to General instead of the nearest page.
    QTest::newRow("no page number: General")
        << Session::Signed << everything << -1 << all << QStringList {} << "generalTab" << session << true;
    QTest::newRow("page number past the last: General")
        << Session::Signed << everything << 9 << all << QStringList {} << "generalTab" << session << true;
    // Page 5 is asked for, but only three tabs remain and the add-ins page is not one of them. The
    // last one left, proxyTab, is shown.
    QTest::newRow("without calls, video and add-ins the add-ins page falls on a neighbour")
        << Session::Signed << Flags {181} << 5 << QStringList {"generalTab", "credentialsTab", "proxyTab"}
        << QStringList {} << "proxyTab" << QStringList {"confirmationsBox", "miscellaneousBox"} << true;
    // Only 100 is left out of the full set, and with it videoTab goes. Page 2 was the video page;
    // credentialsTab, which followed it, is shown in its place.
    QTest::newRow("without video") << Session::Signed << Flags {85, 302, 180, 181} << 2
                                   << QStringList {"generalTab", "audioTab", "credentialsTab", "proxyTab", "addinsTab"}
                                   << QStringList {} << "credentialsTab" << session << true;
    // Without 302 the add-in settings group goes, while the Outlook group alone is enough to keep
    // the tab.
    QTest::newRow("Outlook search alone: the add-ins page shows only Outlook")
        << Session::Signed << Flags {85, 100, 180, 181} << 5 << all << QStringList {} << "addinsTab"
        << QStringList {"confirmationsBox", "miscellaneousBox", "outlookBox"} << true;
    // Here 391 and 6 together keep the Outlook group and its tab, although 180 is missing.
    QTest::newRow("Outlook calendar alone")
        << Session::Signed << Flags {391, 6, 181} << 0
        << QStringList {"generalTab", "credentialsTab", "proxyTab", "addinsTab"} << QStringList {} << "generalTab"
        << QStringList {"confirmationsBox", "miscellaneousBox", "outlookBox"} << true;
    // Differs from the plain signed-in rows in one group only: team telephony, brought in by the
    // monitored line.
    QTest::newRow("a monitored line offers team telephony")
        << Session::SignedWithLines << everything << 0 << all << QStringList {} << "generalTab"
        << (session + QStringList {"teamTelephonyOptionsBox"}) << true;
    // Without a call controller the tabs and the team telephony group are still there but cannot
    // be used, unlike the rows above, where a missing flag removes a tab altogether.
    QTest::newRow("no media engine: audio, video and team telephony greyed out")
        << Session::NoMediaEngine << everything << 0 << all << QStringList {"audioTab", "videoTab"} << "generalTab"
        << (session + QStringList {"teamTelephonyOptionsBox"}) << false;
    // Page 1 is greyed out and so is page 2, so the choice moves on to page 3, credentialsTab.
    QTest::newRow("no media engine, asked for the audio page")
        << Session::NoMediaEngine << everything << 1 << all << QStringList {"audioTab", "videoTab"} << "credentialsTab"
        << (session + QStringList {"teamTelephonyOptionsBox"}) << false;
}

void TestPreferencesWidget::offeredTabsAndGroups()
{
    QFETCH(Session, session);
    QFETCH(Flags, flags);
    QFETCH(int, tab);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, disabledTabs);
    QFETCH(QString, current);
    QFETCH(QStringList, shownGroups);
    QFETCH(bool, teamTelephonyEditable);

    Widgets::PreferencesWidget* widget = open(session, flags, tab);
    QVERIFY(widget);
    Ui_preferencesForm* form = widget->form();
    QStringList shownTabs;
    QStringList greyedTabs;
    // Reads the tabs in the order they stand, so the comparison below also catches tabs that are
    // swapped.
    for (int index = 0; index < form->preferencesTabs->count(); ++index) {
        shownTabs << form->preferencesTabs->widget(index)->objectName();
        if (!form->preferencesTabs->isTabEnabled(index))
            greyedTabs << shownTabs.last();
    }
    QCOMPARE(shownTabs, tabs);
    QCOMPARE(greyedTabs, disabledTabs);
    QCOMPARE(form->preferencesTabs->currentWidget()->objectName(), current);

    // The groups shown on the tabs that stay.
    QStringList groups;
    for (QWidget* group : {form->confirmationsBox, form->miscellaneousBox, form->outlookBox, form->addinSettingsBox,
             form->manageAddinsBox, form->teamTelephonyOptionsBox}) {
        // The window has not been shown, so isVisible() would be false for all groups; isHidden()
        // tells only whether the group itself was hidden. A group whose page was removed may still
        // count as not hidden, hence the lookup of its page: indexOf gives -1 once the page is out
        // of the tab widget.
        if (!group->isHidden() && form->preferencesTabs->indexOf(group->parentWidget()) >= 0)
            groups << group->objectName();
    }
    groups.sort();
    shownGroups.sort();
    QCOMPARE(groups, shownGroups);
    // The General tab is never greyed out, so the group's own state shows.
    QCOMPARE(form->teamTelephonyOptionsBox->isEnabled(), teamTelephonyEditable);
    // Signed out, General offers only what needs no session.
    if (session == Session::None) {
        QVERIFY(!form->LanguageBox->isHidden());
        QVERIFY(!form->clientSettingsBox->isHidden());
        QVERIFY(!form->loggingBox->isHidden());
    }
}

// Only type 2 enables the address fields. A type outside the known ones, such as 7, checks no
// radio button and leaves the fields disabled.
void TestPreferencesWidget::proxyValuesAreRead_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("fieldsEnabled");
    QTest::newRow("none") << 0 << "noProxy" << false;
    QTest::newRow("the system's") << 1 << "systemProxy" << false;
    QTest::newRow("the client's") << 2 << "zarnProxy" << true;
    QTest::newRow("unknown") << 7 << "" << false;
}

void TestPreferencesWidget::proxyValuesAreRead()
{
    QFETCH(int, type);
    QFETCH(QString, checked);
    QFETCH(bool, fieldsEnabled);
    // Stored before open(), because the page fills its fields while it is made. The addresses are
    // expected in the fields for each type, also when the fields are disabled.
    Vorn::writeSetting(SettingsCatalogue::ProxyType, type);
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpServer, QStringLiteral("proxy.example.org"));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpPort, QStringLiteral("3128"));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpsServer, QStringLiteral("secure.example.org"));
    Vorn::writeSetting(SettingsCatalogue::ProxyHttpsPort, QStringLiteral("8443"));

    Ui_preferencesForm* form = open(Session::None, {}, 0)->form();
    QStringList radios;
    for (QRadioButton* radio : {form->noProxy, form->systemProxy, form->zarnProxy}) {
        if (radio->isChecked())
            radios << radio->objectName();
    }
    // Joining the names also catches two buttons checked at once: they would come out as two words
    // and match no row.
    QCOMPARE(radios.join(QLatin1Char(' ')), checked);
    QCOMPARE(form->proxyhostfield->text(), QStringLiteral("proxy.example.org"));
    QCOMPARE(form->proxyportfield->text(), QStringLiteral("3128"));
    QCOMPARE(form->secureproxyhostfield->text(), QStringLiteral("secure.example.org"));
    QCOMPARE(form->secureproxyportfield->text(), QStringLiteral("8443"));
    // isEnabled() is also false when the whole page is disabled; the proxy page stays enabled when
    // signed out, so the result here depends on the type.
    for (QLineEdit* field :
        {form->proxyhostfield, form->proxyportfield, form->secureproxyhostfield, form->secureproxyportfield})
        QCOMPARE(field->isEnabled(), fieldsEnabled);
}

// The model goes through 0, 1, 2, 1 and 0 rows while the widget is open, and the group is to show
// whenever there is at least one. Removing the first of two rows must not hide it.
void TestPreferencesWidget::connectorListFollowsTheModel()
{
    Ui_preferencesForm* form = open(Session::Signed, {302}, 5)->form();
    QVERIFY(form->manageAddinsBox->isHidden());
    m_Addins.appendRow(new QStandardItem(QStringLiteral("Dialler")));
    QVERIFY(!form->manageAddinsBox->isHidden());
    m_Addins.appendRow(new QStandardItem(QStringLiteral("Recorder")));
    m_Addins.removeRows(0, 1);
    QVERIFY(!form->manageAddinsBox->isHidden());
    m_Addins.removeRows(0, 1);
    QVERIFY(form->manageAddinsBox->isHidden());

    // Without a model the group stays hidden.
    m_Widget.reset();
    // The simulated session is dropped only after the widget that points to it, then signed in
    // afresh with the same flag.
    m_Sim.reset();
    m_Sim.load(SimFixtures::oneAccount("\"contacts\": []"));
    m_Sim.config = SimFixtures::config(QStringLiteral("A"), values({302}));
    m_Sim.signIn(User, QStringLiteral("p"));
    // A local widget, so it is gone before cleanup resets the session it uses.
    Widgets::PreferencesWidget bare(m_Sim.session.get(), {}, 5, nullptr);
    QVERIFY(bare.form()->manageAddinsBox->isHidden());
    // The other group of the page still shows, so it is the missing model that hides the list and
    // not a missing page.
    QVERIFY(!bare.form()->addinSettingsBox->isHidden());
}

void TestPreferencesWidget::connectorListIsTheSharedScene()
{
    // Added before opening, the other way round from the previous test, so the list is made with a
    // row already in the model.
    m_Addins.appendRow(new QStandardItem(QStringLiteral("Dialler")));
    Widgets::PreferencesWidget* widget = open(Session::Signed, {302}, 5);
    QML::View* list = widget->form()->manageAddinsWidget;
    QVERIFY(list->errors().isEmpty());
    QQuickItem* root = list->rootObject();
    QVERIFY(root);
    QCOMPARE(root->property("useAcceptanceButtons").toBool(), false);
    QCOMPARE(list->resizeMode(), QQuickWidget::SizeRootObjectToView);
    // Compares engine pointers with a throwaway view's: equal pointers mean that the views share
    // one engine instead of each having its own.
    QCOMPARE(list->engine(), QML::View().engine());
    QVERIFY(list->minimumHeight() >= 180);
    QCOMPARE(widget->addinsModel(), &m_Addins);
    QVERIFY(widget->languageChangeProperty().isEmpty());
}

// The heights above zero fit rows times (point size, at least 13, plus 5) plus 3: two rows at 9
// points give 2 x 18 + 3 = 39, one row 21, two rows at 16 points 2 x 21 + 3 = 45. Zero is expected
// for no rows and for screens of 600 pixels or less.
void TestPreferencesWidget::soundEventListHeight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("height");
    QTest::newRow("two rows, default font, 1080 screen") << 2 << 9 << 1080 << 39;
    QTest::newRow("font at the minimum") << 2 << 13 << 1080 << 39;
    QTest::newRow("larger font") << 2 << 16 << 1080 << 45;
    QTest::newRow("one row") << 1 << 9 << 1080 << 21;
    QTest::newRow("screen just above the limit") << 2 << 9 << 601 << 39;
    QTest::newRow("600 pixel screen") << 2 << 9 << 600 << 0;
    QTest::newRow("no rows") << 0 << 9 << 1080 << 0;
}

void TestPreferencesWidget::soundEventListHeight()
{
    QFETCH(int, rows);
    QFETCH(int, pointSize);
    QFETCH(int, screenHeight);
    QFETCH(int, height);
    // A static function of plain numbers, so the screen sizes can be tried without a widget or a
    // real screen of that size.
    QCOMPARE(Widgets::PreferencesWidget::soundEventListHeight(rows, pointSize, screenHeight), height);
}

void TestPreferencesWidget::smallScreenKeepsTheFormsListHeight()
{
    // The offscreen screen is 600 pixels high.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().height() <= 600);
    Widgets::PreferencesWidget* widget = open(Session::None, {}, 0);
    widget->resize(700, 700);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // Minimum and maximum are both 75, so the height is fixed. The list has two rows, for which a
    // computed height at 9 points would be 39; 75 therefore shows that nothing was computed.
    QCOMPARE(widget->form()->soundEventsWidget->minimumHeight(), 75);
    QCOMPARE(widget->form()->soundEventsWidget->maximumHeight(), 75);
    QCOMPARE(widget->form()->soundEventsWidget->count(), 2);
}

// On a page taller than its groups the Sounds group keeps its own height, its rows at its top.
void TestPreferencesWidget::soundsGroupKeepsItsHeight()
{
    Widgets::PreferencesWidget* widget = open(Session::None, {}, 0);
    // Far higher than the page's groups need, so a group that takes up spare room would grow
    // visibly beyond its size hint.
    widget->resize(700, 1800);
    // The audio tab is greyed out when signed out, but it can still be made current from code, and
    // the group is laid out only on the page shown.
    widget->form()->preferencesTabs->setCurrentWidget(widget->form()->audioTab);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    const QGroupBox* box = widget->form()->soundBox;
    QTRY_VERIFY(box->height() > 0);
    QCOMPARE(box->height(), box->sizeHint().height());
}

void TestPreferencesWidget::helpTopicIsThePageShown()
{
    // With these flags no tab is removed, so page 2 is the video page. The topic is read again
    // after switching tabs in the same window, so it cannot be fixed when the window opens.
    Widgets::PreferencesWidget* widget = open(Session::Signed, {85, 100, 302}, 2);
    QCOMPARE(widget->helpContext(), QStringLiteral("Video"));
    widget->form()->preferencesTabs->setCurrentWidget(widget->form()->addinsTab);
    QCOMPARE(widget->helpContext(), QStringLiteral("Add-ins"));
}

void TestPreferencesWidget::languageChangeRetranslatesAndTells()
{
    Widgets::PreferencesWidget* widget = open(Session::None, {}, 0);
    QCOMPARE(widget->form()->enableAPIProvider->text(), QStringLiteral("Allow 3rd party applications to access Zarn"));
    QCOMPARE(widget->windowTitle(), QStringLiteral("Preferences"));
    // Emptied first, so that the comparison at the end passes only if the event has set the text
    // again.
    widget->form()->enableAPIProvider->setText(QString());
    QSignalSpy changed(widget, &Widgets::PreferencesWidget::languageChanged);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns, so the signal can be counted at once, and the event
    // may live on the stack because Qt does not take it over.
    QCoreApplication::sendEvent(widget, &change);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget->form()->enableAPIProvider->text(), QStringLiteral("Allow 3rd party applications to access Zarn"));
}

// Each page connects to the container's save as it is made (team telephony right after), so the
// order the pages are made in is the order they save in: the options that need no session first,
// the proxy's writer last.
void TestPreferencesWidget::pagesSaveInTheirOrder()
{
    Widgets::PreferencesWidget* widget = open(Session::SignedWithLines, {85, 100, 181, 302}, 0);
    QVERIFY(widget);
    QStringList pages;
    // children() lists the children in the order they were added, which stands here for the order
    // of making. It finds only handlers that are direct children of the widget; the class name
    // loses its namespace, so "Preferences::AudioHandler" becomes "AudioHandler".
    for (QObject* child : widget->children()) {
        const QString name = QString::fromLatin1(child->metaObject()->className());
        if (name.startsWith(QLatin1String("Preferences::")) && name.endsWith(QLatin1String("Handler")))
            pages << name.mid(int(qstrlen("Preferences::")));
    }
    QCOMPARE(pages,
        QStringList({"GeneralSettingsHandler", "LanguageHandler", "LoggingHandler", "SoundsHandler", "AudioHandler",
            "BlfHandler", "CredentialsHandler", "VideoHandler", "AddinsHandler", "ConfirmationsHandler"}));
}

// From each page's tab, Tab goes through every control the page shows, the add-ins list's among
// them, and comes back; each control looks different while it has the keys.
void TestPreferencesWidget::tabReachesEveryControlOfEveryPage()
{
    // With no rows the connector list is hidden and its controls could not be reached at all.
    m_Addins.appendRow(new QStandardItem(QStringLiteral("Dialler")));
    Widgets::PreferencesWidget* widget = open(Session::Signed, {85, 100, 129, 302}, 0);
    QVERIFY(widget);
    widget->resize(700, 900);
    widget->show();
    widget->activateWindow();
    // Key presses go to the focused widget, and there is none until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(widget));
    QTabWidget* tabs = widget->form()->preferencesTabs;
    QVERIFY(tabs->count() >= 4);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        // Each page's walk starts from the tab bar, which is not noted as a stop at this point. A
        // full round therefore notes it last, when Tab comes back to it.
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(tabs->tabBar()->hasFocus());
        // Each control as it looks with the keys.
        QMap<QWidget*, QImage> focused;
        QList<TabWalk::Stop> stops;
        // The walk ends at the first stop seen before. The limit of 120 presses keeps a walk that
        // finds no repeat from running on for ever.
        for (int press = 0; press < 120; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const TabWalk::Stop stop = TabWalk::current();
            if (stops.contains(stop))
                break;
            stops << stop;
            // Controls inside the scene share one host widget, so a picture of that widget would
            // not tell them apart; their focus frame is checked directly. Ordinary widgets are
            // pictured now and compared after the walk.
            if (stop.item) {
                QQuickItem* frame = SceneItems::named(stop.item, QStringLiteral("keyFocusFrame"));
                QVERIFY2(frame && frame->isVisible(), qPrintable(stop.name()));
            } else if (stop.widget && !qobject_cast<QQuickWidget*>(stop.widget.data())) {
                focused.insert(stop.widget, stop.widget->grab().toImage());
            }
        }
        const QString walked = TabWalk::names(stops).join(QLatin1Char(' '));
        // A focus trap shows here: if Tab went A, B, A, the walk would stop with B as its last
        // stop instead of the tab bar. The message lists the stops in order.
        QVERIFY2(stops.constLast().widget == tabs->tabBar(), qPrintable(walked));
        // Checks the other direction: a control that Tab skipped does not break the round above,
        // so the page's controls are compared with the stops one by one.
        for (QWidget* control : TabWalk::controls(widget))
            QVERIFY2(TabWalk::reached(stops, control),
                qPrintable(tabs->tabText(page) + QStringLiteral(": ") + control->objectName()
                    + QStringLiteral(" not in ") + walked));
        // Without the keys each looks otherwise.
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        for (auto it = focused.cbegin(); it != focused.cend(); ++it) {
            if (it.key() != tabs->tabBar())
                QVERIFY2(it.key()->grab().toImage() != it.value(), qPrintable(it.key()->objectName()));
        }
        // True only while the add-ins page is shown. Its single row has to give exactly two stops,
        // the expand button before the check box.
        if (widget->form()->manageAddinsWidget->isVisible()) {
            QStringList inList;
            for (const TabWalk::Stop& stop : stops)
                if (stop.item)
                    inList << stop.name();
            QCOMPARE(inList, (QStringList {"expandButton", "enabledCheckBox"}));
        }
    }
}

ZARN_QML_TEST_MAIN(TestPreferencesWidget)
void TestPreferencesWidget::soundsOfferTheThemesRingSignals_data()
{
    QTest::addColumn<Session>("session");
    QTest::addColumn<QStringList>("teamTelephony");
    // Without a monitored line the team telephony list is expected to be empty; with one it offers
    // the same entries as the ordinary ring signal list.
    QTest::newRow("signed in") << Session::Signed << QStringList {};
    QTest::newRow("monitoring a line") << Session::SignedWithLines
                                       << QStringList {"Select other...", "Standard ring signal", "Bright", "Soft",
                                              "Team telephony alert"};
}

void TestPreferencesWidget::soundsOfferTheThemesRingSignals()
{
    QFETCH(Session, session);
    QFETCH(QStringList, teamTelephony);
    // Set up before open(), so that the theme's resources are there when the window fills its
    // lists.
    ThemeResources theme;
    QVERIFY(theme.registered);
    Widgets::PreferencesWidget* widget = open(session, {85, 100, 129}, 1);
    QVERIFY(widget);
    const Ui_preferencesForm& form = *widget->form();
    const auto texts = [](const QComboBox* combo) {
        QStringList result;
        for (int i = 0; i < combo->count(); ++i)
            result << combo->itemText(i);
        return result;
    };
    QCOMPARE(texts(form.ringSignalSelect),
        QStringList({"Select other...", "Standard ring signal", "Bright", "Soft", "Team telephony alert"}));
    // Not the first entry, so the choice is made on purpose and is not just where a filled combo
    // box starts.
    QCOMPARE(form.ringSignalSelect->currentText(), QStringLiteral("Standard ring signal"));
    QVERIFY(form.ringSignalBox->isEnabled());
    // Row 1 is the second of the list's two sound events.
    QVERIFY(!form.soundEventsWidget->item(1)->isHidden());
    QCOMPARE(texts(form.teamTelephonyRingSelect), teamTelephony);
    // An empty list has no current entry to compare. Otherwise the preselected signal is the alert
    // at the end of the list, not the standard one chosen for ordinary calls.
    if (!teamTelephony.isEmpty())
        QCOMPARE(form.teamTelephonyRingSelect->currentText(), QStringLiteral("Team telephony alert"));
}

#include "tst_preferences_widget.moc"
