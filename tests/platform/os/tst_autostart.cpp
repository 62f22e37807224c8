/*
 * Checks that Autostart writes, recognises and removes desktop entries, and how it turns a program
 * name into a file name. Tests that touch the disk first create a TempXdgDirs, and the expected
 * paths are then built under its directory. Entries are written either through Autostart::enable
 * or by hand, which lets the tests cover files that enable itself would not produce.
 */
#include "os/autostart.h"
#include "support/temp_xdg_dirs.h"

#include "support/text_files.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Os::Autostart;

namespace {

// The blank and the exclamation mark matter: the entry shows the name as it stands, while its file
// is called Velmora-ZUM.desktop.
const QString kName = QStringLiteral("Velmora ZUM!");

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void enableAndDisable();
    void enableReplacesAnotherProgram();
    void isEnabled_data();
    void isEnabled();
    void fileName_data();
    void fileName();
};

void TestAutostart::enableAndDisable()
{
    TempXdgDirs dirs;
    // Another program's entry in the same directory shows that neither enabling nor disabling
    // touches its neighbours.
    const QString neighbour = dirs.path(QStringLiteral("config/autostart/other.desktop"));
    const QString neighbourText = QStringLiteral("[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    writeText(neighbour, neighbourText);
    QVERIFY(!Autostart::isEnabled(kName));

    QVERIFY(Autostart::enable(kName, QStringLiteral("/opt/Velmora ZUM!/zarn")));
    const QString path = dirs.path(QStringLiteral("config/autostart/Velmora-ZUM.desktop"));
    QCOMPARE(Autostart::filePath(kName), path);
    const QStringList lines = readText(path).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Name=Velmora ZUM!")));
    // The path holds a blank, so without the quotes it would be read as a command with an
    // argument.
    QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/Velmora ZUM!/zarn\"")));
    QVERIFY(Autostart::isEnabled(kName));

    QVERIFY(Autostart::disable(kName));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!Autostart::isEnabled(kName));
    QCOMPARE(readText(neighbour), neighbourText);
    // Disabling what is not enabled succeeds and touches nothing.
    QVERIFY(Autostart::disable(kName));
    QCOMPARE(readText(neighbour), neighbourText);
}

void TestAutostart::enableReplacesAnotherProgram()
{
    TempXdgDirs dirs;
    writeText(Autostart::filePath(kName),
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Velmora ZUM!\nExec=/usr/bin/elsewhere --x\n"
                       "Hidden=true\n"));
    // The entry has a command, so it is Hidden=true that makes it count as disabled.
    QVERIFY(!Autostart::isEnabled(kName));

    QVERIFY(Autostart::enable(kName, QStringLiteral("/opt/zarn/zarn")));
    const QString text = readText(Autostart::filePath(kName));
    QVERIFY(text.split(QLatin1Char('\n')).contains(QStringLiteral("Exec=\"/opt/zarn/zarn\"")));
    QVERIFY(!text.contains(QLatin1String("elsewhere")));
    // A Hidden=true left over from the old entry would keep the new one disabled, so replacing the
    // Exec line alone would not be enough.
    QVERIFY(!text.contains(QLatin1String("Hidden")));
    QVERIFY(Autostart::isEnabled(kName));
}

void TestAutostart::isEnabled_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no entry") << QString() << false;
    // The command is not compared with this executable.
    QTest::newRow("another program") << "[Desktop Entry]\nType=Application\nName=Velmora ZUM!\nExec=/usr/bin/other\n"
                                     << true;
    // Hidden=true outweighs a usable command, while Hidden=false in the next row changes nothing.
    QTest::newRow("hidden") << "[Desktop Entry]\nType=Application\nExec=/opt/zarn\nHidden=true\n" << false;
    QTest::newRow("shown explicitly") << "[Desktop Entry]\nType=Application\nExec=/opt/zarn\nHidden=false\n" << true;
    QTest::newRow("empty command") << "[Desktop Entry]\nType=Application\nName=Velmora ZUM!\nExec=\n" << false;
    // An Exec line counts in the [Desktop Entry] group, not in the group of an additional action.
    QTest::newRow("command in another group")
        << "[Desktop Entry]\nName=Velmora ZUM!\n[Desktop Action x]\nExec=/opt/zarn\n"
        << false;
}

void TestAutostart::isEnabled()
{
    QFETCH(QString, entry);
    QFETCH(bool, enabled);
    TempXdgDirs dirs;
    // An empty text means that no file is written, so the "no entry" row tests a missing file
    // rather than an empty one.
    if (!entry.isEmpty())
        writeText(Autostart::filePath(kName), entry);
    QCOMPARE(Autostart::isEnabled(kName), enabled);
}

void TestAutostart::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("product") << kName << "Velmora-ZUM.desktop";
    // Two spaces become a single dash, and the tab is treated like a space.
    QTest::newRow("runs of blanks") << "a  b\tc"
                                    << "a-b-c.desktop";
    QTest::newRow("kept punctuation") << "my_app-2.0"
                                      << "my_app-2.0.desktop";
    QTest::newRow("letters beyond ASCII")
        << QString::fromUtf8("Zürich Call") << QString::fromUtf8("Zürich-Call.desktop");
    // The leading dots and slashes disappear and the inner slash becomes a dash, so the result has
    // no directory part.
    QTest::newRow("path traversal") << "../../etc/passwd"
                                    << "etc-passwd.desktop";
    // The leading dot is dropped, since it would hide the file, whereas the dot inside
    // "my_app-2.0" stays.
    QTest::newRow("hidden file") << ".zarn"
                                 << "zarn.desktop";
    // When no character survives, the result is an empty string, not a bare ".desktop".
    QTest::newRow("nothing usable") << "!?/" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAutostart::fileName()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    TempXdgDirs dirs;
    QCOMPARE(Autostart::fileName(name), fileName);
    // With no usable file name, enable must fail before it creates even the autostart directory.
    if (fileName.isEmpty()) {
        QVERIFY(!Autostart::enable(name, QStringLiteral("/opt/zarn")));
        QVERIFY(!QFile::exists(dirs.path(QStringLiteral("config/autostart"))));
        return;
    }
    // The entry lands in the autostart directory itself, whatever the name holds, and keeps the
    // name as written.
    QVERIFY(Autostart::enable(name, QStringLiteral("/opt/zarn")));
    // Comparing the whole listing also catches a second file left beside the expected one.
    QCOMPARE(QDir(dirs.path(QStringLiteral("config/autostart"))).entryList(QDir::Files), QStringList({fileName}));
    const QStringList lines = readText(Autostart::filePath(name)).split(QLatin1Char('\n'));
    QString escapedName = name;
    // A desktop entry holds one value per line and writes a tab as a backslash and a "t", so "a
    // b\tc" is expected in that escaped form, with both spaces kept.
    escapedName.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    QVERIFY(lines.contains(QStringLiteral("Name=") + escapedName));
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
