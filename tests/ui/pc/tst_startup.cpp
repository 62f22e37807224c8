#include "support/text_files.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString DataSubdirectory = QStringLiteral("data/Velmora/Velmora ZUM!");

// A private installation and home: the probe is placed as the client's executable among a copy
// of the built installation directory; each case then changes what it needs.
class Installation
{
public:
    Installation()
        : m_Root(QStringLiteral(ZARN_BINARY_DIR "/startup-XXXXXX"))
    {
        QDir root(m_Root.path());
        root.mkpath(QStringLiteral("install"));
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("run"));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        copyTree(QStringLiteral(ZARN_INSTALL_DIR), path(QStringLiteral("install")));
        const QByteArray probe = QFile::encodeName(QStringLiteral(STARTUP_PROBE));
        const QByteArray target = QFile::encodeName(executable());
        // A hard link keeps the probe's own location out of the picture without copying it.
        if (::link(probe.constData(), target.constData()) != 0)
            QFile::copy(QStringLiteral(STARTUP_PROBE), executable());
    }

    QString path(const QString& relative) const { return QDir(m_Root.path()).filePath(relative); }
    QString executable() const { return path(QStringLiteral("install/zarn")); }
    QString dataDir() const { return path(DataSubdirectory); }

    struct Result
    {
        int exitCode = -1;
        QStringList boxes;
        bool initialized = false;
        QString translated;
    };

    Result run(const QString& language = QStringLiteral("C")) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_Root.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("LANG"), language);
        environment.insert(QStringLiteral("LC_ALL"), language);
        environment.remove(QStringLiteral("LANGUAGE"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(executable(), QStringList());
        Result result;
        if (!process.waitForFinished(60000))
            return result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QStringList fields = line.split(QLatin1Char('|'));
            if (fields.first() == QLatin1String("BOX"))
                result.boxes.append(fields.mid(1).join(QLatin1Char('|')));
            else if (fields.first() == QLatin1String("INITIALIZE"))
                result.initialized = fields.value(1) == QLatin1String("true");
            else if (fields.first() == QLatin1String("TRANSLATED"))
                result.translated = fields.value(1);
        }
        return result;
    }

private:
    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const QString target = QDir(to).filePath(entry.fileName());
            if (entry.isDir())
                copyTree(entry.filePath(), target);
            else if (entry.fileName() != QLatin1String("zarn"))
                QFile::copy(entry.filePath(), target);
        }
    }

    QTemporaryDir m_Root;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void reachesTheLoginStep();
    void fatalSteps_data();
    void fatalSteps();
    void settingsBesideTheParentDirectory();
    void userSettingsSeed_data();
    void userSettingsSeed();
    void userSettingsCopyTakesWrites_data();
    void userSettingsCopyTakesWrites();
    void languageFromTheLocale();
};

