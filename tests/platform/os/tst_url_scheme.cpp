/*
 * Checks how a URL scheme is registered with the desktop. registerScheme() writes a hidden desktop
 * entry to data/applications and names it as the scheme's default in config/mimeapps.list;
 * unregisterScheme() takes both back, and isRegistered() is true only if both fit. The written
 * files are compared with literal texts, and launchArguments() reads the Exec value back to show
 * what a launched program would receive. The functions are static and find their paths themselves,
 * so each test constructs TempXdgDirs before its first call.
 */
#include "os/url_scheme.h"
#include "support/temp_xdg_dirs.h"

#include "support/text_files.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Os::UrlScheme;

namespace {

// Returns whole lines, prefix included and repeats kept, so a caller can also see that a key was
// written twice.
QStringList linesStartingWith(const QString& text, const QString& prefix)
{
    QStringList result;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            result.append(line);
    }
    return result;
}

// What a desktop launching a link does with an Exec value, written down here from the Desktop
// Entry rules independently of the code under test: undo the string escapes, split the command
// line into arguments while undoing the quoting, then expand the field codes of each argument.
QStringList launchArguments(const QString& rawExec, const QString& url)
{
    // The three passes each work on the result of the one before. With the link zarn:xyz, the
    // value "/home/a\\$HOME/zarn" --%u first becomes "/home/a\$HOME/zarn" --%u, then the two words
    // /home/a$HOME/zarn and --%u, and the second word ends as --zarn:xyz.
    QString exec;
    for (int i = 0; i < rawExec.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied.
        if (rawExec.at(i) != QLatin1Char('\\') || i + 1 == rawExec.size()) {
            exec += rawExec.at(i);
            continue;
        }
        // Stepping over the escaped character keeps it from being read again: \\s gives a
        // backslash and an s, not a blank.
        const QChar c = rawExec.at(++i);
        if (c == QLatin1Char('s'))
            exec += QLatin1Char(' ');
        else if (c == QLatin1Char('n'))
            exec += QLatin1Char('\n');
        else if (c == QLatin1Char('t'))
            exec += QLatin1Char('\t');
        else if (c == QLatin1Char('r'))
            exec += QLatin1Char('\r');
        else if (c == QLatin1Char('\\'))
            exec += QLatin1Char('\\');
        else
            return {QStringLiteral("<invalid string escape>")};
    }

    QStringList words;
    QString word;
    // Set apart from word being empty, so that a pair of quotes with nothing between them still
    // gives an empty argument.
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                // Within quotes a backslash must stand before one of these four characters; before
                // another one, or at the end, the whole value is invalid.
                if (i + 1 == exec.size() || !QStringLiteral("\"`$\\").contains(exec.at(i + 1)))
                    return {QStringLiteral("<invalid quoting>")};
                word += exec.at(++i);
            } else {
                word += c;
            }
        } else if (c == QLatin1Char(' ')) {
            // After the first blank inWord is false, so a run of blanks adds no empty words.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            // A quote continues a word already begun, and the closing one does not end it: "a"b is
            // the single word ab.
            quoted = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Like the other errors here, this returns one marker text in place of the arguments, so the
    // comparison with the expected list fails and prints the cause.
    if (quoted)
        return {QStringLiteral("<unterminated quote>")};
    if (inWord)
        words.append(word);

    // Expansion comes after the splitting, so a link with blanks in it would still be one
    // argument.
    QStringList arguments;
    for (const QString& raw : words) {
        QString argument;
        for (int i = 0; i < raw.size(); ++i) {
            if (raw.at(i) != QLatin1Char('%') || i + 1 == raw.size()) {
                argument += raw.at(i);
                continue;
            }
            // The second character is consumed too: %%u gives a percent sign and a plain u, and
            // the link is not inserted.
            const QChar code = raw.at(++i);
            if (code == QLatin1Char('%'))
                argument += QLatin1Char('%');
            else if (code == QLatin1Char('u'))
                argument += url;
            else
                return {QStringLiteral("<unexpected field code %") + code + QLatin1Char('>')};
        }
        arguments.append(argument);
    }
    return arguments;
}

} // namespace

