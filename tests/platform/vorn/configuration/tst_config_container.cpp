/*
 * Writes enciphered configuration files into a temporary directory tree and checks which of them
 * the container finds, lists and makes current. The search goes from the data directory to the
 * installation directory and then to its parent, and ends at the first that holds a valid file,
 * without merging directories. ConfigTree stores each file's relative path as value 1, which lets
 * a test tell which file a loaded configuration came from. The static functions are checked by
 * paths, container objects by names, the current configuration and the change signal. The later
 * tests change files on disk and then call reloadConfigFiles(), since the container is expected to
 * show the new state after that call.
 */
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_container.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::ConfigContainer;
using Zu::Crypto::Blowfish;

namespace {

// The key follows from the seed alone, so two calls with 'k' give ciphers that read each other's
// output; badFilesAreSkipped_data depends on this to match the key of ConfigTree. The cast wraps
// each byte modulo 256: 'k' is 107, 107 * 31 is 3317, so its first key byte is 245, while 'o'
// starts at 113.
Blowfish cipherFor(char seed)
{
    QByteArray key(56, Qt::Uninitialized);
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(seed * 31 + i);
    Blowfish cipher;
    // QVERIFY returns without a value and so cannot be used in a function that returns one; qFatal
    // ends the run instead.
    if (!cipher.Initialize(Zu::Bytes::Copy(key.constData(), size_t(key.size())), Blowfish::CBC))
        qFatal("test key refused");
    return cipher;
}

QByteArray seal(const Blowfish& cipher, const QString& xml)
{
    const Zu::Bytes sealed = cipher.Encrypt(QSTB(xml));
    // Copies the data, because the enciphered bytes go away with this function.
    return QByteArray(sealed.data(), int(sealed.size()));
}

// Both texts go in without XML escaping, so they must not contain characters such as & or a quote.
// An empty name makes a well-formed document that is still refused as a configuration.
QString configXml(const QString& name, const QString& tag)
{
    return QStringLiteral("<configuration name=\"%1\"><value id=\"1\">%2</value></configuration>").arg(name, tag);
}

// A data directory and an installation directory side by side in a temporary root, which is
// therefore the installation directory's parent.
class ConfigTree
{
public:
    ConfigTree()
        : m_Cipher(cipherFor('k'))
    {
        QDir(m_Root.path()).mkpath(QStringLiteral("data"));
        QDir(m_Root.path()).mkpath(QStringLiteral("inst"));
    }

    const Blowfish& cipher() const { return m_Cipher; }
    QString root() const { return m_Root.path(); }
    QString data() const { return path(QStringLiteral("data")); }
    QString installation() const { return path(QStringLiteral("inst")); }
    QString path(const QString& relative) const { return m_Root.path() + QLatin1Char('/') + relative; }

    // A failed check in here leaves this helper only; the test is marked as failed but runs on.
    // The file is closed, and thereby flushed, when the helper returns, so the container can read
    // it right afterwards. The directory must already exist, as opening a file does not create
    // one.
    void writeRaw(const QString& relative, const QByteArray& content) const
    {
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), qint64(content.size()));
    }

    // A configuration of that name enciphered with the tree's key; value 1 holds the file path.
    void writeConfig(const QString& relative, const QString& name) const
    {
        // Passing the path as the tag makes value 1 of "data/config.xml" read "data/config.xml".
        writeRaw(relative, seal(m_Cipher, configXml(name, relative)));
    }

    // "dir/file=Name" entries; the name "!" writes undecipherable bytes instead.
    void writeEntries(const QStringList& entries) const
    {
        // The first "=" separates file from name. "data/config.xml=" therefore writes a file that
        // deciphers well but has an empty name, a different kind of invalid file from "!".
        for (const QString& entry : entries) {
            const QString file = entry.section(QLatin1Char('='), 0, 0);
            const QString name = entry.section(QLatin1Char('='), 1);
            if (name == QLatin1String("!"))
                writeRaw(file, QByteArray("not enciphered at all, not even whole blocks"));
            else
                writeConfig(file, name);
        }
    }

    // Keeps the order of the list, so comparisons check the order as well, and drops the root,
    // whose name differs on each run.
    QStringList relativePaths(const QFileInfoList& infos) const
    {
        QStringList paths;
        for (const QFileInfo& info : infos)
            paths.append(QDir(root()).relativeFilePath(info.absoluteFilePath()));
        return paths;
    }