void TestStartup::reachesTheLoginStep()
{
    Installation installation;
    const Installation::Result result = installation.run();
    QCOMPARE(result.boxes, QStringList());
    QVERIFY(result.initialized);
    QCOMPARE(result.exitCode, 0);

    const QDir data(installation.dataDir());
    QVERIFY(data.exists(QStringLiteral("logs/spirit")));
    QVERIFY(data.exists(QStringLiteral("logs/dxv")));
    QVERIFY(data.exists(QStringLiteral("log4cxx.properties")));
    // The installation's seed switches logging on, so the first start already writes its log.
    const QString log = readText(data.filePath(QStringLiteral("logs/client.log")));
    QVERIFY2(log.contains(QLatin1String("Application initialization is complete. User agent is: ")), qPrintable(log));
    QVERIFY(log.contains(QLatin1String("language: en")));
    // The ciphers wait for the login window's first frame.
    const int complete = log.indexOf(QLatin1String("Application initialization is complete."));
    const int ciphers = log.indexOf(QLatin1String("Current system supports the following ciphers: \n"));
    QVERIFY2(ciphers > complete, qPrintable(log));

    // The user's settings are seeded from the installation, without the configuration key.
    const QString userSettings = data.filePath(QStringLiteral("application_setting.ini"));
    QVERIFY(QFile::exists(userSettings));
    QVERIFY(!readText(userSettings).contains(QLatin1String("configurationKey")));
    QVERIFY(QFile::exists(installation.path(QStringLiteral("install/settings/application_setting.ini"))));
    QCOMPARE(QSettings(userSettings, QSettings::IniFormat).value(QStringLiteral("settings/language/active")).toString(),
        QStringLiteral("en"));

    // Room-join links open this executable; other programs find it through the environment.
    const QString entry = readText(installation.path(QStringLiteral("data/applications/zarn-url-zarn.desktop")));
    QVERIFY2(entry.contains(QStringLiteral("Exec=\"%1\" --%u").arg(installation.executable())), qPrintable(entry));
    QVERIFY(entry.contains(QLatin1String("MimeType=x-scheme-handler/zarn;")));
    const QString environment = readText(installation.path(QStringLiteral("config/environment.d/60-zarn.conf")));
    QVERIFY2(environment.contains(QStringLiteral("KWEL8_CLIENT_PATH=\"%1\"").arg(installation.executable())),
        qPrintable(environment));
}

void TestStartup::fatalSteps_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("box");
    QTest::newRow("no settings directory") << "settings"
                                           << "Velmora ZUM!: UI setting error|Couldn't find UI settings file";
    QTest::newRow("no settings, no name file") << "settings+name"
                                               << "Velmora ZUM!: UI setting error|Couldn't find UI settings file";
    QTest::newRow("own application name") << "settings+ownname"
                                          << "Test Phone: UI setting error|Couldn't find UI settings file";
    QTest::newRow("client cannot start")
        << "credentials"
        << "Velmora ZUM!: Initialization Error|Initialization of the application failed!";
    QTest::newRow("no theme") << "themes"
                              << "Theme Loading Error|Default theme not found. Please reinstall the client.\\n Looked "
                                 "in %1 and default";
}

void TestStartup::fatalSteps()
{
    QFETCH(QString, breakage);
    QFETCH(QString, box);
    Installation installation;
    const QStringList parts = breakage.split(QLatin1Char('+'));
    if (parts.contains(QLatin1String("settings")))
        QVERIFY(QDir(installation.path(QStringLiteral("install/settings"))).removeRecursively());
    if (parts.contains(QLatin1String("name")))
        QVERIFY(QFile::remove(installation.path(QStringLiteral("install/application_name.txt"))));
    if (parts.contains(QLatin1String("ownname")))
        writeText(installation.path(QStringLiteral("install/application_name.txt")),
            QStringLiteral("  Test Phone \nVelmora\nvelmora.example\n"));
    if (parts.contains(QLatin1String("themes")))
        QVERIFY(QDir(installation.path(QStringLiteral("install/themes"))).removeRecursively());
    if (parts.contains(QLatin1String("credentials")))
        QVERIFY(QDir().mkpath(installation.dataDir() + QLatin1String("/credentials.dat")));

    const Installation::Result result = installation.run();
    if (box.contains(QLatin1String("%1")))
        box = box.arg(QDir(installation.path(QStringLiteral("install"))).canonicalPath());
    // One blocking critical box, its text shown as plain text.
    QCOMPARE(result.boxes, QStringList {box + QLatin1String("|11|plain")});
    QVERIFY(!result.initialized);
    QCOMPARE(result.exitCode, 1);
}

void TestStartup::settingsBesideTheParentDirectory()
{
    Installation installation;
    QVERIFY(QDir().rename(
        installation.path(QStringLiteral("install/settings")), installation.path(QStringLiteral("settings"))));
    const Installation::Result result = installation.run();
    QCOMPARE(result.boxes, QStringList());
    QCOMPARE(result.exitCode, 0);
}