class TestUrlScheme : public QObject
{
    Q_OBJECT

private slots:
    void writesHiddenHandlerEntry();
    void execQuotesThePath_data();
    void execQuotesThePath();
    void mimeAppsListKeepsForeignLines_data();
    void mimeAppsListKeepsForeignLines();
    void reRegistrationOverwrites();
    void unregisterRemovesOnlyOwnEntry();
    void invalidSchemeWritesNothing_data();
    void invalidSchemeWritesNothing();
    void unwritableLocationFails_data();
    void unwritableLocationFails();
    void isRegistered_data();
    void isRegistered();
};

void TestUrlScheme::writesHiddenHandlerEntry()
{
    TempXdgDirs dirs;
    QVERIFY(
        UrlScheme::registerScheme(QStringLiteral("zarn"), QStringLiteral("ZARN"), QStringLiteral("/opt/zarn/zarn")));

    const QString entryPath = UrlScheme::desktopFilePath(QStringLiteral("zarn"));
    QCOMPARE(QFileInfo(entryPath).absolutePath(), dirs.path(QStringLiteral("data/applications")));
    const QString entry = readText(entryPath);
    QVERIFY(entry.startsWith(QLatin1String("[Desktop Entry]\n")));
    // The lines are looked up one by one, so their order and further lines in the entry are left
    // open.
    const QStringList expectedLines = {
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=ZARN"),
        QStringLiteral("Exec=\"/opt/zarn/zarn\" --%u"),
        QStringLiteral("NoDisplay=true"),
        QStringLiteral("MimeType=x-scheme-handler/zarn;"),
    };
    for (const QString& line : expectedLines)
        QVERIFY2(entry.split(QLatin1Char('\n')).contains(line), qPrintable(line));

    const QString list = readText(dirs.path(QStringLiteral("config/mimeapps.list")));
    // The list names the entry by its file name without a directory, and desktopFileId() returns
    // that same name.
    QCOMPARE(list,
        QStringLiteral("[Default Applications]\nx-scheme-handler/zarn=%1\n").arg(QFileInfo(entryPath).fileName()));
    QCOMPARE(UrlScheme::desktopFileId(QStringLiteral("zarn")), QFileInfo(entryPath).fileName());
}

void TestUrlScheme::execQuotesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");

    // Inside the quotes '"', '`', '$' and '\' take a backslash, and the string escaping doubles
    // every backslash again; '%' is doubled so that it is no field code.
    QTest::newRow("plain") << "/opt/zarn/zarn"
                           << R"("/opt/zarn/zarn" --%u)";
    QTest::newRow("blanks") << "/opt/Velmora ZUM!/bin/zarn"
                            << R"("/opt/Velmora ZUM!/bin/zarn" --%u)";
    QTest::newRow("dollar") << "/home/a$HOME/zarn"
                            << R"("/home/a\\$HOME/zarn" --%u)";
    // One backslash becomes two by the quoting and four by the string escaping.
    QTest::newRow("backslash") << R"(/opt/back\slash/zarn)"
                               << R"("/opt/back\\\\slash/zarn" --%u)";
    QTest::newRow("double quote") << R"(/opt/"beta"/zarn)"
                                  << R"("/opt/\\"beta\\"/zarn" --%u)";
    QTest::newRow("backtick") << "/opt/`id`/zarn"
                              << R"("/opt/\\`id\\`/zarn" --%u)";
    // Without the doubling, the %u in the directory name would be replaced by the link.
    QTest::newRow("percent") << "/opt/100%u/zarn"
                             << R"("/opt/100%%u/zarn" --%u)";
    QTest::newRow("shell characters") << "/opt/a'b;c&d|e<f>g(h)*?#~/zarn"
                                      << R"("/opt/a'b;c&d|e<f>g(h)*?#~/zarn" --%u)";
    // The path holds a real tab and a real line break. They need the string escaping alone, hence
    // a single backslash; written raw, the line break would cut the Exec line in two.
    QTest::newRow("tab and newline") << "/opt/a\tb\nc/zarn"
                                     << R"("/opt/a\tb\nc/zarn" --%u)";
    QTest::newRow("all at once") << R"(/opt/My "Apps" $x \ 50%/zarn)"
                                 << R"("/opt/My \\"Apps\\" \\$x \\\\ 50%%/zarn" --%u)";
}

