/*
 * Keeps the rule that QML files below the roots do not read context properties by name. Two
 * table-driven tests pin down the scanner and the path check on small inputs. The other two apply
 * them to the source tree: one compares the names published in C++ with the lists here, and the
 * other scans the QML files and collects forbidden uses. The second relies on the first, since a
 * name absent from the lists would go unnoticed in the QML. The tree is found through an
 * environment variable that must be set before the run.
 */
#include "qml_context_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using QmlContextScan::Use;

namespace {

// What every view and window publishes.
const QStringList ViewNames = {"rootView", "rootWindow", "qmlHelper", "zarnStyle"};

// What the windows publish besides; a new context property of a window goes here.
const QStringList WindowNames = {"rootItem", "usernamesFilterModel", "configsFilterModel", "textFieldActionsHandler",
    "errorInfoModel", "chatRoomsFilter", "menuHandler", "profilePictureHelper", "mediaVolumeHelper", "guestHelper",
    "activeCommsDragDropHandler", "presenceHelper", "activeModel", "activeSelectionHandler", "contactModel",
    "selectionHandler", "timelineSelectionHandler", "timelineModel", "proxyTimelineModel", "favoriteModel",
    "actionsProvider", "badgeHandler", "focusHelper", "blfSelectionModel", "blfSelectionHandler",
    "blfContactsDragDropHandler", "callClassificationsModel", "participantSelectionHandler", "participantActions",
    "debugInfo", "ringerModel", "dialog", "ss_ctrl2", "kx_controller", "sim_ring_controller", "menuHeaders"};

// Files a view loads as its root, besides the windows' own root files.
const QStringList ViewRoots
    = {"components/ToolTipContent.qml", "components/ConnectorList.qml", "windows/MainWindow/ContactMouseOver.qml",
        "windows/MainWindow/Blf/BlfContainer.qml", "windows/PresenceRulesWindow/PresenceRulesDataContainer.qml",
        "windows/CommunicationsWindow/AudioCall/CallWidget.qml", "windows/CommunicationsWindow/Footer.qml",
        "windows/CommunicationsWindow/SecurityBar.qml", "windows/CommunicationsWindow/Dialpad/Dialpad.qml",
        "windows/Notifications/NotificationsWidget.qml", "windows/CallDebug/CallDebugInfoWebRTC.qml",
        "windows/CallDebug/CallDebugInfoSpirit.qml", "windows/Notifications/CallAnswerNotification.qml",
        "windows/Notifications/ChatNotification.qml", "windows/Notifications/GuestNotification.qml",
        "windows/Notifications/WebcollabSharingNotification.qml", "windows/CommunicationsWindow/Chat/ChatWidget.qml",
        "windows/CommunicationsWindow/LeftPane/VideoHeader.qml", "windows/CommunicationsWindow/LeftPane/ChatHeader.qml",
        "windows/CommunicationsWindow/LeftPane/DetailsPane.qml",
        "windows/CommunicationsWindow/LeftPane/ParticipantsPane.qml",
        "windows/CommunicationsWindow/WebCollab/DxvShareControls.qml",
        "windows/CommunicationsWindow/WebCollab/WebCollabWidget.qml", "windows/CallSettings/SettingsDialog.qml"};

// An unset variable gives an empty string, and the paths then start at "/ui/pc". The folder check
// and the checks on what was found keep a run that scanned nothing from passing.
QString sourceDir()
{
    return qEnvironmentVariable("ZARN_SOURCE_DIR");
}

// A file that cannot be opened reads as empty text, so it adds neither names nor uses.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Turns each use into text such as "2:rootWindow", in the order found. The tests compare these
// lists whole, so the order counts.
QStringList describe(const QList<Use>& uses)
{
    QStringList texts;
    for (const Use& use : uses)
        texts << QStringLiteral("%1:%2").arg(use.line).arg(use.name);
    return texts;
}

} // namespace