void TestStartup::userSettingsSeed_data()
{
    QTest::addColumn<QString>("userFile"); // null: none yet
    QTest::addColumn<QString>("installationValue");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("first start copies the seed") << QString() << "true" << QVariant(QStringLiteral("true"));
    QTest::newRow("missing value taken when true") << "[settings]\nloggingenabled=false\n"
                                                   << "true" << QVariant(QStringLiteral("true"));
    QTest::newRow("user's false kept") << "[settings]\nsimplifiedSslHandling=false\n"
                                       << "true" << QVariant(QStringLiteral("false"));
    QTest::newRow("installation's false not copied") << "[settings]\nloggingenabled=false\n"
                                                     << "false" << QVariant();
}

void TestStartup::userSettingsSeed()
{
    QFETCH(QString, userFile);
    QFETCH(QString, installationValue);
    QFETCH(QVariant, expected);
    Installation installation;
    const QString seed = installation.path(QStringLiteral("install/settings/application_setting.ini"));
    {
        QSettings settings(seed, QSettings::IniFormat);
        settings.setValue(QStringLiteral("settings/simplifiedSslHandling"), installationValue);
    }
    const QString user = installation.dataDir() + QLatin1String("/application_setting.ini");
    if (!userFile.isNull())
        writeText(user, userFile);

    QCOMPARE(installation.run().exitCode, 0);
    QCOMPARE(QSettings(user, QSettings::IniFormat).value(QStringLiteral("settings/simplifiedSslHandling")), expected);
}

void TestStartup::userSettingsCopyTakesWrites_data()
{
    QTest::addColumn<bool>("earlierCopy"); // a read-only copy with the key, left by an earlier start
    QTest::newRow("read-only seed, first start") << false;
    QTest::newRow("read-only copy holding the key") << true;
}

void TestStartup::userSettingsCopyTakesWrites()
{
    QFETCH(bool, earlierCopy);
    Installation installation;
    const QString seed = installation.path(QStringLiteral("install/settings/application_setting.ini"));
    const QString user = installation.dataDir() + QLatin1String("/application_setting.ini");
    const QString key = QStringLiteral("security/configurationKey");
    QVERIFY(QSettings(seed, QSettings::IniFormat).contains(key));
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (earlierCopy) {
        QVERIFY(QDir().mkpath(installation.dataDir()));
        QVERIFY(QFile::copy(seed, user));
        QVERIFY(QFile::setPermissions(user, readOnly));
    }
    QVERIFY(QFile::setPermissions(seed, readOnly));

    QCOMPARE(installation.run().exitCode, 0);
    // The program's own writes land (the start-up stores the language), and the key stays behind.
    QVERIFY(QFile::permissions(user) & QFileDevice::WriteOwner);
    const QSettings copy(user, QSettings::IniFormat);
    QCOMPARE(copy.value(QStringLiteral("settings/language/active")).toString(), QStringLiteral("en"));
    QVERIFY(!copy.contains(key));
    QVERIFY(!readText(user).contains(QLatin1String("configurationKey")));
    // What the installation seeds still reaches the copy.
    QVERIFY(copy.contains(QStringLiteral("settings/loggingenabled")));
    QVERIFY(QSettings(seed, QSettings::IniFormat).contains(key));
}

void TestStartup::languageFromTheLocale()
{
    Installation installation;
    const Installation::Result result = installation.run(QStringLiteral("de_DE.UTF-8"));
    QCOMPARE(result.exitCode, 0);
    // No catalogue entry for de_DE: its two-letter form chooses German, and its translators load.
    QCOMPARE(result.translated, QStringLiteral("Initialisierungsfehler"));
    const QString user = installation.dataDir() + QLatin1String("/application_setting.ini");
    QCOMPARE(QSettings(user, QSettings::IniFormat).value(QStringLiteral("settings/language/active")).toString(),
        QStringLiteral("de"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