void TestUrlScheme::execQuotesThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    TempXdgDirs dirs;
    QVERIFY(UrlScheme::registerScheme(QStringLiteral("zarn"), QStringLiteral("ZARN"), path));

    const QStringList execLines
        = linesStartingWith(readText(UrlScheme::desktopFilePath(QStringLiteral("zarn"))), QStringLiteral("Exec="));
    // Guards first() below against an empty list and rules out a second Exec line.
    QCOMPARE(execLines.size(), 1);
    // Drops the five characters of "Exec=".
    const QString rawExec = execLines.first().mid(5);
    QCOMPARE(rawExec, exec);
    // A click on "zarn:xyz" starts exactly this program with exactly one argument.
    QCOMPARE(launchArguments(rawExec, QStringLiteral("zarn:xyz")), QStringList({path, QStringLiteral("--zarn:xyz")}));
}

void TestUrlScheme::mimeAppsListKeepsForeignLines_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("registered");

    QTest::newRow("no file") << QString() << "[Default Applications]\nx-scheme-handler/zarn=zarn-url-zarn.desktop\n";
    // A missing group is added at the end after an empty line, and unregistering has to remove
    // that line as well.
    QTest::newRow("other groups only") << "[Added Associations]\ntext/html=browser.desktop;\n"
                                       << "[Added Associations]\ntext/html=browser.desktop;\n\n"
                                          "[Default Applications]\nx-scheme-handler/zarn=zarn-url-zarn.desktop\n";
    // The new line goes to the end of its group, before the empty line that sets off the next one.
    QTest::newRow("defaults of other types")
        << "# kept by hand\n[Default Applications]\ntext/html=browser.desktop\n"
           "x-scheme-handler/callto=softphone.desktop\n\n[Added Associations]\nimage/png=viewer.desktop;\n"
        << "# kept by hand\n[Default Applications]\ntext/html=browser.desktop\n"
           "x-scheme-handler/callto=softphone.desktop\nx-scheme-handler/zarn=zarn-url-zarn.desktop\n\n"
           "[Added Associations]\nimage/png=viewer.desktop;\n";
    // The other program's entry is kept behind ours. That puts ours first and lets unregistering
    // restore the line as it was.
    QTest::newRow("scheme held by another program")
        << "[Default Applications]\nx-scheme-handler/zarn=other-client.desktop\n"
        << "[Default Applications]\nx-scheme-handler/zarn=zarn-url-zarn.desktop;other-client.desktop\n";
    // Only the line in [Default Applications] decides; the same key in another group belongs to
    // someone else and must not be changed.
    QTest::newRow("same scheme in another group")
        << "[Added Associations]\nx-scheme-handler/zarn=other-client.desktop;\n\n[Default Applications]\n"
           "text/plain=editor.desktop\n"
        << "[Added Associations]\nx-scheme-handler/zarn=other-client.desktop;\n\n[Default Applications]\n"
           "text/plain=editor.desktop\nx-scheme-handler/zarn=zarn-url-zarn.desktop\n";
}

void TestUrlScheme::mimeAppsListKeepsForeignLines()
{
    QFETCH(QString, before);
    QFETCH(QString, registered);
    TempXdgDirs dirs;
    const QString listPath = dirs.path(QStringLiteral("config/mimeapps.list"));
    if (!before.isEmpty())
        writeText(listPath, before);

    QVERIFY(UrlScheme::registerScheme(QStringLiteral("zarn"), QStringLiteral("ZARN"), QStringLiteral("/opt/zarn")));
    QCOMPARE(readText(listPath), registered);

    // Unregistering takes back exactly what registering added.
    QVERIFY(UrlScheme::unregisterScheme(QStringLiteral("zarn")));
    QCOMPARE(readText(listPath), before);
}

