/*
 * Checks how variables are read from and written to environment.d files. EnvironmentFile parses a
 * text, and EnvironmentStore keeps such a text in one file per scope; the reading table runs
 * through both and expects the same answer. The writing tables go through setValue(), compare the
 * whole resulting file with a literal text and then read the value back, so quoting and parsing
 * have to be inverses. The other cases cover refused input, a blocked directory and the file names
 * of the two scopes.
 */
#include "os/environment_file.h"
#include "os/environment_store.h"
#include "support/temp_xdg_dirs.h"

#include "support/text_files.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Os::EnvironmentFile;
using Os::EnvironmentStore;

namespace {

const QString kVariable = QStringLiteral("KWEL8_CLIENT_PATH");

} // namespace

class TestEnvironmentStore : public QObject
{
    Q_OBJECT

private slots:
    void readsSystemdSyntax_data();
    void readsSystemdSyntax();
    void quotesValues_data();
    void quotesValues();
    void editKeepsOtherLines_data();
    void editKeepsOtherLines();
    void rejectsWhatCannotBeStored_data();
    void rejectsWhatCannotBeStored();
    void writeFailureIsSilent();
    void scopesUseSeparateFiles();
};

// The column present tells an empty assignment from a missing one, since value() gives an empty
// string for both: "A=" is present, a line "A" without the equals sign is not.
void TestEnvironmentStore::readsSystemdSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "A=value\n" << true << "value";
    QTest::newRow("blanks around") << "  A  =   spaced  out \t\n" << true << "spaced  out";
    QTest::newRow("double quotes") << "A=\"  two  words \"\n" << true << "  two  words ";
    // Inside double quotes a backslash is dropped before a double quote, a backslash, a backtick
    // or a dollar sign, but stays before other characters such as the x here.
    QTest::newRow("double quote escapes") << R"(A="q\"b\\s\`t\$d\x")" << true << R"(q"b\s`t$d\x)";
    // Single quotes keep the backslash of \n as it is, yet $$ still becomes one dollar sign.
    QTest::newRow("single quotes") << R"(A='"$$ \n')" << true << R"("$ \n)";
    QTest::newRow("concatenated parts") << R"(A="a b"'c d'e)" << true << "a bc de";
    QTest::newRow("unquoted escapes") << R"(A=a\ b\#\\)" << true << R"(a b#\)";
    // The backslash and the line break after it both vanish, so "one" and "two" join without a
    // blank.
    QTest::newRow("continued line") << "A=one\\\ntwo\n" << true << "onetwo";
    QTest::newRow("line break in quotes") << "A=\"one\ntwo\"\nB=3\n" << true << "one\ntwo";
    // Each pair of dollar signs gives one, so $$$$ becomes $$; a lone $HOME comes back as text and
    // is not expanded.
    QTest::newRow("dollars") << "A=cost$$5 $$$$ $HOME\n" << true << "cost$5 $$ $HOME";
    QTest::newRow("comments") << "#A=hash\n;A=semicolon\n  # A=indented\nA=yes\n" << true << "yes";
    QTest::newRow("later assignment wins") << "A=1\nB=2\nA=3\n" << true << "3";
    // Names match as a whole and by case: AB, B_A and a are all different from A.
    QTest::newRow("similar names") << "AB=1\nB_A=2\na=3\n" << false << QString();
    QTest::newRow("no final newline") << "B=1\nA=last" << true << "last";
    QTest::newRow("empty value") << "A=\nB=1\n" << true << QString();
    QTest::newRow("CRLF") << "A=x\r\nB=y\r\n" << true << "x";
    QTest::newRow("line without equals") << "A\nB=1\n" << false << QString();
    QTest::newRow("empty file") << QString() << false << QString();
}

void TestEnvironmentStore::readsSystemdSyntax()
{
    QFETCH(QString, text);
    QFETCH(bool, present);
    QFETCH(QString, value);
    TempXdgDirs dirs;
    const EnvironmentFile file(text);
    QCOMPARE(file.contains(QStringLiteral("A")), present);
    QCOMPARE(file.value(QStringLiteral("A")), value);

    // The store reads the same from its file.
    const EnvironmentStore store(EnvironmentStore::Scope::User, dirs.path(QStringLiteral("env")));
    // The store was built before its file exists, so value() has to read the file when it is
    // called.
    writeText(store.filePath(), text);
    QCOMPARE(store.value(QStringLiteral("A")), value);
}

