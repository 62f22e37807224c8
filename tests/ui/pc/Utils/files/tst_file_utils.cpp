/*
 * Checks File::cpDir and File::findDirWithFile against real directory trees. Each test builds its
 * tree in a temporary directory of its own, which is removed when the test ends, so tests share
 * nothing but the constant SourceTree and can run in any order. makeTree gives each file its own
 * relative path as text, and listTree turns a directory back into a sorted list, so a copy is
 * judged by its names first and its contents second. Further tests place obstacles, existing files
 * or links in the way before they call cpDir.
 */
#include "Utils/files/file_utils.h"

#include "support/text_files.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using Utils::File;

namespace {

// Creates the entries under root: a trailing "/" makes a directory, anything else a file whose
// text is its own path.
void makeTree(const QString& root, const QStringList& entries)
{
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its
    // remaining lines still run. Parent directories of files are not made here, so the tests rely
    // on writeText to create them.
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(root).mkpath(entry));
        else
            writeText(root + QLatin1Char('/') + entry, entry);
    }
}

// Every entry under root, relative and sorted, directories with a trailing "/".
QStringList listTree(const QString& root)
{
    QStringList entries;
    // Hidden entries are included so that a stray one in a copy would show up. Links to
    // directories are not entered, as FollowSymlinks is not set, which keeps the walk finite even
    // for a tree with loops.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        // isDir() looks through links, so a link to a directory would be listed with a trailing
        // "/" as well.
        entries.append(it.fileInfo().isDir() ? relative + QLatin1Char('/') : relative);
    }
    // The file system returns entries in no fixed order. Expected lists must therefore be written
    // in sorted order, with a directory ahead of its contents, as "sub/" before "sub/b.dat".
    entries.sort();
    return entries;
}

// Ten entries, which become fifteen on disk: "sub", "sub/deeper", "logs.txt", "users" and
// "users/alice" come into being as parents. The names are chosen for the exclusion rows, so a
// change here means changing the lists in cpDir_data and the count in cpDir.
const QStringList SourceTree {
    "a.dat",
    "notes.txt",
    "archive.txt.old",
    "text.dat",
    "sub/b.dat",
    "sub/readme.txt",
    "sub/deeper/c.dat",
    "logs.txt/inside.dat",
    "users/alice/credentials.dat",
    "empty/",
};

} // namespace

class TestFileUtils : public QObject
{
    Q_OBJECT

private slots:
    void cpDir_data();
    void cpDir();
    void cpDirKeepsExistingFiles();
    void cpDirCreatesMissingParents();
    void cpDirFailsWhenDestinationCannotBeCreated();
    void cpDirStopsAtSubDirectoryThatCannotBeCreated();
    void cpDirDoesNotFollowDirectoryLinks();
    void findDirWithFile_data();
    void findDirWithFile();
};

void TestFileUtils::cpDir_data()
{
    QTest::addColumn<QStringList>("exclusions");
    QTest::addColumn<QStringList>("copied");

    QTest::newRow("everything") << QStringList()
                                << QStringList {"a.dat", "archive.txt.old", "empty/", "logs.txt/",
                                       "logs.txt/inside.dat", "notes.txt", "sub/", "sub/b.dat", "sub/deeper/",
                                       "sub/deeper/c.dat", "sub/readme.txt", "text.dat", "users/", "users/alice/",
                                       "users/alice/credentials.dat"};
    // An exclusion matches anywhere in a name, so "archive.txt.old" goes too, while "text.dat"
    // stays because it has no ".txt". The directory "logs.txt" is dropped whole, along with
    // "inside.dat", whose own name does not match.
    QTest::newRow("names containing .txt")
        << QStringList {".txt"}
        << QStringList {"a.dat", "empty/", "sub/", "sub/b.dat", "sub/deeper/", "sub/deeper/c.dat", "text.dat", "users/",
               "users/alice/", "users/alice/credentials.dat"};
    // "lic" is found in "alice", which removes that directory and the credentials in it. "users"
    // does not match and is still created, though nothing is left to put inside.
    QTest::newRow("several exclusions") << QStringList {".txt", "lic"}
                                        << QStringList {"a.dat", "empty/", "sub/", "sub/b.dat", "sub/deeper/",
                                               "sub/deeper/c.dat", "text.dat", "users/"};
    // Nothing in the tree matches in upper case, so the result equals that of the first row.
    QTest::newRow("case-sensitive") << QStringList {".TXT"}
                                    << QStringList {"a.dat", "archive.txt.old", "empty/", "logs.txt/",
                                           "logs.txt/inside.dat", "notes.txt", "sub/", "sub/b.dat", "sub/deeper/",
                                           "sub/deeper/c.dat", "sub/readme.txt", "text.dat", "users/", "users/alice/",
                                           "users/alice/credentials.dat"};
}

