/*
 * Checks how Application loads translators into numbered slots, clears its log files, and which
 * configured emergency address counts as a web page. main() redirects the data directory into a
 * temporary home, builds the one Application and runs the cases on it. State carries over between
 * cases: installed translators and copied catalogues pass from one row to the next, and the log
 * case changes the current directory. main() therefore turns logging off and goes back to the old
 * directory before the home is deleted.
 */
#include "application.h"
#include "emergency_address.h"
#include "support/build_tree.h"

#include "Utils/text/qobject_language_change.h"
#include "support/configured_session.h"
#include "support/log_capture.h"
#include "support/text_files.h"
#include "vorn/settings/settings.h"
#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

// Counts the language changes that reach it.
class LanguageListener : public QWidget
{
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        // The base class still gets the event, so the widget's own handling stays intact.
        QWidget::changeEvent(event);
    }
};

// The counterpart for an object that is no widget. Qt passes a language change on to top-level
// widgets but not to plain objects, so this one has to be registered with QObjectLanguageChange.
class LanguageObject : public QObject
{
public:
    int changes = 0;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        return QObject::event(event);
    }
};

} // namespace

// The application's translators and log switches, on one Application object built by main().
class TestApplicationServices : public QObject
{
    Q_OBJECT
public:
    explicit TestApplicationServices(Application* application)
        : m_Application(application)
    {
    }

private slots:
    void translatorSlots_data();
    void translatorSlots();
    void reloadingReachesWidgetsAndObjects();
    void deleteLogFiles_data();
    void deleteLogFiles();
    void deleteLogFilesWithoutDataDirectory();
    void emergencyAddressPage_data();
    void emergencyAddressPage();

private:
    Application* m_Application;
    // One directory for all rows of translatorSlots(): a file copied for one row is still there in
    // the next.
    QTemporaryDir m_Translations;
};

// The rows build on each other and must keep this order. Slot 0 gets a translator from "ui_fr"
// although no such file exists, and the last row loads "ui_de" into that same translator. Where
// the English source text is expected back, no installed translator knows it.
void TestApplicationServices::translatorSlots_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("translated"); // what "Initialization Error" reads afterwards
    QTest::newRow("custom slot without a file creates nothing")
        << 2 << "ui_custom_de" << false << "Initialization Error";
    QTest::newRow("ui slot without a file still creates one") << 0 << "ui_fr" << true << "Initialization Error";
    QTest::newRow("qt slot without a file still creates one") << 1 << "qt_xx" << true << "Initialization Error";
    QTest::newRow("custom slot with a file") << 2 << "ui_custom_de" << true << "Initialisierungsfehler";
    QTest::newRow("reloading slot 0 keeps its translator") << 0 << "ui_de" << true << "Initialisierungsfehler";
}

void TestApplicationServices::translatorSlots()
{
    QFETCH(int, slot);
    QFETCH(QString, name);
    QFETCH(bool, created);
    QFETCH(QString, translated);
    const QString german = BuildTree::path(ZARN_INSTALL_DIR "/translations/ui_de.qm");
    const QString directory = m_Translations.path();
    // The same name is used by the first row, which needs the file to be absent, so the copy is
    // made no earlier than here.
    if (QByteArray(QTest::currentDataTag()) == "custom slot with a file")
        QVERIFY(QFile::copy(german, directory + QLatin1String("/ui_custom_de.qm")));
    // The row before left German in slot 2, which could answer the lookup in place of slot 0. Its
    // file is removed and slot 2 is loaded with a name that has no file, so a German text can now
    // come from slot 0 alone.
    if (QByteArray(QTest::currentDataTag()) == "reloading slot 0 keeps its translator") {
        QVERIFY(QFile::copy(german, directory + QLatin1String("/ui_de.qm")));
        QVERIFY(QFile::remove(directory + QLatin1String("/ui_custom_de.qm")));
        m_Application->installTranslator(2, QStringLiteral("ui_custom_en"), directory);
    }
    // value() gives null for a slot that holds no translator yet.
    const QPointer<QTranslator> before = m_Application->translators().value(slot);

    m_Application->installTranslator(slot, name, directory);

    const QPointer<QTranslator> after = m_Application->translators().value(slot);
    QCOMPARE(bool(after), created);
    if (before)
        QCOMPARE(after.data(), before.data());
    QCOMPARE(QCoreApplication::translate("Application", "Initialization Error"), translated);
}