private:
    QTemporaryDir m_Root;
    Blowfish m_Cipher;
};

// An empty result means that nothing is current; it cannot be mistaken for a loaded configuration,
// since those have a non-empty name.
QString currentName(const ConfigContainer& container)
{
    return container.currentConfig() ? container.currentConfig()->getName() : QString();
}

} // namespace

class TestConfigContainer : public QObject
{
    Q_OBJECT

private slots:
    void lookupOrder_data();
    void lookupOrder();
    void missingDataDirectory();
    void fileNameRules_data();
    void fileNameRules();
    void directoriesAreNotFiles();
    void badFilesAreSkipped_data();
    void badFilesAreSkipped();
    void firstConfigIsCurrent();
    void sameNameCountsOnce();
    void setCurrentConfig();
    void reloadFindsChanges();
    void reloadKeepsHandedOutConfigs();
    void reloadFallsBackToFirst();
    void reloadToNothing();
    void emptyContainer();
};

// "files" and "names" run in parallel: the name at a position belongs to the file at that
// position.
void TestConfigContainer::lookupOrder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("data directory only") << QStringList {"data/config.xml=D"} << QStringList {"data/config.xml"}
                                         << QStringList {"D"};
    QTest::newRow("data directory wins") << QStringList {"data/config.xml=D", "inst/config.xml=I", "config.xml=P"}
                                         << QStringList {"data/config.xml"} << QStringList {"D"};
    // The files are created in the order b, a but expected as a, b: the listing is sorted by file
    // name.
    QTest::newRow("installation when the data directory has none")
        << QStringList {"inst/config_b.xml=J", "inst/config_a.xml=I", "config.xml=P"}
        << QStringList {"inst/config_a.xml", "inst/config_b.xml"} << QStringList {"I", "J"};
    // Three ways not to count: an empty name, undecipherable bytes, and a valid configuration
    // whose file name does not fit. Together they must leave the data directory as good as empty.
    QTest::newRow("installation when the data directory has no valid one") << QStringList {
        "data/config.xml=", "data/config_x.xml=!", "data/other.xml=O", "inst/config.xml=I",
        "config.xml=P"} << QStringList {"inst/config.xml"} << QStringList {"I"};
    QTest::newRow("parent when both are empty")
        << QStringList {"config.xml=P"} << QStringList {"config.xml"} << QStringList {"P"};
    QTest::newRow("parent when both hold only invalid ones")
        << QStringList {"data/config.xml=!", "inst/config.xml=", "config.xml=P"} << QStringList {"config.xml"}
        << QStringList {"P"};
    // Both contents are valid; just the capitals in the file names keep them out.
    QTest::newRow("nothing anywhere") << QStringList {"data/Config.xml=D", "inst/config.XML=I"} << QStringList()
                                      << QStringList();
}

void TestConfigContainer::lookupOrder()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    ConfigTree tree;
    tree.writeEntries(entries);

    // The static search and the container are given the same directories and must come to the same
    // result.
    const QFileInfoList found = ConfigContainer::findConfigFiles(tree.data(), tree.installation(), tree.cipher());
    QCOMPARE(tree.relativePaths(found), files);

    const ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    QCOMPARE(container.configNames(), names);
    // Each configuration is the one of its own file.
    if (!files.isEmpty())
        QCOMPARE(container.currentConfig()->value(1).toString(), files.first());
}

