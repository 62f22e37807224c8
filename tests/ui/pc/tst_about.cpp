// The About window as the user meets it: the application menu's About opens one window with the
// product, the version, the copyright and the credits; the credits name every third-party library
// the running program has loaded, with its licence as Debian ships it. And the "New Add-ins"
// notification, shown while add-ins wait for the user to enable or disable them.
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/about.h"
#include "libqml/components/connector_notification.h"
#include "libqml/components/credits.h"
#include "libqml/window/qml_view.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using ApplicationSteps::app;

// Drives one running application through Qt Test slots and checks its About window, the credits
// behind it and its add-ins notification. The application is started once on a simulated service
// and shared by all tests, so a test has to leave it as it found it: cleanup() closes the About
// window and puts the organisation name back, and the add-in tests delete the connectors they add.
// Windows are opened through the menu action and read through named items of their QML scenes. The
// credits are checked from two sides, against the libraries mapped into this process and against
// fixed tables of names, licences and titles.
const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [{"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example"}]
})";

// Goes through the menu action instead of creating a window, so the wiring from menu to window is
// tested too. Callers read aboutWindow() straight afterwards, so the action has to open the window
// before trigger() returns.
void triggerAbout()
{
    app()->getMenuActionProvider()->action(Providers::MenuActionId::About)->trigger();
}

// The window must have a root object. An item that is not found gives a marker such as "<no
// versionInfo>", so a comparison fails with the missing name in its message instead of crashing on
// a null item.
QString sceneText(QML::About* window, const QString& name)
{
    QQuickItem* item = SceneItems::named(window->view()->rootObject(), name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// Matches the whole name, case included, and returns the first hit. An empty result means "not
// credited", which is how everyLoadedLibraryIsCredited() reads it.
QString creditedLicence(const QString& component)
{
    for (const QML::Credits::Component& credit : QML::Credits::linked()) {
        if (credit.name == component)
            return credit.licence;
    }
    return QString();
}

// The file names of the shared libraries mapped into this process.
QStringList mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // An empty list stands for failure here; everyLoadedLibraryIsCredited() checks for it first,
    // as otherwise every library would pass for not loaded.
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    // Captures the last path component when it ends in ".so" with an optional numeric version: a
    // line ending in "/usr/lib/libQt5Core.so.5.15.2" gives "libQt5Core.so.5.15.2". Lines for the
    // heap, the stack or anonymous memory do not match.
    const QRegularExpression library(QStringLiteral("/([^/]+\\.so[.0-9]*)$"));
    // Read in one go, because files under /proc report a size of zero and a loop on atEnd() would
    // stop before the first line.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = library.match(QString::fromUtf8(line));
        // A library is usually mapped in several segments, each with its own line, so repeated
        // names are dropped.
        if (match.hasMatch() && !names.contains(match.captured(1)))
            names.append(match.captured(1));
    }
    return names;
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aboutEntryOpensOneWindow();
    void windowShowsProductVersionAndCopyright();
    void windowKeepsItsSize();
    void closingDeletesAndTheNextOpeningMakesANewWindow();
    void tabReachesOkWhichReturnClicks();
    void stayingOpenAcrossSignInAndOut();
    void organisationNotice_data();
    void organisationNotice();
    void buildYear_data();
    void buildYear();
    void everyLoadedLibraryIsCredited_data();
    void everyLoadedLibraryIsCredited();
    void creditsNameTheLicences_data();
    void creditsNameTheLicences();
    void creditsListOnlyWhatIsUsed();
    void sceneListsEveryLicenceGroup();
    void addinsNotificationFollowsTheWaitingAddins();
    void enableAndDisableInTheNotification_data();
    void enableAndDisableInTheNotification();
    void listWithoutAcceptanceButtonsShowsTheEnabledState();

private:
    // Lives as long as the test object, so the one application started in initTestCase() has its
    // service through all tests.
    Vorn::Sim::Service m_Service;
};

// Runs once, before the first test. Nothing restarts the application between tests, so whatever a
// test changes in it reaches the next one.
void TestAbout::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