void TestUrlScheme::reRegistrationOverwrites()
{
    TempXdgDirs dirs;
    const QString entryPath = UrlScheme::desktopFilePath(QStringLiteral("zarn"));
    // An entry left by an older version, edited by hand.
    writeText(entryPath,
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Old\nExec=/old/zarn %u\n"
                       "MimeType=x-scheme-handler/zarn;x-scheme-handler/old;\nIcon=old\n"));

    QVERIFY(UrlScheme::registerScheme(QStringLiteral("zarn"), QStringLiteral("First"), QStringLiteral("/first/zarn")));
    // The upper-case spelling has to lead to the same file, so this call replaces the entry of the
    // one before.
    QVERIFY(UrlScheme::registerScheme(QStringLiteral("ZARN"), QStringLiteral("ZARN"), QStringLiteral("/second/zarn")));

    const QString entry = readText(entryPath);
    QCOMPARE(linesStartingWith(entry, QStringLiteral("Exec=")), QStringList({R"(Exec="/second/zarn" --%u)"}));
    QCOMPARE(linesStartingWith(entry, QStringLiteral("Name=")), QStringList({QStringLiteral("Name=ZARN")}));
    QCOMPARE(linesStartingWith(entry, QStringLiteral("MimeType=")),
        QStringList({QStringLiteral("MimeType=x-scheme-handler/zarn;")}));
    // The entry is written anew and not merged, so the old path, the second scheme and the icon
    // are gone. The search respects case; "Name=Old" is covered by the comparison of the Name
    // lines.
    QVERIFY(!entry.contains(QLatin1String("old")));
    QVERIFY(!entry.contains(QLatin1String("first")));

    // Registering twice must not list our entry a second time.
    QCOMPARE(readText(dirs.path(QStringLiteral("config/mimeapps.list"))),
        QStringLiteral("[Default Applications]\nx-scheme-handler/zarn=zarn-url-zarn.desktop\n"));
}

void TestUrlScheme::unregisterRemovesOnlyOwnEntry()
{
    TempXdgDirs dirs;
    // This entry claims the same scheme under a file name that is not ours, so deleting by scheme
    // instead of by file name would hit it.
    const QString foreignPath = dirs.path(QStringLiteral("data/applications/other-client.desktop"));
    const QString foreign = QStringLiteral("[Desktop Entry]\nType=Application\nName=Other\nExec=other %u\n"
                                           "MimeType=x-scheme-handler/zarn;\n");
    writeText(foreignPath, foreign);
    QVERIFY(UrlScheme::registerScheme(QStringLiteral("zarn"), QStringLiteral("ZARN"), QStringLiteral("/opt/zarn")));
    QVERIFY(UrlScheme::registerScheme(QStringLiteral("callto"), QStringLiteral("Callto"), QStringLiteral("/opt/zarn")));
    const QString calltoEntry = readText(UrlScheme::desktopFilePath(QStringLiteral("callto")));

    QVERIFY(UrlScheme::unregisterScheme(QStringLiteral("zarn")));
    QVERIFY(!QFile::exists(UrlScheme::desktopFilePath(QStringLiteral("zarn"))));
    QCOMPARE(readText(foreignPath), foreign);
    QCOMPARE(readText(UrlScheme::desktopFilePath(QStringLiteral("callto"))), calltoEntry);
    // The group stays, because callto still has its line in it.
    QCOMPARE(readText(dirs.path(QStringLiteral("config/mimeapps.list"))),
        QStringLiteral("[Default Applications]\nx-scheme-handler/callto=zarn-url-callto.desktop\n"));

    // Nothing left to remove is no failure.
    QVERIFY(UrlScheme::unregisterScheme(QStringLiteral("zarn")));
    QCOMPARE(readText(foreignPath), foreign);
}

void TestUrlScheme::invalidSchemeWritesNothing_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("empty") << QString();
    QTest::newRow("leading digit") << "1zarn";
    QTest::newRow("colon") << "zarn:";
    // Used in a file name, this would lead out of the applications directory.
    QTest::newRow("path") << "../zarn";
    QTest::newRow("blank") << "za rn";
}

