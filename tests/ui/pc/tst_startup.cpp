#include "support/build_tree.h"
#include "support/text_files.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

#include <unistd.h>

namespace {

const QString DataSubdirectory = QStringLiteral("data/Velmora/Velmora ZUM!");

// A private installation and home: the probe is placed as the client's executable among a copy
// of the built installation directory; each case then changes what it needs.
class Installation
{
public:
    Installation()
        : m_Root(BuildTree::path(ZARN_BINARY_DIR "/startup-XXXXXX"))
    {
        QDir root(m_Root.path());
        root.mkpath(QStringLiteral("install"));
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("run"));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        copyTree(BuildTree::path(ZARN_INSTALL_DIR), path(QStringLiteral("install")));
        // A hard link keeps the probe's own location out of the picture without copying it.
        if (!linkFile(BuildTree::path(STARTUP_PROBE), executable()))
            QFile::copy(BuildTree::path(STARTUP_PROBE), executable());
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

    // Starts the probe; finished() turns true once it has ended, one way or another.
    void start(const QString& language)
    {
        m_Process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_Root.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("LANG"), language);
        environment.insert(QStringLiteral("LC_ALL"), language);
        environment.remove(QStringLiteral("LANGUAGE"));
        m_Process->setProcessEnvironment(environment);
        m_Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(
            m_Process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), [this] { end(); });
        QObject::connect(m_Process.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                end();
        });
        m_Process->start(executable(), QStringList());
    }

    bool finished() const { return m_Finished; }
    // Called once the start has ended.
    std::function<void()> onFinished;

    // What the probe reported; the default (exit code -1) when it did not end normally.
    Result result() const
    {
        Result result;
        if (!m_Finished || m_Process->exitStatus() != QProcess::NormalExit
            || m_Process->error() == QProcess::FailedToStart)
            return result;
        result.exitCode = m_Process->exitCode();
        const QStringList lines = QString::fromUtf8(m_Output).split(QLatin1Char('\n'));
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

    void stop()
    {
        if (m_Process && m_Process->state() != QProcess::NotRunning) {
            m_Process->kill();
            m_Process->waitForFinished();
        }
    }

private:
    // Programs and libraries are linked, not copied: no case changes one, and among them are the
    // test and benchmark programs built beside the client, each a whole linked copy of it, which
    // came to gigabytes a case in the sanitizer build. The data files a case edits are copies.
    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const QString target = QDir(to).filePath(entry.fileName());
            if (entry.isDir()) {
                copyTree(entry.filePath(), target);
            } else if (entry.fileName() != QLatin1String("zarn")) {
                if (!entry.isExecutable() || !linkFile(entry.filePath(), target))
                    QFile::copy(entry.filePath(), target);
            }
        }
    }

    static bool linkFile(const QString& from, const QString& to)
    {
        return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }

    void end()
    {
        if (m_Finished)
            return;
        m_Finished = true;
        m_Output = m_Process->readAllStandardOutput();
        if (onFinished)
            onFinished();
    }

    QTemporaryDir m_Root;
    std::unique_ptr<QProcess> m_Process;
    QByteArray m_Output;
    bool m_Finished = false;
};

// Every case's installation, prepared up front and started a few at a time. A start spends
// seconds loading the program, so overlapping them keeps the test short on a loaded machine; at
// most as many run as there are cores, since each takes a few hundred megabytes.
class Starts
{
public:
    ~Starts()
    {
        m_Queue.clear();
        for (auto& entry : m_Cases)
            entry.second->stop();
    }

    Installation& add(const QString& key, const QString& language = QStringLiteral("C"))
    {
        auto& installation = m_Cases[key];
        installation = std::make_unique<Installation>();
        installation->onFinished = [this] {
            --m_Running;
            startNext();
        };
        m_Queue.append({key, language});
        return *installation;
    }

    void startAll()
    {
        while (m_Running < qBound(2, QThread::idealThreadCount(), 4) && !m_Queue.isEmpty())
            startNext();
    }

    // The case's installation once its start has ended; null when it did not end in time.
    Installation* finished(const QString& key)
    {
        const auto found = m_Cases.find(key);
        if (found == m_Cases.end())
            return nullptr;
        Installation* installation = found->second.get();
        if (!QTest::qWaitFor([installation] { return installation->finished(); }, 240000))
            return nullptr;
        return installation;
    }

private:
    void startNext()
    {
        if (m_Queue.isEmpty())
            return;
        const QPair<QString, QString> next = m_Queue.takeFirst();
        ++m_Running;
        m_Cases.at(next.first)->start(next.second);
    }

    std::map<QString, std::unique_ptr<Installation>> m_Cases;
    QList<QPair<QString, QString>> m_Queue;
    int m_Running = 0;
};