// A data directory that does not exist is treated like an empty one, and the search moves on to
// the installation directory.
void TestConfigContainer::missingDataDirectory()
{
    ConfigTree tree;
    tree.writeEntries({"inst/config.xml=I"});
    const QString missing = tree.path(QStringLiteral("no-such-directory"));
    QCOMPARE(tree.relativePaths(ConfigContainer::findConfigFiles(missing, tree.installation(), tree.cipher())),
        QStringList {"inst/config.xml"});
    QCOMPARE(ConfigContainer(tree.cipher(), missing, tree.installation()).configNames(), QStringList {"I"});
}

// A name counts when it starts with "config" and ends with ".xml", in exactly these small letters;
// what stands between is free, further dots included.
void TestConfigContainer::fileNameRules_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("counted");

    QTest::newRow("config.xml") << "config.xml" << true;
    QTest::newRow("configX.xml") << "configX.xml" << true;
    QTest::newRow("config_demo.xml") << "config_demo.xml" << true;
    QTest::newRow("config.old.xml") << "config.old.xml" << true;
    QTest::newRow("Config.xml") << "Config.xml" << false;
    QTest::newRow("CONFIG.xml") << "CONFIG.xml" << false;
    QTest::newRow("config.XML") << "config.XML" << false;
    QTest::newRow("config.Xml") << "config.Xml" << false;
    QTest::newRow("myconfig.xml") << "myconfig.xml" << false;
    QTest::newRow("config.xml.bak") << "config.xml.bak" << false;
    QTest::newRow("config") << "config" << false;
    QTest::newRow("config.txt") << "config.txt" << false;
    QTest::newRow("conf.xml") << "conf.xml" << false;
}

void TestConfigContainer::fileNameRules()
{
    QFETCH(QString, fileName);
    QFETCH(bool, counted);
    ConfigTree tree;
    tree.writeConfig(QStringLiteral("data/") + fileName, QStringLiteral("Named"));

    const QStringList expected = counted ? QStringList {QStringLiteral("data/") + fileName} : QStringList();
    // loadConfigFiles looks at the one directory it is given, so a refused name yields an empty
    // list here and no fallback interferes.
    QCOMPARE(tree.relativePaths(ConfigContainer::loadConfigFiles(tree.data(), tree.cipher())), expected);
}

// The directory's own name fits the pattern and a valid file lies inside it, so this covers both
// listing a directory as a file and descending into it.
void TestConfigContainer::directoriesAreNotFiles()
{
    ConfigTree tree;
    QVERIFY(QDir(tree.data()).mkpath(QStringLiteral("config_dir.xml")));
    tree.writeConfig(QStringLiteral("data/config_dir.xml/config.xml"), QStringLiteral("Nested"));
    QCOMPARE(ConfigContainer::loadConfigFiles(tree.data(), tree.cipher()).size(), 0);
}

void TestConfigContainer::badFilesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("content");

    // Must be the same seed as in ConfigTree, otherwise each enciphered row would fail for the
    // wrong key and not for its own defect.
    const Blowfish cipher = cipherFor('k');
    const QByteArray good = seal(cipher, configXml(QStringLiteral("Bad"), QString()));
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("plain XML") << configXml(QStringLiteral("Bad"), QString()).toUtf8();
    // Three bytes less leaves an incomplete last block.
    QTest::newRow("truncated") << good.left(good.size() - 3);
    // Cut by one whole block, the length still fits the cipher, so the damage has to be noticed in
    // deciphering or parsing.
    QTest::newRow("last block cut off") << good.left(good.size() - 8);
    QTest::newRow("other key") << seal(cipherFor('o'), configXml(QStringLiteral("Bad"), QString()));
    // Deciphers without trouble; the XML breaks off in the middle.
    QTest::newRow("enciphered garbage") << seal(cipher, QStringLiteral("<configuration name=\"Bad\"><value"));
    QTest::newRow("enciphered binary") << seal(cipher, QString::fromLatin1("\x01\x02\x03\xff\xfe"));
    QTest::newRow("empty name") << seal(cipher, configXml(QString(), QString()));
    QTest::newRow("no name") << seal(
        cipher, QStringLiteral("<configuration><value id=\"1\">x</value></configuration>"));
    QTest::newRow("enciphered nothing") << seal(cipher, QString());
}