// Only a window's root file (and a view's root) reads the context properties; every other QML file
// takes what it needs as properties from its user.
class TstQmlContextRule : public QObject
{
    Q_OBJECT

private slots:
    void findsNamedUses_data();
    void findsNamedUses();
    void tellsRootFiles_data();
    void tellsRootFiles();
    void knowsEveryContextProperty();
    void onlyRootFilesReadTheContext();
};

// The rows down to the stray quote expect uses, and the rows after it expect none.
void TstQmlContextRule::findsNamedUses_data()
{
    QTest::addColumn<QString>("qml");
    QTest::addColumn<QStringList>("uses");

    QTest::newRow("binding") << "Item {\n  width: rootWindow.width\n}" << QStringList {"2:rootWindow"};
    QTest::newRow("in a function") << "Item {\n  function f() {\n    return qmlHelper.checkResource(p)\n  }\n}"
                                   << QStringList {"3:qmlHelper"};
    QTest::newRow("two on a line") << "Text { color: zarnStyle.colors.x; text: rootView.text }"
                                   << QStringList {"1:zarnStyle", "1:rootView"};
    // A declaration counts like a read, because the scan knows names but no grammar. A part that
    // takes a value from its user therefore needs a property name that is not in the lists.
    QTest::newRow("property named after one")
        << "Item {\n  property var contactModel\n}" << QStringList {"2:contactModel"};
    QTest::newRow("typeof guard") << "Item { visible: typeof menuHandler !== \"undefined\" }"
                                  << QStringList {"1:menuHandler"};
    QTest::newRow("after a string") << "Text { text: \"a\" + rootWindow.languageChangeProperty }"
                                    << QStringList {"1:rootWindow"};
    // The QML holds \" twice inside the string. The scan skips the character after each backslash,
    // so the string ends at the third plain-looking quote and the name after it is seen.
    QTest::newRow("after an escaped quote")
        << "Text { text: \"say \\\"hi\\\"\" + rootWindow.x }" << QStringList {"1:rootWindow"};
    QTest::newRow("after a block comment") << "/* a\n * b */\nItem { x: rootView.x }" << QStringList {"3:rootView"};
    QTest::newRow("line after a stray quote")
        << "Item {\n  property var r: /\"/\n  x: rootView.x\n}" << QStringList {"3:rootView"};

    // Covers a dot right before the name and a dot on the following line with blanks before it.
    QTest::newRow("member of another object")
        << "Item { y: loginWindow.rootItem; z: a\n   .rootView }" << QStringList {};
    // Only whole identifiers match, so "myrootView" and "rootViews" do not count as "rootView".
    QTest::newRow("part of a longer name")
        << "Item { property bool hasMenuHandler: myrootView || rootViews }" << QStringList {};
    QTest::newRow("other case") << "Item { x: K.Style.colors.x; y: RootWindow }" << QStringList {};
    QTest::newRow("line comment") << "Item { // rootWindow answers\n}" << QStringList {};
    QTest::newRow("block comment") << "/* rootWindow\n qmlHelper */ Item {}" << QStringList {};
    QTest::newRow("string") << "Item { objectName: \"rootWindow\"; property string s: 'qmlHelper' }" << QStringList {};
    // The literal is skipped whole, with its line break and its ${x} part.
    QTest::newRow("template literal") << "Item { property string s: `zarnStyle\n${x}` }" << QStringList {};
}

void TstQmlContextRule::findsNamedUses()
{
    QFETCH(QString, qml);
    QFETCH(QStringList, uses);

    // Uses the same joined lists as the scan of the source tree, so the rows test what that scan
    // looks for.
    QCOMPARE(describe(QmlContextScan::namedUses(qml, ViewNames + WindowNames)), uses);
}