// Qt Test runs this after each test and each data row, also when a check has failed and left the
// test early.
void TestAbout::cleanup()
{
    if (QML::About* window = app()->aboutWindow())
        window->close();
    // The window goes away through the event loop, not inside close(). Waiting here lets the next
    // test begin without one, which aboutEntryOpensOneWindow() checks first.
    QTRY_VERIFY(!app()->aboutWindow());
    // Undoes the name set by windowShowsProductVersionAndCopyright(). It is done here because a
    // failed check there returns before any line at its end could run.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
}

void TestAbout::aboutEntryOpensOneWindow()
{
    QVERIFY(!app()->aboutWindow());
    triggerAbout();
    QML::About* window = app()->aboutWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("About %1").arg(QCoreApplication::applicationName()));
    triggerAbout();
    QCOMPARE(app()->aboutWindow(), window);
    // The same pointer from aboutWindow() would not reveal a second window the application had
    // lost track of, so the visible About windows among all top-level widgets are counted as well.
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += qobject_cast<QML::About*>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
}

void TestAbout::windowShowsProductVersionAndCopyright()
{
    // Set before the window opens, so the name is in place whenever the scene reads it. This name
    // is the one that organizationNotice() extends, hence the "Zelvana, Inc" expected below.
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvana"));
    triggerAbout();
    QML::About* window = app()->aboutWindow();
    QVERIFY(window && window->view()->rootObject());
    QCOMPARE(sceneText(window, QStringLiteral("productName")), QCoreApplication::applicationName());
    QCOMPARE(sceneText(window, QStringLiteral("versionInfo")), QStringLiteral("Version: 21.2.0.707"));
    // The expected year comes from this file's own compile date, read by the function that
    // buildYear() tests on fixed dates.
    const int year = QML::About::yearOfBuildDate(QString::fromLatin1(__DATE__));
    QVERIFY(year >= 2024);
    QCOMPARE(sceneText(window, QStringLiteral("copyright")), QStringLiteral("\u00A9 %1 Zelvana, Inc").arg(year));
    // qVersion() is the version of the Qt library loaded at run time, which may differ from the
    // one compiled against.
    QVERIFY(sceneText(window, QStringLiteral("creditsIntro")).contains(QLatin1String(qVersion())));
    // The scene stands on the shared window root: no size limit of its own, the title-bar signals.
    QObject* root = window->view()->rootObject();
    QCOMPARE(root->property("minWidth").toInt(), -1);
    QCOMPARE(root->property("minHeight").toInt(), -1);
    // indexOfSignal() gives -1 for an unknown signature, and the message names the signal that is
    // missing.
    for (const char* signal : {"minimizeClicked()", "maximizeClicked()", "closeClicked()"})
        QVERIFY2(root->metaObject()->indexOfSignal(signal) >= 0, signal);
}

void TestAbout::windowKeepsItsSize()
{
    triggerAbout();
    QML::About* window = app()->aboutWindow();
    QVERIFY(window);
    // Equal minimum and maximum sizes leave no room for resizing, whatever the window manager
    // offers.
    QCOMPARE(window->minimumWindowSize(), QSize(490, 300));
    QCOMPARE(window->maximumWindowSize(), QSize(490, 300));
    QVERIFY(!window->resizable());
    // The window system may apply the size some time after the window is shown, so this one is
    // waited for.
    QTRY_COMPARE(window->size(), QSize(490, 300));
}

void TestAbout::closingDeletesAndTheNextOpeningMakesANewWindow()
{
    triggerAbout();
    // A QPointer turns null when its object is destroyed, so it tells a deleted window from one
    // that is only hidden.
    QPointer<QML::About> first = app()->aboutWindow();
    QVERIFY(first);
    // The close shortcut only works in the active window. The platform decides which keys
    // QKeySequence::Close stands for.
    QApplication::setActiveWindow(first.data());
    QTest::keySequence(first.data(), QKeySequence::Close);
    QTRY_VERIFY(!first);
    // The application must forget the window too; a pointer kept to the deleted one would be used
    // by the next triggerAbout().
    QVERIFY(!app()->aboutWindow());
    triggerAbout();
    QVERIFY(app()->aboutWindow());
    QVERIFY(app()->aboutWindow()->isVisible());
}