// What each case breaks or seeds before its start.
struct FatalCase
{
    const char* tag;
    const char* breakage; // parts joined by '+'
    const char* box;
};
const FatalCase FatalCases[] = {
    {"no settings directory", "settings", "Velmora ZUM!: UI setting error|Couldn't find UI settings file"},
    {"no settings, no name file", "settings+name", "Velmora ZUM!: UI setting error|Couldn't find UI settings file"},
    {"own application name", "settings+ownname", "Test Phone: UI setting error|Couldn't find UI settings file"},
    {"client cannot start", "credentials",
        "Velmora ZUM!: Initialization Error|Initialization of the application failed!"},
    {"no theme", "themes",
        "Theme Loading Error|Default theme not found. Please reinstall the client.\\n Looked in %1 and default"},
};

struct SeedCase
{
    const char* tag;
    const char* userFile; // null: none yet
    const char* installationValue;
    const char* expected; // null: no value
};
const SeedCase SeedCases[] = {
    {"first start copies the seed", nullptr, "true", "true"},
    {"missing value taken when true", "[settings]\nloggingenabled=false\n", "true", "true"},
    {"user's false kept", "[settings]\nsimplifiedSslHandling=false\n", "true", "false"},
    {"installation's false not copied", "[settings]\nloggingenabled=false\n", "false", nullptr},
};

struct CopyCase
{
    const char* tag;
    bool earlierCopy; // a read-only copy with the key, left by an earlier start
};
const CopyCase CopyCases[] = {
    {"read-only seed, first start", false},
    {"read-only copy holding the key", true},
};

const QString ConfigurationKey = QStringLiteral("security/configurationKey");

QString seedFile(const Installation& installation)
{
    return installation.path(QStringLiteral("install/settings/application_setting.ini"));
}

QString userSettingsFile(const Installation& installation)
{
    return installation.dataDir() + QLatin1String("/application_setting.ini");
}

QString key(const char* function, const char* tag = nullptr)
{
    return tag ? QStringLiteral("%1/%2").arg(QLatin1String(function), QString::fromUtf8(tag))
               : QString::fromLatin1(function);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reachesTheLoginStep();
    void fatalSteps_data();
    void fatalSteps();
    void settingsBesideTheParentDirectory();
    void userSettingsSeed_data();
    void userSettingsSeed();
    void userSettingsCopyTakesWrites_data();
    void userSettingsCopyTakesWrites();
    void languageFromTheLocale();

private:
    // The installation of the running case, once its start has ended.
    Installation* started(const char* function) { return m_Starts.finished(key(function, QTest::currentDataTag())); }

    Starts m_Starts;
};

// Every case's installation is set up here, and the starts run while the cases check them in turn.
void TestStartup::initTestCase()
{
    m_Starts.add(key("reachesTheLoginStep"));

    for (const FatalCase& row : FatalCases) {
        Installation& installation = m_Starts.add(key("fatalSteps", row.tag));
        const QStringList parts = QString::fromLatin1(row.breakage).split(QLatin1Char('+'));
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
    }

    Installation& beside = m_Starts.add(key("settingsBesideTheParentDirectory"));
    QVERIFY(QDir().rename(beside.path(QStringLiteral("install/settings")), beside.path(QStringLiteral("settings"))));

    for (const SeedCase& row : SeedCases) {
        Installation& installation = m_Starts.add(key("userSettingsSeed", row.tag));
        {
            QSettings settings(seedFile(installation), QSettings::IniFormat);
            settings.setValue(
                QStringLiteral("settings/simplifiedSslHandling"), QString::fromLatin1(row.installationValue));
        }
        if (row.userFile)
            writeText(userSettingsFile(installation), QString::fromLatin1(row.userFile));
    }

    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const CopyCase& row : CopyCases) {
        Installation& installation = m_Starts.add(key("userSettingsCopyTakesWrites", row.tag));
        const QString seed = seedFile(installation);
        const QString user = userSettingsFile(installation);
        QVERIFY(QSettings(seed, QSettings::IniFormat).contains(ConfigurationKey));
        if (row.earlierCopy) {
            QVERIFY(QDir().mkpath(installation.dataDir()));
            QVERIFY(QFile::copy(seed, user));
            QVERIFY(QFile::setPermissions(user, readOnly));
        }
        QVERIFY(QFile::setPermissions(seed, readOnly));
    }

    m_Starts.add(key("languageFromTheLocale"), QStringLiteral("de_DE.UTF-8"));
    m_Starts.startAll();
}