void TestApplicationServices::reloadingReachesWidgetsAndObjects()
{
    LanguageListener widget;
    LanguageObject object;
    Utils::QObjectLanguageChange::registerObject(&object);
    m_Application->installTranslator(0, QStringLiteral("ui_en"), BuildTree::path(ZARN_INSTALL_DIR "/translations"));
    // Qt posts the event to top-level widgets, so it arrives once the event loop turns. A count
    // above zero is enough, since one reload may announce more than one change.
    QTRY_VERIFY(widget.changes > 0);
    QTRY_VERIFY(object.changes > 0);
    // The last row of translatorSlots() left German in slot 0, so reading English again shows that
    // the slot's content was replaced.
    QCOMPARE(
        QCoreApplication::translate("Application", "Initialization Error"), QStringLiteral("Initialization Error"));
}

void TestApplicationServices::deleteLogFiles_data()
{
    // QVariant rather than bool, so that an invalid value can stand for a key that is not written
    // at all.
    QTest::addColumn<QVariant>("logging");
    QTest::addColumn<QVariant>("xmppLogging");
    QTest::addColumn<bool>("keepsLogging");
    QTest::newRow("both off") << QVariant() << QVariant() << false;
    QTest::newRow("basic on") << QVariant(true) << QVariant(false) << true;
    QTest::newRow("basic off, xmpp on") << QVariant(false) << QVariant(true) << true;
}

void TestApplicationServices::deleteLogFiles()
{
    QFETCH(QVariant, logging);
    QFETCH(QVariant, xmppLogging);
    QFETCH(bool, keepsLogging);
    const QString dataDir = Vorn::Utils::Path::writableDataPath();
    QVERIFY(QDir().mkpath(dataDir + QLatin1String("/logs")));
    // The log file is named by a relative path, logs/client.log, so where it ends up depends on
    // the current directory set further down.
    writeText(dataDir + QLatin1String("/") + Zu::Core::Logging::ApacheLogger::configurationFileName(),
        QStringLiteral("log4j.rootLogger=INFO, file\n"
                       "log4j.appender.file=org.apache.log4j.FileAppender\n"
                       "log4j.appender.file.File=logs/client.log\n"
                       "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
                       "log4j.appender.file.layout.ConversionPattern=%m%n\n"));
    QVERIFY(Zu::Core::Logging::ApacheLogger::CopyLogConfiguration(dataDir, dataDir));
    {
        Vorn::Settings settings(Vorn::Settings::Data);
        // Removes the keys an earlier row wrote; a row with invalid values would otherwise inherit
        // them.
        settings.clear();
        if (logging.isValid())
            settings.setValue(QStringLiteral("settings/loggingenabled"), logging);
        if (xmppLogging.isValid())
            settings.setValue(QStringLiteral("settings/xmpploggingenabled"), xmppLogging);
    }
    // As at start-up: the data directory is the current one, where the log files are named.
    QVERIFY(QDir::setCurrent(dataDir));
    // Switched on whatever the row's settings say, so that every row has a log file to clear.
    m_Application->enableBasicLogging(true);
    ZU_LOG_INFO << "before clearing";
    // Proves that the line reached the disk. Without this, the last check would also pass if
    // nothing had ever been logged.
    QVERIFY(readText(dataDir + QLatin1String("/logs/client.log")).contains(QLatin1String("before clearing")));

    QSignalSpy cleared(m_Application, &Application::clearLogs);
    LogCapture log;
    m_Application->deleteLogFiles();

    QCOMPARE(cleared.count(), 1);
    QCOMPARE(log.count(Zu::Core::Logging::Info, QStringLiteral("Log files removed. Starting over!!!")), 1);
    // Follows the stored settings and not the enableBasicLogging(true) above: either switch keeps
    // the logger running, and with neither key present it stops.
    QCOMPARE(Zu::Core::Logging::ApacheLogger::isStarted(), keepsLogging);
    // Looks for the old line instead of a missing file, because a logger that keeps running may
    // already have begun a new one.
    QVERIFY(!readText(dataDir + QLatin1String("/logs/client.log")).contains(QLatin1String("before clearing")));
}