// By keyboard alone: Tab reaches OK, which shows that it has the keys, and Return closes the window.
void TestAbout::tabReachesOkWhichReturnClicks()
{
    triggerAbout();
    QPointer<QML::About> window = app()->aboutWindow();
    QVERIFY(window && window->view()->rootObject());
    window->activateWindow();
    // Items get active focus only while their window is active, so without this wait the check
    // after Tab could fail for a reason that has nothing to do with the scene.
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    QQuickItem* ok = SceneItems::named(window->view()->rootObject(), QStringLiteral("okButton"));
    QVERIFY(ok);
    // Looked up below the button, not from the root, so that a frame of the same name in another
    // control cannot be taken for it.
    QQuickItem* frame = SceneItems::named(ok, QStringLiteral("keyFocusFrame"));
    QVERIFY(frame && !frame->isVisible());
    QTest::keyClick(window->view(), Qt::Key_Tab);
    QTRY_VERIFY(ok->hasActiveFocus());
    QVERIFY(frame->isVisible());
    // The only stop: Tab stays on it.
    QTest::keyClick(window->view(), Qt::Key_Tab);
    QVERIFY(ok->hasActiveFocus());
    QTest::keyClick(window->view(), Qt::Key_Return);
    // Nothing calls close() here: the pointer can only turn null if Return clicked OK and that
    // click closed and deleted the window.
    QTRY_VERIFY(!window);
}

// The window is opened while nobody is signed in and followed through a whole session. The menu
// entry must find the same window while signed in, and the QPointer shows whether signing out
// deleted it.
void TestAbout::stayingOpenAcrossSignInAndOut()
{
    triggerAbout();
    QPointer<QML::About> window = app()->aboutWindow();
    ApplicationSteps::signIn(QStringLiteral("ann@example.org"), QStringLiteral("pw1"));
    triggerAbout();
    QCOMPARE(app()->aboutWindow(), window.data());
    ApplicationSteps::signOut();
    QVERIFY(window);
    QVERIFY(window->isVisible());
}

void TestAbout::organisationNotice_data()
{
    QTest::addColumn<QString>("organisation");
    QTest::addColumn<QString>("notice");
    QTest::newRow("Zelvana") << QStringLiteral("Zelvana") << QStringLiteral("Zelvana, Inc");
    QTest::newRow("other") << QStringLiteral("Velmora") << QStringLiteral("Velmora");
    // Only the exact name gets the suffix: a different case, or a longer name that merely starts
    // with it, comes back unchanged.
    QTest::newRow("not exactly") << QStringLiteral("zelvana") << QStringLiteral("zelvana");
    QTest::newRow("longer") << QStringLiteral("Zelvana Ltd") << QStringLiteral("Zelvana Ltd");
    // No organisation gives no notice at all, not a lone suffix.
    QTest::newRow("empty") << QString() << QString();
}

void TestAbout::organisationNotice()
{
    QFETCH(QString, organisation);
    QFETCH(QString, notice);
    QCOMPARE(QML::About::organizationNotice(organisation), notice);
}

void TestAbout::buildYear_data()
{
    QTest::addColumn<QString>("buildDate");
    QTest::addColumn<int>("year");
    QTest::newRow("two-digit day") << QStringLiteral("Dec 14 2026") << 2026;
    // The compiler pads a one-digit day with a blank, so "Jan  5 2027" has two blanks in a row,
    // and splitting at single blanks would yield an empty part.
    QTest::newRow("one-digit day, two blanks") << QStringLiteral("Jan  5 2027") << 2027;
    QTest::newRow("May") << QStringLiteral("May  1 2030") << 2030;
    // This is the text the C++ standard libraries' compilers commonly put in __DATE__ when the
    // date is not known; it must give 0 and not a made-up year.
    QTest::newRow("unreadable") << QStringLiteral("??? ?? ????") << 0;
}