void TestFileUtils::cpDir()
{
    QFETCH(QStringList, exclusions);
    QFETCH(QStringList, copied);
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("source"));
    const QString destination = tmp.filePath(QStringLiteral("destination"));
    makeTree(source, SourceTree);

    QVERIFY(File::cpDir(source, destination, exclusions));

    QCOMPARE(listTree(destination), copied);
    for (const QString& entry : copied) {
        // Only files carry text. As it is the file's own path, a file copied under the wrong name
        // would be noticed.
        if (!entry.endsWith(QLatin1Char('/')))
            QCOMPARE(readText(destination + QLatin1Char('/') + entry), entry);
    }
    QCOMPARE(listTree(source).size(), 15); // the source is left alone
}

// A file already at the destination wins over the source and does not count as a failure. An
// existing directory is merged into: "sub" is there beforehand, yet "sub/c.dat" still arrives.
void TestFileUtils::cpDirKeepsExistingFiles()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("source"));
    const QString destination = tmp.filePath(QStringLiteral("destination"));
    makeTree(source, {"a.dat", "sub/b.dat", "sub/c.dat"});
    writeText(destination + QStringLiteral("/a.dat"), QStringLiteral("mine"));
    writeText(destination + QStringLiteral("/sub/b.dat"), QStringLiteral("mine too"));

    QVERIFY(File::cpDir(source, destination, {}));

    QCOMPARE(readText(destination + QStringLiteral("/a.dat")), QStringLiteral("mine"));
    QCOMPARE(readText(destination + QStringLiteral("/sub/b.dat")), QStringLiteral("mine too"));
    QCOMPARE(readText(destination + QStringLiteral("/sub/c.dat")), QStringLiteral("sub/c.dat"));
}

void TestFileUtils::cpDirCreatesMissingParents()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("source"));
    makeTree(source, {"a.dat"});
    // Not even "one" exists, so the copy has to create three levels.
    const QString destination = tmp.filePath(QStringLiteral("one/two/three"));

    QVERIFY(File::cpDir(source, destination, {}));
    QCOMPARE(listTree(destination), QStringList {"a.dat"});
}

void TestFileUtils::cpDirFailsWhenDestinationCannotBeCreated()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("source"));
    makeTree(source, {"a.dat"});
    writeText(tmp.filePath(QStringLiteral("plain.dat")), QStringLiteral("a file, not a directory"));

    // A path below a plain file cannot be created whatever rights the user has, so the failure
    // does not depend on permissions.
    QVERIFY(!File::cpDir(source, tmp.filePath(QStringLiteral("plain.dat/destination")), {}));
    QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("plain.dat/destination"))));
}

void TestFileUtils::cpDirStopsAtSubDirectoryThatCannotBeCreated()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("source"));
    const QString destination = tmp.filePath(QStringLiteral("destination"));
    makeTree(source, {"blocked/deeper/a.dat"});
    // The destination itself can be used, and the obstacle appears one level down. A failure met
    // there has to reach the result of the outer call.
    writeText(destination + QStringLiteral("/blocked"), QStringLiteral("a file where the directory would go"));

    QVERIFY(!File::cpDir(source, destination, {}));
    // The file in the way must be neither replaced nor altered.
    QCOMPARE(readText(destination + QStringLiteral("/blocked")), QStringLiteral("a file where the directory would go"));
}