void TestStartup::reachesTheLoginStep()
{
    Installation* installation = started("reachesTheLoginStep");
    QVERIFY(installation);
    const Installation::Result result = installation->result();
    QCOMPARE(result.boxes, QStringList());
    QVERIFY(result.initialized);
    QCOMPARE(result.exitCode, 0);

    const QDir data(installation->dataDir());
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
    QVERIFY(QFile::exists(installation->path(QStringLiteral("install/settings/application_setting.ini"))));
    QCOMPARE(QSettings(userSettings, QSettings::IniFormat).value(QStringLiteral("settings/language/active")).toString(),
        QStringLiteral("en"));

    // Room-join links open this executable; other programs find it through the environment.
    const QString entry = readText(installation->path(QStringLiteral("data/applications/zarn-url-zarn.desktop")));
    QVERIFY2(entry.contains(QStringLiteral("Exec=\"%1\" --%u").arg(installation->executable())), qPrintable(entry));
    QVERIFY(entry.contains(QLatin1String("MimeType=x-scheme-handler/zarn;")));
    const QString environment = readText(installation->path(QStringLiteral("config/environment.d/60-zarn.conf")));
    QVERIFY2(environment.contains(QStringLiteral("KWEL8_CLIENT_PATH=\"%1\"").arg(installation->executable())),
        qPrintable(environment));
}

void TestStartup::fatalSteps_data()
{
    QTest::addColumn<QString>("box");
    for (const FatalCase& row : FatalCases)
        QTest::newRow(row.tag) << QString::fromUtf8(row.box);
}

void TestStartup::fatalSteps()
{
    QFETCH(QString, box);
    Installation* installation = started("fatalSteps");
    QVERIFY(installation);
    const Installation::Result result = installation->result();
    if (box.contains(QLatin1String("%1")))
        box = box.arg(QDir(installation->path(QStringLiteral("install"))).canonicalPath());
    // One blocking critical box, its text shown as plain text.
    QCOMPARE(result.boxes, QStringList {box + QLatin1String("|11|plain")});
    QVERIFY(!result.initialized);
    QCOMPARE(result.exitCode, 1);
}

void TestStartup::settingsBesideTheParentDirectory()
{
    Installation* installation = started("settingsBesideTheParentDirectory");
    QVERIFY(installation);
    const Installation::Result result = installation->result();
    QCOMPARE(result.boxes, QStringList());
    QCOMPARE(result.exitCode, 0);
}

void TestStartup::userSettingsSeed_data()
{
    QTest::addColumn<QVariant>("expected");
    for (const SeedCase& row : SeedCases)
        QTest::newRow(row.tag) << (row.expected ? QVariant(QString::fromLatin1(row.expected)) : QVariant());
}

void TestStartup::userSettingsSeed()
{
    QFETCH(QVariant, expected);
    Installation* installation = started("userSettingsSeed");
    QVERIFY(installation);
    QCOMPARE(installation->result().exitCode, 0);
    QCOMPARE(QSettings(userSettingsFile(*installation), QSettings::IniFormat)
                 .value(QStringLiteral("settings/simplifiedSslHandling")),
        expected);
}

void TestStartup::userSettingsCopyTakesWrites_data()
{
    // What it sets up, in initTestCase.
    QTest::addColumn<bool>("earlierCopy");
    for (const CopyCase& row : CopyCases)
        QTest::newRow(row.tag) << row.earlierCopy;
}

void TestStartup::userSettingsCopyTakesWrites()
{
    Installation* installation = started("userSettingsCopyTakesWrites");
    QVERIFY(installation);
    const QString seed = seedFile(*installation);
    const QString user = userSettingsFile(*installation);
    QCOMPARE(installation->result().exitCode, 0);
    // The program's own writes land (the start-up stores the language), and the key stays behind.
    QVERIFY(QFile::permissions(user) & QFileDevice::WriteOwner);
    const QSettings copy(user, QSettings::IniFormat);
    QCOMPARE(copy.value(QStringLiteral("settings/language/active")).toString(), QStringLiteral("en"));
    QVERIFY(!copy.contains(ConfigurationKey));
    QVERIFY(!readText(user).contains(QLatin1String("configurationKey")));
    // What the installation seeds still reaches the copy.
    QVERIFY(copy.contains(QStringLiteral("settings/loggingenabled")));
    QVERIFY(QSettings(seed, QSettings::IniFormat).contains(ConfigurationKey));
}

void TestStartup::languageFromTheLocale()
{
    Installation* installation = started("languageFromTheLocale");
    QVERIFY(installation);
    const Installation::Result result = installation->result();
    QCOMPARE(result.exitCode, 0);
    // No catalogue entry for de_DE: its two-letter form chooses German, and its translators load.
    QCOMPARE(result.translated, QStringLiteral("Initialisierungsfehler"));
    QCOMPARE(QSettings(userSettingsFile(*installation), QSettings::IniFormat)
                 .value(QStringLiteral("settings/language/active"))
                 .toString(),
        QStringLiteral("de"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