void TestUrlScheme::invalidSchemeWritesNothing()
{
    QFETCH(QString, scheme);
    TempXdgDirs dirs;
    QVERIFY(!UrlScheme::registerScheme(scheme, QStringLiteral("ZARN"), QStringLiteral("/opt/zarn")));
    QVERIFY(!UrlScheme::unregisterScheme(scheme));
    // An empty id is the answer for a scheme that cannot be registered.
    QVERIFY(UrlScheme::desktopFileId(scheme).isEmpty());
    // The check comes before any directory is created, not just before the entry is written.
    QVERIFY(!QFile::exists(dirs.path(QStringLiteral("data/applications"))));
    QVERIFY(!QFile::exists(dirs.path(QStringLiteral("config/mimeapps.list"))));
}

void TestUrlScheme::unwritableLocationFails_data()
{
    QTest::addColumn<QString>("blocked");
    // A plain file where a directory belongs, and a directory where the list belongs: both fail
    // even for root.
    QTest::newRow("applications directory") << "data/applications";
    // The slash at the end tells the test to create a directory under this name instead of a file.
    QTest::newRow("mimeapps.list") << "config/mimeapps.list/";
}

void TestUrlScheme::unwritableLocationFails()
{
    QFETCH(QString, blocked);
    TempXdgDirs dirs;
    if (blocked.endsWith(QLatin1Char('/')))
        QVERIFY(QDir().mkpath(dirs.path(blocked)));
    else
        writeText(dirs.path(blocked), QStringLiteral("not a directory"));

    QVERIFY(!UrlScheme::registerScheme(QStringLiteral("zarn"), QStringLiteral("ZARN"), QStringLiteral("/opt/zarn")));
    // In the first row the entry cannot be written, and then no list may appear that names it. In
    // the second the directory must still be in place.
    QVERIFY(!QFileInfo(dirs.path(QStringLiteral("config/mimeapps.list"))).isFile());
}

void TestUrlScheme::isRegistered_data()
{
    QTest::addColumn<QString>("registeredPath");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("registered");

    // The entry and the list vary independently: registeredPath is the program written into the
    // entry, list the line that then stands in mimeapps.list.
    const QString ours = QStringLiteral("x-scheme-handler/callto=zarn-url-callto.desktop");
    QTest::newRow("ours and the default") << "/opt/zarn/zarn" << ours << true;
    // Only the first name in the list is the default: softphone.desktop before ours gives false,
    // ours before softphone.desktop gives true.
    QTest::newRow("ours, another program first")
        << "/opt/zarn/zarn"
        << "x-scheme-handler/callto=softphone.desktop;zarn-url-callto.desktop" << false;
    QTest::newRow("ours after another program's default")
        << "/opt/zarn/zarn"
        << "x-scheme-handler/callto=zarn-url-callto.desktop;softphone.desktop" << true;
    // The default is ours, but the entry starts a different executable than the one asked about.
    QTest::newRow("entry of another installation") << "/old/zarn/zarn" << ours << false;
    QTest::newRow("entry, no default") << "/opt/zarn/zarn"
                                       << "text/html=browser.desktop" << false;
    QTest::newRow("default, no entry") << QString() << ours << false;
}

void TestUrlScheme::isRegistered()
{
    QFETCH(QString, registeredPath);
    QFETCH(QString, list);
    QFETCH(bool, registered);
    TempXdgDirs dirs;
    const QString executable = QStringLiteral("/opt/zarn/zarn");
    QVERIFY(!UrlScheme::isRegistered(QStringLiteral("callto"), executable));
    // An empty path means that no entry is written at all.
    if (!registeredPath.isEmpty())
        QVERIFY(UrlScheme::registerScheme(QStringLiteral("callto"), QStringLiteral("Callto"), registeredPath));
    // Replaces the list that registerScheme() has just written, so it has to come after that call.
    writeText(dirs.path(QStringLiteral("config/mimeapps.list")),
        QStringLiteral("[Default Applications]\n") + list + QLatin1Char('\n'));

    QCOMPARE(UrlScheme::isRegistered(QStringLiteral("callto"), executable), registered);
    // The scheme is compared without regard to case, and the answer holds for that scheme alone:
    // zarn stays unregistered.
    QCOMPARE(UrlScheme::isRegistered(QStringLiteral("CALLTO"), executable), registered);
    QVERIFY(!UrlScheme::isRegistered(QStringLiteral("zarn"), executable));
}

QTEST_GUILESS_MAIN(TestUrlScheme)
#include "tst_url_scheme.moc"