void TestConfigContainer::badFilesAreSkipped()
{
    QFETCH(QByteArray, content);
    ConfigTree tree;
    tree.writeRaw(QStringLiteral("data/config_bad.xml"), content);
    // Sorts after config_bad.xml, so loading must go on past a file that fails.
    tree.writeConfig(QStringLiteral("data/config_good.xml"), QStringLiteral("Good"));
    tree.writeConfig(QStringLiteral("inst/config.xml"), QStringLiteral("Installed"));

    QCOMPARE(tree.relativePaths(ConfigContainer::loadConfigFiles(tree.data(), tree.cipher())),
        QStringList {"data/config_good.xml"});
    // "Installed" must not appear: one valid file is enough to keep the search in the data
    // directory, whatever else lies there.
    QCOMPARE(ConfigContainer(tree.cipher(), tree.data(), tree.installation()).configNames(), QStringList {"Good"});

    // Alone, the bad file does not keep the installation directory from being read.
    QVERIFY(QFile::remove(tree.path(QStringLiteral("data/config_good.xml"))));
    QCOMPARE(ConfigContainer(tree.cipher(), tree.data(), tree.installation()).configNames(), QStringList {"Installed"});
}

void TestConfigContainer::firstConfigIsCurrent()
{
    ConfigTree tree;
    tree.writeEntries({"data/config_b.xml=Alpha", "data/config_a.xml=Zeta"});
    const ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    QCOMPARE(container.configNames(), (QStringList {"Zeta", "Alpha"}));
    QCOMPARE(currentName(container), QStringLiteral("Zeta"));
}

// Of several files with one name, the container keeps the first in file order; config_c.xml is
// left out, and choosing "Same" gives the content of config_a.xml.
void TestConfigContainer::sameNameCountsOnce()
{
    ConfigTree tree;
    tree.writeEntries({"data/config_a.xml=Same", "data/config_b.xml=Other", "data/config_c.xml=Same"});
    ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    QCOMPARE(container.configNames(), (QStringList {"Same", "Other"}));
    container.setCurrentConfig(QStringLiteral("Same"));
    QCOMPARE(container.currentConfig()->value(1).toString(), QStringLiteral("data/config_a.xml"));
    // The start-up pass lists files, not names.
    QCOMPARE(ConfigContainer::loadConfigFiles(tree.data(), tree.cipher()).size(), 3);
}

void TestConfigContainer::setCurrentConfig()
{
    ConfigTree tree;
    tree.writeEntries({"data/config_a.xml=First", "data/config_b.xml=Second"});
    ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    // Attached after construction, so the initial choice of "First" is not counted.
    QSignalSpy changed(&container, &ConfigContainer::currentConfigChanged);

    container.setCurrentConfig(QStringLiteral("Second"));
    QCOMPARE(currentName(container), QStringLiteral("Second"));
    QCOMPARE(container.currentConfig()->value(1).toString(), QStringLiteral("data/config_b.xml"));
    QCOMPARE(changed.count(), 1);

    // None of these calls may change or signal anything: the name already current, the same name
    // in other case, an unknown name and an empty one.
    container.setCurrentConfig(QStringLiteral("Second"));
    container.setCurrentConfig(QStringLiteral("second"));
    container.setCurrentConfig(QStringLiteral("Unknown"));
    container.setCurrentConfig(QString());
    QCOMPARE(currentName(container), QStringLiteral("Second"));
    QCOMPARE(changed.count(), 1);

    container.setCurrentConfig(QStringLiteral("First"));
    QCOMPARE(currentName(container), QStringLiteral("First"));
    QCOMPARE(changed.count(), 2);
}