void TestAbout::buildYear()
{
    QFETCH(QString, buildDate);
    QFETCH(int, year);
    // Whatever the user's language, the compiler's date is English.
    const QLocale previous;
    // In German the short month names differ, "Dez" for "Dec" for example, so a reader that
    // follows the default locale would fail on the rows above.
    QLocale::setDefault(QLocale(QLocale::German));
    const int read = QML::About::yearOfBuildDate(buildDate);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // German set for the later tests.
    QLocale::setDefault(previous);
    QCOMPARE(read, year);
}

// The first column is the start of a file name, the second the name used in the credits. The ".so"
// in the prefix matters: "libQt5Qml.so" does not match "libQt5QmlModels.so.5", so each of the two
// has its own row.
void TestAbout::everyLoadedLibraryIsCredited_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("component");
    QTest::newRow("Qt Core") << QStringLiteral("libQt5Core.so") << QStringLiteral("Qt Core");
    QTest::newRow("Qt GUI") << QStringLiteral("libQt5Gui.so") << QStringLiteral("Qt GUI");
    QTest::newRow("Qt Widgets") << QStringLiteral("libQt5Widgets.so") << QStringLiteral("Qt Widgets");
    QTest::newRow("Qt Network") << QStringLiteral("libQt5Network.so") << QStringLiteral("Qt Network");
    QTest::newRow("Qt XML") << QStringLiteral("libQt5Xml.so") << QStringLiteral("Qt XML");
    QTest::newRow("Qt SQL") << QStringLiteral("libQt5Sql.so") << QStringLiteral("Qt SQL");
    QTest::newRow("Qt D-Bus") << QStringLiteral("libQt5DBus.so") << QStringLiteral("Qt D-Bus");
    QTest::newRow("Qt QML") << QStringLiteral("libQt5Qml.so") << QStringLiteral("Qt QML");
    QTest::newRow("Qt QML Models") << QStringLiteral("libQt5QmlModels.so") << QStringLiteral("Qt QML Models");
    QTest::newRow("Qt Quick") << QStringLiteral("libQt5Quick.so") << QStringLiteral("Qt Quick");
    QTest::newRow("Qt Quick Widgets") << QStringLiteral("libQt5QuickWidgets.so") << QStringLiteral("Qt Quick Widgets");
    QTest::newRow("log4cxx") << QStringLiteral("liblog4cxx.so") << QStringLiteral("Apache log4cxx");
    QTest::newRow("libgcrypt") << QStringLiteral("libgcrypt.so") << QStringLiteral("libgcrypt");
    QTest::newRow("Fontconfig") << QStringLiteral("libfontconfig.so") << QStringLiteral("Fontconfig");
    QTest::newRow("QtKeychain") << QStringLiteral("libqt5keychain.so") << QStringLiteral("QtKeychain");
    // Has no ".so", because the library's file name can carry a version or suffix before it, as in
    // "libldap-2.5.so.0".
    QTest::newRow("libldap") << QStringLiteral("libldap") << QStringLiteral("OpenLDAP (libldap)");
    QTest::newRow("QXmpp") << QStringLiteral("libqxmpp.so") << QStringLiteral("QXmpp");
}

// Checks both directions, so a row is meaningful whether or not the library is there: a loaded
// library must be credited, and one that is not loaded must not be.
void TestAbout::everyLoadedLibraryIsCredited()
{
    QFETCH(QString, library);
    QFETCH(QString, component);
    const QStringList mapped = mappedLibraries();
    QVERIFY(!mapped.isEmpty());
    // Compares by prefix because mapped names carry versions: "libQt5Core.so.5.15.2" counts as
    // "libQt5Core.so".
    const bool loaded
        = std::any_of(mapped.cbegin(), mapped.cend(), [&](const QString& name) { return name.startsWith(library); });
    if (!loaded) {
        QVERIFY2(creditedLicence(component).isEmpty(), qPrintable(component + " is credited but not loaded"));
        return;
    }
    QVERIFY2(!creditedLicence(component).isEmpty(), qPrintable(library + " is loaded but not credited"));
}