void TestApplicationServices::deleteLogFilesWithoutDataDirectory()
{
    const QString dataDir = Vorn::Utils::Path::writableDataPath();
    // Also true when the directory does not exist, so this case does not depend on
    // deleteLogFiles() having run.
    QVERIFY(QDir(dataDir).removeRecursively());
    QSignalSpy cleared(m_Application, &Application::clearLogs);
    LogCapture log;
    m_Application->deleteLogFiles();
    // The signal is sent even though there was no directory to clear.
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("Failed to locate directory ") + dataDir), 1);
}

void TestApplicationServices::emergencyAddressPage_data()
{
    QTest::addColumn<QString>("configured");
    // An empty QUrl means that the configured text is not accepted as a page.
    QTest::addColumn<QUrl>("page");

    QTest::newRow("web page") << "https://example.org/e911?user=1" << QUrl("https://example.org/e911?user=1");
    // Blanks around the address are dropped.
    QTest::newRow("plain web page") << " http://example.org/e911 " << QUrl("http://example.org/e911");
    QTest::newRow("nothing configured") << QString() << QUrl();
    QTest::newRow("local file") << "file:///etc/passwd" << QUrl();
    QTest::newRow("script") << "javascript:alert(1)" << QUrl();
    QTest::newRow("other handler") << "ms-settings:privacy" << QUrl();
    // The right scheme alone is not enough; a host is needed too.
    QTest::newRow("no host") << "https:///e911" << QUrl();
}

// Update Emergency Address hands only a web page of the configuration to the desktop browser.
void TestApplicationServices::emergencyAddressPage()
{
    QFETCH(QString, configured);
    QFETCH(QUrl, page);

    // A null text gives a configuration without the value element, which differs from an element
    // that is empty. The text is escaped because it is placed inside XML, where an ampersand or an
    // angle bracket would break the markup.
    const ConfiguredSession session(configured.isNull()
            ? QString()
            : QStringLiteral("<value id=\"420\">%1</value>").arg(configured.toHtmlEscaped()));
    QCOMPARE(EmergencyAddress::page(session.getConfig()), page);
    // A missing configuration gives the same empty page as one without an address.
    QCOMPARE(EmergencyAddress::page(nullptr), QUrl());
}

int main(int argc, char** argv)
{
    // Both variables are set before the application exists, so its channel and data files land in
    // this directory.
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QLatin1String("/data")));
    const QString previousDir = QDir::currentPath();
    int appArgc = 1;
    char program[] = "zarn";
    char* appArgv[] = {program, nullptr};
    Application application(appArgc, appArgv);
    // Qt builds per-application data paths and settings names from these two, so they must be in
    // place before the first case asks for a path.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Services Test"));
    TestApplicationServices test(&application);
    const int result = QTest::qExec(&test, argc, argv);
    // Restarts the logger with logging off while the home still exists, as its log file lies
    // inside that directory.
    Zu::Core::Logging::ApacheLogger::setLoggingEnabled(false);
    Zu::Core::Logging::ApacheLogger::ReStart();
    QDir::setCurrent(previousDir);
    return result;
}

#include "tst_application_services.moc"