// The written value is in double quotes even where it has no blanks. Backslash, double quote and
// backtick get a backslash in front, while a dollar sign is doubled.
void TestEnvironmentStore::quotesValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");

    QTest::newRow("path") << "/opt/zarn/zarn"
                          << R"(KWEL8_CLIENT_PATH="/opt/zarn/zarn")";
    QTest::newRow("blanks") << "/opt/Velmora ZUM!/zarn"
                            << R"(KWEL8_CLIENT_PATH="/opt/Velmora ZUM!/zarn")";
    QTest::newRow("backslashes") << R"(C:\Program Files\zarn.exe)"
                                 << R"(KWEL8_CLIENT_PATH="C:\\Program Files\\zarn.exe")";
    QTest::newRow("double quote") << R"(a"b)"
                                  << R"(KWEL8_CLIENT_PATH="a\"b")";
    // A backslash would not stop the session from expanding the variable.
    QTest::newRow("dollar") << "$HOME/${X}"
                            << R"(KWEL8_CLIENT_PATH="$$HOME/$${X}")";
    QTest::newRow("backticks") << "`id`"
                               << R"(KWEL8_CLIENT_PATH="\`id\`")";
    // Within double quotes these characters have no special meaning, so they go in unescaped.
    QTest::newRow("comment characters") << "'s' #h ;s"
                                        << R"(KWEL8_CLIENT_PATH="'s' #h ;s")";
    QTest::newRow("outer blanks") << " lead and trail "
                                  << R"(KWEL8_CLIENT_PATH=" lead and trail ")";
    // An empty value is stored as an assignment of "" and does not remove the variable.
    QTest::newRow("empty") << QString() << R"(KWEL8_CLIENT_PATH="")";
}

void TestEnvironmentStore::quotesValues()
{
    QFETCH(QString, value);
    QFETCH(QString, line);
    TempXdgDirs dirs;
    EnvironmentStore store(EnvironmentStore::Scope::User, dirs.path(QStringLiteral("env")));
    QVERIFY(store.setValue(kVariable, value));
    QCOMPARE(readText(store.filePath()), line + QLatin1Char('\n'));
    QCOMPARE(store.value(kVariable), value);
}

void TestEnvironmentStore::editKeepsOtherLines_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // The blanks after the closing quote, the empty line and the comments would get lost if the
    // file were rebuilt from parsed values; foreign lines have to be copied as they are.
    const QString head = QStringLiteral("# published for the session\nPATH_EXTRA=\"/opt/bin\"   \n\n");
    const QString tail = QStringLiteral("; another comment\nEDITOR=vim\n");
    QTest::newRow("replaces in place") << head + "KWEL8_CLIENT_PATH=/old/zarn\n" + tail
                                       << head + "KWEL8_CLIENT_PATH=\"/new/zarn\"\n" + tail;
    // The old assignment covers two lines of text. Both must go, or "/zarn" would be left behind
    // as a line of its own.
    QTest::newRow("indented with a continuation") << head + "  KWEL8_CLIENT_PATH = '/old' \\\n/zarn\n" + tail
                                                  << head + "KWEL8_CLIENT_PATH=\"/new/zarn\"\n" + tail;
    // The first assignment takes the new value in its place and the later two are dropped. If they
    // stayed, /c would win, because the last assignment counts.
    QTest::newRow("drops repeated assignments")
        << "KWEL8_CLIENT_PATH=/a\nEDITOR=vim\nKWEL8_CLIENT_PATH=/b\nPAGER=less\nKWEL8_CLIENT_PATH=/c"
        << "KWEL8_CLIENT_PATH=\"/new/zarn\"\nEDITOR=vim\nPAGER=less\n";
    // The missing line break has to be added first, or the new assignment would run on from "vim"
    // and become part of the value of EDITOR.
    QTest::newRow("appends to a file without final newline") << "EDITOR=vim"
                                                             << "EDITOR=vim\nKWEL8_CLIENT_PATH=\"/new/zarn\"\n";
    QTest::newRow("leaves commented-out lines") << "#KWEL8_CLIENT_PATH=/old\n"
                                                << "#KWEL8_CLIENT_PATH=/old\nKWEL8_CLIENT_PATH=\"/new/zarn\"\n";
    QTest::newRow("no file") << QString() << "KWEL8_CLIENT_PATH=\"/new/zarn\"\n";
}

void TestEnvironmentStore::editKeepsOtherLines()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    TempXdgDirs dirs;
    EnvironmentStore store(EnvironmentStore::Scope::User, dirs.path(QStringLiteral("env")));
    if (!before.isEmpty())
        writeText(store.filePath(), before);

    QVERIFY(store.setValue(kVariable, QStringLiteral("/new/zarn")));
    QCOMPARE(readText(store.filePath()), after);
    QCOMPARE(store.value(kVariable), QStringLiteral("/new/zarn"));
    // Rows without EDITOR compare two empty strings here.
    QCOMPARE(store.value(QStringLiteral("EDITOR")), EnvironmentFile(before).value(QStringLiteral("EDITOR")));
}

void TestEnvironmentStore::rejectsWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty name") << QString() << "x";
    QTest::newRow("leading digit") << "1A"
                                   << "x";
    QTest::newRow("dash") << "A-B"
                          << "x";
    QTest::newRow("blank") << "A B"
                           << "x";
    // Written as it stands, this name would give A=B="x", an assignment to A.
    QTest::newRow("assignment in name") << "A=B"
                                        << "x";
    // The reader accepts a line break inside quotes, but setValue() refuses to write one.
    QTest::newRow("line break in value") << "A"
                                         << "one\ntwo";
    QTest::newRow("carriage return in value") << "A"
                                              << "one\rtwo";
}

void TestEnvironmentStore::rejectsWhatCannotBeStored()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    TempXdgDirs dirs;
    EnvironmentStore store(EnvironmentStore::Scope::User, dirs.path(QStringLiteral("env")));
    const QString before = QStringLiteral("EDITOR=vim\n");
    writeText(store.filePath(), before);
    // Comparing the whole file afterwards shows that a refusal happens without touching what was
    // there.
    QVERIFY(!store.setValue(name, value));
    QCOMPARE(readText(store.filePath()), before);
}

// The failure shows only in the result of setValue(); reading through the same blocked path gives
// an empty string, and the file in the way keeps its content.
void TestEnvironmentStore::writeFailureIsSilent()
{
    TempXdgDirs dirs;
    // A plain file where the directory belongs: fails even for root.
    writeText(dirs.path(QStringLiteral("blocked")), QStringLiteral("file"));
    EnvironmentStore store(EnvironmentStore::Scope::Machine, dirs.path(QStringLiteral("blocked")));
    QVERIFY(!store.setValue(kVariable, QStringLiteral("/opt/zarn")));
    QCOMPARE(store.value(kVariable), QString());
    QCOMPARE(readText(dirs.path(QStringLiteral("blocked"))), QStringLiteral("file"));
}

void TestEnvironmentStore::scopesUseSeparateFiles()
{
    TempXdgDirs dirs;
    const EnvironmentStore user(EnvironmentStore::Scope::User);
    QCOMPARE(QFileInfo(user.filePath()).absolutePath(), dirs.path(QStringLiteral("config/environment.d")));
    QVERIFY(user.filePath().endsWith(QLatin1String(".conf")));
    // Only the name is compared. The machine's store below gets a directory of its own, so the
    // test does not write to /etc.
    QCOMPARE(
        EnvironmentStore::defaultDirectory(EnvironmentStore::Scope::Machine), QStringLiteral("/etc/environment.d"));
    // The session reads files of both directories in name order and lets later values win; a file
    // of the same name in the user's directory would hide the machine's one entirely.
    QVERIFY(EnvironmentStore::fileName(EnvironmentStore::Scope::User)
        > EnvironmentStore::fileName(EnvironmentStore::Scope::Machine));

    EnvironmentStore machine(EnvironmentStore::Scope::Machine, dirs.path(QStringLiteral("etc")));
    QVERIFY(machine.setValue(kVariable, QStringLiteral("/machine")));
    QVERIFY(QFile::exists(
        dirs.path(QStringLiteral("etc/")) + EnvironmentStore::fileName(EnvironmentStore::Scope::Machine)));
    // Each store sees its own file alone: the value just set for the machine does not show through
    // the user's.
    QCOMPARE(user.value(kVariable), QString());
}

QTEST_GUILESS_MAIN(TestEnvironmentStore)
#include "tst_environment_store.moc"