// Each row ties a component to the short form of its licence and to the full title shown for it.
// The plus sign counts: "GPL-2" reads "version 2", while "GPL-2+" reads "version 2 or later".
void TestAbout::creditsNameTheLicences_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("licence");
    QTest::addColumn<QString>("title");
    QTest::newRow("Qt Core") << QStringLiteral("Qt Core") << QStringLiteral("LGPL-3 or GPL-2")
                             << QStringLiteral(
                                    "GNU Lesser General Public License, version 3, or GNU General Public License, "
                                    "version 2");
    QTest::newRow("Qt Quick") << QStringLiteral("Qt Quick") << QStringLiteral("LGPL-3 or GPL-2+")
                              << QStringLiteral(
                                     "GNU Lesser General Public License, version 3, or GNU General Public License, "
                                     "version 2 or later");
    QTest::newRow("log4cxx") << QStringLiteral("Apache log4cxx") << QStringLiteral("Apache-2.0")
                             << QStringLiteral("Apache License, Version 2.0");
    QTest::newRow("libgcrypt") << QStringLiteral("libgcrypt") << QStringLiteral("LGPL-2.1+")
                               << QStringLiteral("GNU Lesser General Public License, version 2.1 or later");
    QTest::newRow("Fontconfig") << QStringLiteral("Fontconfig") << QStringLiteral("HPND-sell-variant")
                                << QStringLiteral("Historical Permission Notice and Disclaimer, sell variant");
    QTest::newRow("QtKeychain") << QStringLiteral("QtKeychain") << QStringLiteral("BSD-2-Clause")
                                << QStringLiteral("BSD 2-Clause License");
    // This component and the two after it come in through plugins and have no row in the table of
    // loaded libraries, so this table is what pins their credits.
    QTest::newRow("SQLite, through Qt SQL's driver")
        << QStringLiteral("SQLite") << QStringLiteral("public-domain") << QStringLiteral("Public domain");
    QTest::newRow("liblinphone, in the SIP plugin") << QStringLiteral("liblinphone") << QStringLiteral("GPL-3+")
                                                    << QStringLiteral("GNU General Public License, version 3 or later");
    QTest::newRow("Qt Multimedia, in the media plugin")
        << QStringLiteral("Qt Multimedia") << QStringLiteral("LGPL-3 or GPL-2")
        << QStringLiteral("GNU Lesser General Public License, version 3, or GNU General Public License, version 2");
}

void TestAbout::creditsNameTheLicences()
{
    QFETCH(QString, component);
    QFETCH(QString, licence);
    QFETCH(QString, title);
    // A component missing from the credits gives an empty licence here and fails too.
    QCOMPARE(creditedLicence(component), licence);
    QCOMPARE(QML::Credits::licenceTitle(licence), title);
    QVERIFY(QML::Credits::licenceAddress(licence).startsWith(QLatin1String("https://")));
}

void TestAbout::creditsListOnlyWhatIsUsed()
{
    QStringList names;
    for (const QML::Credits::Component& credit : QML::Credits::linked()) {
        // creditedLicence() stops at the first match, so a second entry with another licence would
        // go unnoticed without this check.
        QVERIFY2(!names.contains(credit.name), qPrintable(credit.name + " is listed twice"));
        names.append(credit.name);
        // Covers every credited component, including those without a row in
        // creditsNameTheLicences_data(): a short form that has no title would leave its group
        // without a readable heading.
        QVERIFY2(!QML::Credits::licenceTitle(credit.licence).isEmpty(), qPrintable(credit.licence));
    }
    // Tests link Qt Test; the program does not.
    QVERIFY(!names.contains(QStringLiteral("Qt Test")));
    for (const QString& absent : {QStringLiteral("OpenSSL"), QStringLiteral("QJson"), QStringLiteral("Qt WebKit")})
        QVERIFY2(!names.contains(absent), qPrintable(absent));
}