void TstQmlContextRule::tellsRootFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("root");

    QTest::newRow("main window") << "windows/MainWindow/MainWindow.qml" << true;
    QTest::newRow("login window") << "windows/LoginWindow/LoginWindow.qml" << true;
    QTest::newRow("a view's root") << "components/ToolTipContent.qml" << true;
    QTest::newRow("part of a window") << "windows/MainWindow/ContactsPane.qml" << false;
    // Three parts below "windows", but the file is not named after its own folder.
    QTest::newRow("another window's file") << "windows/MainWindow/LoginWindow.qml" << false;
    // The names match, but the path has four parts where a window's root file has three.
    QTest::newRow("deeper down") << "windows/MainWindow/MainWindow/MainWindow.qml" << false;
    // Named after its folder and three parts long, yet not below "windows".
    QTest::newRow("control") << "controls/Button/Button.qml" << false;
    QTest::newRow("component") << "components/VolumeSlider.qml" << false;
    QTest::newRow("outside the windows") << "controls/Button/Button/Button.qml" << false;
}

void TstQmlContextRule::tellsRootFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, root);

    QCOMPARE(QmlContextScan::mayReadContext(path, ViewRoots), root);
}

void TstQmlContextRule::knowsEveryContextProperty()
{
    // Every name the program's C++ publishes by its literal is one the scan looks for.
    const QRegularExpression published(QStringLiteral("setContextProperty\\(\\s*QStringLiteral\\(\"(\\w+)\"\\)"));
    QStringList found;
    QDirIterator it(
        sourceDir() + QStringLiteral("/ui/pc"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The pattern allows blanks and line breaks before the QStringLiteral, so a wrapped call
        // is matched too. A name passed in a variable is not.
        QRegularExpressionMatchIterator matches = published.globalMatch(readAll(path));
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            found << name;
            // Ends the test at the first unknown name and tells which file publishes it. The name
            // then belongs in one of the two lists at the top.
            QVERIFY2(ViewNames.contains(name) || WindowNames.contains(name),
                qPrintable(QStringLiteral("%1 publishes \"%2\"").arg(path, name)));
        }
    }
    // The check in the other direction also proves that the search found something. It covers
    // ViewNames only, so a window's name that is no longer published does not fail here.
    for (const QString& name : ViewNames)
        QVERIFY2(found.contains(name), qPrintable(name));
}

void TstQmlContextRule::onlyRootFilesReadTheContext()
{
    const QDir root(sourceDir() + QStringLiteral("/ui/pc/qml"));
    QVERIFY2(root.exists(), qPrintable(root.path()));
    QStringList offences;
    QStringList readers;
    int parts = 0;
    QDirIterator it(root.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path check compares whole paths from the QML root, so an absolute path would match
        // nothing.
        const QString relative = root.relativeFilePath(path);
        const QList<Use> uses = QmlContextScan::namedUses(readAll(path), ViewNames + WindowNames);
        if (QmlContextScan::mayReadContext(relative, ViewRoots)) {
            // Roots may read the names freely; those that do are noted for the checks at the end.
            if (!uses.isEmpty())
                readers << relative;
            continue;
        }
        ++parts;
        // An entry looks like "controls/Button/Button.qml:12:rootView".
        for (const QString& use : describe(uses))
            offences << relative + QLatin1Char(':') + use;
    }
    // Checked after the loop, so that one run lists all the offences and not just the first.
    QVERIFY2(offences.isEmpty(),
        qPrintable(QStringLiteral("Context properties read outside a root file (pass "
                                  "them in as properties):\n")
            + offences.join(QLatin1Char('\n'))));
    // The scan saw the program's QML: the roots read the context, and there is more than them.
    QVERIFY2(readers.contains(QStringLiteral("windows/MainWindow/MainWindow.qml")),
        qPrintable(readers.join(QLatin1Char(' '))));
    QVERIFY2(readers.contains(QStringLiteral("windows/LoginWindow/LoginWindow.qml")),
        qPrintable(readers.join(QLatin1Char(' '))));
    // Counts the files that are not roots. Without it, an almost empty tree would pass for want of
    // offences.
    QVERIFY(parts > 20);
}

QTEST_MAIN(TstQmlContextRule)
#include "tst_qml_context_rule.moc"
