/*
 * Checks a search that takes a program as pinned when a shortcut file lying directly in a folder
 * contains the program's path. The shortcuts here are made-up bytes with a path in them. Two tests
 * pass program and folder explicitly; the last one uses the form without arguments, which looks
 * for the running program in the user's own folder, placed below the TempXdgDirs root.
 */
#include "os/taskbar_pin.h"
#include "support/temp_xdg_dirs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Os::TaskbarPin;

namespace {

// Succeeds only if the whole content was accepted. QFile creates no directories, so the folder
// must exist beforehand.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestTaskbarPin : public QObject
{
    Q_OBJECT

private slots:
    void isPinned_data();
    void isPinned();
    void missingFolderIsNotPinned();
    void thisProgramInTheUsersFolder();
};

void TestTaskbarPin::isPinned_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("shortcut");
    QTest::addColumn<bool>("pinned");

    // QByteArrayLiteral takes its length from the literal; a plain conversion from a C string
    // would end at the first zero byte, right after the L.
    const QByteArray link = QByteArrayLiteral("L\0\0\0target=C:\\Program Files\\Zarn\\zarn.exe\0args");
    QTest::newRow("named by the shortcut") << "C:\\Program Files\\Zarn\\zarn.exe" << link << true;
    // The shortcuts write the drive letter upper-case, however the program was started.
    QTest::newRow("started with a lower-case drive") << "c:\\Program Files\\Zarn\\zarn.exe" << link << true;
    QTest::newRow("another program") << "C:\\Program Files\\Other\\other.exe" << link << false;
    QTest::newRow("only the drive letter differs") << "D:\\Program Files\\Zarn\\zarn.exe" << link << false;
    // An empty text is contained in any other, so without a check of its own an empty path would
    // count as pinned.
    QTest::newRow("no program path") << "" << link << false;
    QTest::newRow("no shortcut") << "C:\\Program Files\\Zarn\\zarn.exe" << QByteArray() << false;
}

void TestTaskbarPin::isPinned()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, shortcut);
    QFETCH(bool, pinned);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Another program's shortcut is there in each row, so a false result does not merely come from
    // an empty folder.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Browser.lnk")), QByteArrayLiteral("C:\\Browser\\browser.exe")));
    if (!shortcut.isEmpty())
        QVERIFY(writeFile(folder.filePath(QStringLiteral("Zarn.lnk")), shortcut));
    // Only the folder's own files count, not those of a folder inside it.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("nested")));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("nested/Other.lnk")), QByteArrayLiteral("D:\\Program Files")));

    QCOMPARE(TaskbarPin::isPinned(program, folder.path()), pinned);
}

void TestTaskbarPin::missingFolderIsNotPinned()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(!TaskbarPin::isPinned(QStringLiteral("C:\\zarn.exe"), root.filePath(QStringLiteral("missing"))));
}

void TestTaskbarPin::thisProgramInTheUsersFolder()
{
    TempXdgDirs home;
    const QString folder = TaskbarPin::pinnedFolder();
    QVERIFY(folder.startsWith(home.root()));
    QVERIFY(folder.endsWith(QStringLiteral("/Quick Launch/User Pinned/TaskBar")));
    QVERIFY(!TaskbarPin::isPinned());

    QVERIFY(QDir().mkpath(folder));
    // The folder now exists but is empty, where the check before had no folder at all.
    QVERIFY(!TaskbarPin::isPinned());
    QByteArray program = QCoreApplication::arguments().value(0).toLatin1();
    QVERIFY(!program.isEmpty());
    // Follows the upper-case drive letter of shortcuts: c:\zarn.exe would become C:\zarn.exe,
    // while a path that starts with a slash stays the same.
    program[0] = QChar::fromLatin1(program.at(0)).toUpper().toLatin1();
    QVERIFY(writeFile(folder + QStringLiteral("/Zarn.lnk"), "target=" + program));
    QVERIFY(TaskbarPin::isPinned());
}

QTEST_MAIN(TestTaskbarPin)
#include "tst_taskbar_pin.moc"
