/*
 * Checks a store that keeps registry-style values, addressed by key path and name, in an INI file
 * below the user's configuration directory. Most results are read through a newly built
 * RegistryStore, so a value has to survive outside the object that wrote it. TempXdgDirs must
 * exist before the first store of a test, because the stores are given no path. The organisation
 * name set in initTestCase() is also the folder name in the expected file path.
 */
#include "os/registry_store.h"
#include "support/temp_xdg_dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

using Os::RegistryStore;

namespace {

const QString kProductKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Velmora\\Velmora ZUM!");
const QString kLanguage = QStringLiteral("Installer Language");

} // namespace

class TestRegistryStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("Velmora")); }
    void roundTrip_data();
    void roundTrip();
    void removeTakesOneValue();
    void rejectsUnusableNames_data();
    void rejectsUnusableNames();
    void writeFailureReturnsFalse();
};

// A value is written under keyPath and read under readPath, so a row can show that two spellings
// mean the same key.
void TestRegistryStore::roundTrip_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("readPath");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("installer language") << kProductKey << kProductKey << kLanguage << "1036";
    // Forward slashes, a doubled separator and a trailing one are all read as the key written with
    // single backslashes.
    QTest::newRow("either separator") << kProductKey << "HKEY_CURRENT_USER/Software//Velmora/Velmora ZUM!/" << kLanguage
                                      << "1031";
    // Brackets, equals signs, semicolons and %20 mean something in an INI file, so they have to
    // come back unchanged from key, name and data alike.
    QTest::newRow("ini syntax in the data") << "HKEY_CURRENT_USER\\Software\\[x]=y;z"
                                            << "HKEY_CURRENT_USER\\Software\\[x]=y;z"
                                            << "a=b #c"
                                            << "\"quoted\" ; [group] = # \\ %20";
    QTest::newRow("beyond ASCII") << kProductKey << kProductKey << QString::fromUtf8("Größe")
                                  << QString::fromUtf8("日本語");
    // A stored empty value is not a missing one: contains() is true and value() returns the empty
    // string instead of the fallback "absent".
    QTest::newRow("empty value") << kProductKey << kProductKey << kLanguage << QString();
}

void TestRegistryStore::roundTrip()
{
    QFETCH(QString, keyPath);
    QFETCH(QString, readPath);
    QFETCH(QString, name);
    QFETCH(QString, value);
    TempXdgDirs dirs;
    const QString file = dirs.path(QStringLiteral("config/Velmora/registry.ini"));
    QCOMPARE(RegistryStore::defaultFilePath(), file);

    QVERIFY(!RegistryStore().contains(readPath, name));
    QCOMPARE(RegistryStore().value(readPath, name, QStringLiteral("absent")), QStringLiteral("absent"));
    // The store is a temporary and gone at the end of this statement, by which time the file has
    // to exist.
    QVERIFY(RegistryStore().setValue(keyPath, name, value));
    QVERIFY(QFile::exists(file));

    const RegistryStore later;
    QVERIFY(later.contains(readPath, name));
    QCOMPARE(later.value(readPath, name, QStringLiteral("absent")), value);
    // Another key of the same name is another value.
    QVERIFY(!later.contains(readPath + QStringLiteral("\\Sub"), name));
}

void TestRegistryStore::removeTakesOneValue()
{
    TempXdgDirs dirs;
    RegistryStore store;
    const QString otherKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Other");
    // The three values share either the key or the name with the one removed below, so a removal
    // that matched on just one of the two would take too much.
    QVERIFY(store.setValue(kProductKey, kLanguage, QStringLiteral("1036")));
    QVERIFY(store.setValue(kProductKey, QStringLiteral("Install Dir"), QStringLiteral("/opt/zarn")));
    QVERIFY(store.setValue(otherKey, kLanguage, QStringLiteral("1033")));

    QVERIFY(store.remove(kProductKey, kLanguage));
    const RegistryStore later;
    QVERIFY(!later.contains(kProductKey, kLanguage));
    QCOMPARE(later.value(kProductKey, QStringLiteral("Install Dir")), QStringLiteral("/opt/zarn"));
    QCOMPARE(later.value(otherKey, kLanguage), QStringLiteral("1033"));
    // Nothing left to remove is no failure.
    QVERIFY(store.remove(kProductKey, kLanguage));
}

// Both slashes separate keys, so a name "a/b" could not be told from the name "b" in a subkey "a".
void TestRegistryStore::rejectsUnusableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
}

void TestRegistryStore::rejectsUnusableNames()
{
    QFETCH(QString, name);
    TempXdgDirs dirs;
    RegistryStore store;
    QVERIFY(!store.setValue(kProductKey, name, QStringLiteral("x")));
    QVERIFY(!store.contains(kProductKey, name));
    QCOMPARE(store.value(kProductKey, name, QStringLiteral("absent")), QStringLiteral("absent"));
    // The name is refused before anything is written, so not even an empty file appears.
    QVERIFY(!QFile::exists(store.filePath()));
}

void TestRegistryStore::writeFailureReturnsFalse()
{
    TempXdgDirs dirs;
    // A plain file where the organisation's directory belongs: fails even for root.
    QFile blocker(dirs.path(QStringLiteral("config/Velmora")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!RegistryStore().setValue(kProductKey, kLanguage, QStringLiteral("1036")));
    // Reading below the blocked path is no error and gives the default, an empty string.
    QCOMPARE(RegistryStore().value(kProductKey, kLanguage), QString());
}

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registry_store.moc"