void TestFileUtils::cpDirDoesNotFollowDirectoryLinks()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("source"));
    const QString destination = tmp.filePath(QStringLiteral("destination"));
    makeTree(source, {"a.dat", "sub/b.dat"});
    // Two loops back to the top: followed, each level would double the work and never end.
    QVERIFY(QFile::link(QStringLiteral("."), source + QStringLiteral("/self")));
    QVERIFY(QFile::link(QStringLiteral(".."), source + QStringLiteral("/sub/up")));
    // This target holds both source and destination, so following it would copy the copy into
    // itself.
    QVERIFY(QFile::link(tmp.path(), source + QStringLiteral("/outside")));
    QVERIFY(QFile::link(QStringLiteral("a.dat"), source + QStringLiteral("/linked.dat")));

    QVERIFY(File::cpDir(source, destination, {}));

    // A link to a file still brings the file's contents.
    QCOMPARE(listTree(destination), (QStringList {"a.dat", "linked.dat", "sub/", "sub/b.dat"}));
    // The text is that of the target, since makeTree wrote "a.dat" into it; the link's own name
    // appears nowhere in the contents.
    QCOMPARE(readText(destination + QStringLiteral("/linked.dat")), QStringLiteral("a.dat"));
}

void TestFileUtils::findDirWithFile_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<QString>("found"); // relative to the temporary root, empty for none

    QTest::newRow("found") << QStringList {"data/Velmora ZUM!/", "data/Old Name/credentials.dat"} << "data"
                           << QStringList {"Velmora ZUM!"} << "data/Old Name";
    QTest::newRow("excluded by exact name")
        << QStringList {"data/Velmora ZUM!/credentials.dat"} << "data" << QStringList {"Velmora ZUM!"} << "";
    // Exclusions here compare whole names, unlike those of cpDir, which match any part of one.
    QTest::newRow("exclusion is no substring test") << QStringList {"data/Velmora ZUM! old/credentials.dat"} << "data"
                                                    << QStringList {"Velmora ZUM!"} << "data/Velmora ZUM! old";
    QTest::newRow("exclusion is case-sensitive") << QStringList {"data/velmora zum!/credentials.dat"} << "data"
                                                 << QStringList {"Velmora ZUM!"} << "data/velmora zum!";
    // One file lies too high, in the searched directory itself, and the other too deep, two levels
    // below it.
    QTest::newRow("only directly inside a sub-directory")
        << QStringList {"data/credentials.dat", "data/old/nested/credentials.dat"} << "data" << QStringList() << "";
    // The trailing "/" makes makeTree create a directory of that name, which must not pass for the
    // file.
    QTest::newRow("directory named like the file")
        << QStringList {"data/old/credentials.dat/"} << "data" << QStringList() << "";
    QTest::newRow("other files only") << QStringList {"data/old/credentials.bak"} << "data" << QStringList() << "";
    QTest::newRow("not a directory") << QStringList {"data/old/credentials.dat"} << "data/old/credentials.dat"
                                     << QStringList() << "";
    QTest::newRow("missing directory") << QStringList() << "data" << QStringList() << "";
    QTest::newRow("empty path") << QStringList() << "" << QStringList() << "";
}

void TestFileUtils::findDirWithFile()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, directory);
    QFETCH(QStringList, excluded);
    QFETCH(QString, found);
    QTemporaryDir tmp;
    makeTree(tmp.path(), tree);

    // filePath("") would name the temporary directory, so the empty path is passed on as an empty
    // string to be tested as such.
    const QString searched = directory.isEmpty() ? QString() : tmp.filePath(directory);
    // The result is the full path of the directory holding the file, not of the file. An empty
    // string stands for no match.
    QCOMPARE(File::findDirWithFile(searched, QStringLiteral("credentials.dat"), excluded),
        found.isEmpty() ? QString() : tmp.filePath(found));
}

QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_file_utils.moc"