void TestAbout::sceneListsEveryLicenceGroup()
{
    triggerAbout();
    QML::About* window = app()->aboutWindow();
    QVERIFY(window);
    const QVariantList groups = QML::Credits::byLicence();
    QVERIFY(groups.size() >= 4);
    QQuickItem* list = SceneItems::named(window->view()->rootObject(), QStringLiteral("creditsList"));
    QVERIFY(list);
    // One entry per licence, not per component: components under the same licence share a group.
    QCOMPARE(list->property("count").toInt(), groups.size());
    QStringList shown;
    // The texts are read from the children of the list's parent, because the item that has the
    // count is not the one that holds the entries, as with a QML Repeater. Children without a text
    // add only empty lines.
    for (QQuickItem* item : list->parentItem()->childItems())
        shown.append(item->property("text").toString());
    const QString all = shown.join(QLatin1Char('\n'));
    for (const QML::Credits::Component& credit : QML::Credits::linked())
        QVERIFY2(all.contains(credit.name), qPrintable(credit.name));
    // The scene must show the full title, not the short form "LGPL-2.1+".
    QVERIFY(all.contains(QLatin1String("GNU Lesser General Public License, version 2.1 or later")));
}

void TestAbout::addinsNotificationFollowsTheWaitingAddins()
{
    Vorn::ApiProvider::Controller* addins = app()->addinsController();
    QVERIFY(addins && addins->isInitialized());
    QML::ConnectorNotification* notification = app()->connectorNotification();
    QVERIFY(notification);
    // The notification shows the controller's own list of waiting add-ins, so a connector that
    // leaves that list leaves the window as well.
    QCOMPARE(notification->addinsModel(), addins->getModel(Vorn::ApiProvider::Controller::WaitingConnectors));
    QVERIFY(!notification->isVisible());
    QCOMPARE(notification->windowTitle(), QStringLiteral("New Add-ins"));
    QCOMPARE(notification->size(), QSize(360, 200));
    QVERIFY(!notification->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    Vorn::ApiProvider::ConnectorData* first = addins->addConnector(
        QStringLiteral("Dialer"), QStringLiteral("Acme"), QStringLiteral("Dials"), QStringLiteral("1.0"));
    // Checked without waiting: adding a connector has to show the notification before
    // addConnector() returns.
    QVERIFY(notification->isVisible());
    Vorn::ApiProvider::ConnectorData* second = addins->addConnector(
        QStringLiteral("Notes"), QStringLiteral("Beta"), QStringLiteral("Takes notes"), QStringLiteral("2.0"));
    // From two to one waiting: still shown.
    first->setState(Vorn::ApiProvider::ConnectorData::Accepted);
    QVERIFY(notification->isVisible());
    // A refusal settles an add-in just as an acceptance does, and with none left waiting the
    // notification hides at once.
    second->setState(Vorn::ApiProvider::ConnectorData::Rejected);
    QVERIFY(!notification->isVisible());
    // The test deletes the connectors it had added, so the later tests start with an empty list.
    delete first;
    delete second;
}

void TestAbout::enableAndDisableInTheNotification_data()
{
    QTest::addColumn<QString>("button");
    // The states travel as int, a type QTest columns know without registering the enum.
    QTest::addColumn<int>("state");
    QTest::newRow("Enable") << QStringLiteral("enableButton") << int(Vorn::ApiProvider::ConnectorData::Accepted);
    QTest::newRow("Disable") << QStringLiteral("disableButton") << int(Vorn::ApiProvider::ConnectorData::Rejected);
}

void TestAbout::enableAndDisableInTheNotification()
{
    QFETCH(QString, button);
    QFETCH(int, state);
    Vorn::ApiProvider::Controller* addins = app()->addinsController();
    // Markup and an ampersand in the values would show up changed if the scene took them for rich
    // text. The unique_ptr removes the connector even when a check ends the test early.
    std::unique_ptr<Vorn::ApiProvider::ConnectorData> connector(addins->addConnector(QStringLiteral("<i>Dialer</i>"),
        QStringLiteral("Acme & Co"), QStringLiteral("Dials <b>fast</b>"), QStringLiteral("1.0")));
    QML::ConnectorNotification* notification = app()->connectorNotification();
    QVERIFY(notification && notification->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(notification));
    QmlScene scene(notification);
    QTRY_COMPARE(scene.property(QStringLiteral("connectorName"), "text").toString(), QStringLiteral("<i>Dialer</i>"));
    // Names and details from an add-in are plain text.
    QCOMPARE(scene.property(QStringLiteral("connectorName"), "text").toString(), QStringLiteral("<i>Dialer</i>"));
    // The text property reads the same whatever the format, so only this check shows that the tags
    // are drawn as characters.
    QCOMPARE(scene.property(QStringLiteral("connectorName"), "textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(scene.property(QStringLiteral("connectorDetails"), "visible").toBool());
    QCOMPARE(scene.property(QStringLiteral("vendorLine"), "text").toString(), QStringLiteral("Vendor Name: Acme & Co"));
    QCOMPARE(scene.property(QStringLiteral("descriptionLine"), "text").toString(),
        QStringLiteral("Description: Dials <b>fast</b>"));
    QCOMPARE(scene.property(QStringLiteral("versionLine"), "text").toString(), QStringLiteral("Version: 1.0"));
    QVERIFY(!scene.property(QStringLiteral("connectedLine"), "visible").toBool());
    scene.click(button);
    // The click must reach the connector itself, not just change the button; hiding the
    // notification follows from that.
    QCOMPARE(connector->state(), state);
    QTRY_VERIFY(!notification->isVisible());
}

void TestAbout::listWithoutAcceptanceButtonsShowsTheEnabledState()
{
    Vorn::ApiProvider::Controller* addins = app()->addinsController();
    // Given an empty description, unlike the other add-ins here, and left undecided, so the
    // notification is shown with one row.
    std::unique_ptr<Vorn::ApiProvider::ConnectorData> connector(
        addins->addConnector(QStringLiteral("Dialer"), QStringLiteral("Acme"), QString(), QStringLiteral("1.0")));
    QML::ConnectorNotification* notification = app()->connectorNotification();
    QVERIFY(QTest::qWaitForWindowExposed(notification));
    QmlScene scene(notification);
    QTRY_VERIFY(scene.item(QStringLiteral("enabledCheckBox")));
    QVERIFY(scene.setProperty(QString(), "useAcceptanceButtons", false));
    QVERIFY(scene.property(QStringLiteral("enabledCheckBox"), "visible").toBool());
    QVERIFY(!scene.property(QStringLiteral("enableButton"), "visible").toBool());
    // Details follow the expand button, and an add-in not accepted is drawn faint.
    QVERIFY(!scene.property(QStringLiteral("connectorDetails"), "visible").toBool());
    // With the acceptance buttons the details were open from the start; in this mode they stay
    // closed until asked for.
    scene.click(QStringLiteral("expandButton"));
    QVERIFY(scene.property(QStringLiteral("connectorDetails"), "visible").toBool());
    QCOMPARE(scene.property(QStringLiteral("connectedLine"), "text").toString(), QStringLiteral("Connected: No"));
    connector->setConnected(true);
    QCOMPARE(scene.property(QStringLiteral("connectedLine"), "text").toString(), QStringLiteral("Connected: Yes"));
    // Still faint although it is now connected: the opacity follows the acceptance, not the
    // connection.
    QCOMPARE(scene.property(QStringLiteral("connectorDetails"), "opacity").toDouble(), 0.5);
    // Checking "Enabled" accepts it; the waiting list lets it go.
    QVERIFY(!scene.property(QStringLiteral("enabledCheckBox"), "checked").toBool());
    scene.click(QStringLiteral("enabledCheckBox"));
    QCOMPARE(connector->state(), int(Vorn::ApiProvider::ConnectorData::Accepted));
    QTRY_VERIFY(!notification->isVisible());
    // The notification belongs to the application and outlives this test, so the property is
    // switched back for whoever uses it next.
    QVERIFY(scene.setProperty(QString(), "useAcceptanceButtons", true));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestAbout>(argc, argv);
}

#include "tst_about.moc"