// One file goes, one comes and one stays; the reload must show all three effects while the current
// configuration is found again by its name.
void TestConfigContainer::reloadFindsChanges()
{
    ConfigTree tree;
    tree.writeEntries({"data/config_a.xml=Kept", "data/config_b.xml=Dropped"});
    ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    container.setCurrentConfig(QStringLiteral("Kept"));
    QSignalSpy changed(&container, &ConfigContainer::currentConfigChanged);

    QVERIFY(QFile::remove(tree.path(QStringLiteral("data/config_b.xml"))));
    tree.writeEntries({"data/config_c.xml=Added"});
    container.reloadConfigFiles();

    QCOMPARE(container.configNames(), (QStringList {"Kept", "Added"}));
    QCOMPARE(currentName(container), QStringLiteral("Kept"));
    // The reload signals although the current name is the same as before, unlike
    // setCurrentConfig() with the current name.
    QCOMPARE(changed.count(), 1);
}

void TestConfigContainer::reloadKeepsHandedOutConfigs()
{
    ConfigTree tree;
    tree.writeEntries({"data/config.xml=Session"});
    ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    // A plain pointer, as a session would hold it; the container has to keep the object alive
    // across reloads.
    const Vorn::Configuration::Config* held = container.currentConfig();
    QVERIFY(held);

    QVERIFY(QFile::remove(tree.path(QStringLiteral("data/config.xml"))));
    container.reloadConfigFiles();
    // The second reload would expose a container that keeps just the configurations of the load
    // before.
    container.reloadConfigFiles();

    QVERIFY(!container.currentConfig());
    // A session that still holds the old configuration reads it safely.
    QCOMPARE(held->getName(), QStringLiteral("Session"));
    QCOMPARE(held->value(1).toString(), QStringLiteral("data/config.xml"));
}

// "Chosen" is deliberately not the first file, so ending up at "First" shows a real fallback.
// Losing the old choice and taking the new one count as a single change, hence one signal.
void TestConfigContainer::reloadFallsBackToFirst()
{
    ConfigTree tree;
    tree.writeEntries({"data/config_a.xml=First", "data/config_b.xml=Chosen"});
    ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    container.setCurrentConfig(QStringLiteral("Chosen"));
    QSignalSpy changed(&container, &ConfigContainer::currentConfigChanged);

    QVERIFY(QFile::remove(tree.path(QStringLiteral("data/config_b.xml"))));
    container.reloadConfigFiles();
    QCOMPARE(currentName(container), QStringLiteral("First"));
    QCOMPARE(changed.count(), 1);
}

// Losing the last configuration leaves a null current one and signals once.
void TestConfigContainer::reloadToNothing()
{
    ConfigTree tree;
    tree.writeEntries({"inst/config.xml=Only"});
    ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    QSignalSpy changed(&container, &ConfigContainer::currentConfigChanged);

    QVERIFY(QFile::remove(tree.path(QStringLiteral("inst/config.xml"))));
    container.reloadConfigFiles();
    QVERIFY(!container.currentConfig());
    QCOMPARE(container.configNames(), QStringList());
    QCOMPARE(changed.count(), 1);

    // Going from nothing to nothing is no change, so the count stays at 1.
    container.reloadConfigFiles();
    QCOMPARE(changed.count(), 1);
}

// With no files anywhere the container is still usable: the current configuration is null, so
// callers must check it before use, and choosing a name has no effect.
void TestConfigContainer::emptyContainer()
{
    ConfigTree tree;
    ConfigContainer container(tree.cipher(), tree.data(), tree.installation());
    QVERIFY(!container.currentConfig());
    QCOMPARE(container.configNames(), QStringList());
    container.setCurrentConfig(QStringLiteral("Anything"));
    QVERIFY(!container.currentConfig());
}

QTEST_GUILESS_MAIN(TestConfigContainer)
#include "tst_config_container.moc"
