/*
 * Compares the data path, the user agent and the system description with values taken from the
 * rows and from Qt's own queries. The first two depend on the process-wide application names, so
 * their tests set these through ApplicationNames before calling the code. The system description
 * is checked twice: as a logged record, for the parts it must contain, and as plain text, for the
 * values it must not.
 */
#include "support/log_capture.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/utils/path.h"
#include "vorn/utils/system_info.h"
#include "vorn/utils/user_agent.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>
#include <QtTest>

using Vorn::Utils::Path;
using Vorn::Utils::SystemInfo;

namespace {

// Restores the application's names, which other tests in this process must not inherit.
class ApplicationNames
{
public:
    // The initialisers read the current names before the body overwrites them; setting a name any
    // earlier would lose the value to restore.
    ApplicationNames(const QString& organization, const QString& application, const QString& version)
        : m_Organization(QCoreApplication::organizationName())
        , m_Application(QCoreApplication::applicationName())
        , m_Version(QCoreApplication::applicationVersion())
    {
        QCoreApplication::setOrganizationName(organization);
        QCoreApplication::setApplicationName(application);
        QCoreApplication::setApplicationVersion(version);
    }
    // Also runs when a failing QCOMPARE returns early from the test, so a failure does not leak
    // the names.
    ~ApplicationNames()
    {
        QCoreApplication::setOrganizationName(m_Organization);
        QCoreApplication::setApplicationName(m_Application);
        QCoreApplication::setApplicationVersion(m_Version);
    }

private:
    QString m_Organization;
    QString m_Application;
    QString m_Version;
};

} // namespace

class TestSystemUtils : public QObject
{
    Q_OBJECT

private slots:
    void writableDataPath_data();
    void writableDataPath();
    void userAgent_data();
    void userAgent();
    void systemDataIsOneInfoRecord();
    void systemDataHoldsNothingPersonal();
};

void TestSystemUtils::writableDataPath_data()
{
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("relative");

    QTest::newRow("organisation and application") << "Velmora"
                                                  << "Velmora ZUM!"
                                                  << "Velmora/Velmora ZUM!";
    // An empty organisation must leave no empty level, so the path is "Solo" directly under the
    // data home.
    QTest::newRow("application only") << ""
                                      << "Solo"
                                      << "Solo";
}

void TestSystemUtils::writableDataPath()
{
    QFETCH(QString, organization);
    QFETCH(QString, application);
    QFETCH(QString, relative);

    TempXdgDirs xdg;
    const ApplicationNames names(organization, application, QString());

    const QString path = Path::writableDataPath();
    QCOMPARE(path, QDir(xdg.dataHome()).filePath(relative));
    QVERIFY2(!QFileInfo::exists(path), "the data directory is the caller's to create");
}

void TestSystemUtils::userAgent_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("product");

    QTest::newRow("name with blanks") << "Velmora ZUM!"
                                      << "21.2.0.707"
                                      << "Velmora-ZUM!/21.2.0.707";
    // Without a version the slash goes too.
    QTest::newRow("no version") << "Zarn"
                                << ""
                                << "Zarn";
    // Outer blanks vanish and the inner run of space, tab and space becomes one hyphen, giving
    // "A-B" before "/1".
    QTest::newRow("runs of blanks") << "  A \t B "
                                    << "1"
                                    << "A-B/1";
}

void TestSystemUtils::userAgent()
{
    QFETCH(QString, application);
    QFETCH(QString, version);
    QFETCH(QString, product);

    const ApplicationNames names(QStringLiteral("Velmora"), application, version);
    // The multi-argument arg() replaces the markers in one pass, so a percent sign in a system
    // name is not expanded again.
    const QString expected = QStringLiteral("%1 (%2; %3; Qt %4)")
                                 .arg(product, QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
                                     QString::fromLatin1(qVersion()));
    QCOMPARE(Vorn::Utils::userAgent(), expected);
}

void TestSystemUtils::systemDataIsOneInfoRecord()
{
    LogCapture capture;
    SystemInfo::logSystemData();

    QCOMPARE(capture.records().size(), 1);
    const Zu::Core::Logging::Record& record = capture.records().first();
    QCOMPARE(record.level, int(Zu::Core::Logging::Info));
    QCOMPARE(record.logger, QStringLiteral("AppLogger"));

    const QList<QScreen*> screens = QGuiApplication::screens();
    // QVERIFY returns on failure, which keeps first() away from an empty list.
    QVERIFY(!screens.isEmpty());
    const QSize size = screens.first()->size();
    // Parts are searched for separately, so their order is free. The screens part stops at "@":
    // with one 800x600 screen it is "Screens: 1 [800x600@", and what follows is not compared.
    const QStringList expectedParts {
        QStringLiteral("OS: ") + QSysInfo::prettyProductName(),
        QStringLiteral("Kernel: ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion(),
        QStringLiteral("CPU architecture: ") + QSysInfo::currentCpuArchitecture(),
        QStringLiteral("Qt: ") + QString::fromLatin1(qVersion()),
        QStringLiteral("Screens: %1 [%2x%3@").arg(screens.size()).arg(size.width()).arg(size.height()),
        QStringLiteral("Locale: ") + QLocale::system().name(),
    };
    for (const QString& part : expectedParts)
        QVERIFY2(record.message.contains(part), qPrintable(part + QStringLiteral(" missing in: ") + record.message));
}

void TestSystemUtils::systemDataHoldsNothingPersonal()
{
    TempXdgDirs xdg; // a home directory whose name cannot occur by chance
    const QString text = SystemInfo::systemData();
    const QStringList personal {
        QDir::homePath(),
        QSysInfo::machineHostName(),
        QString::fromLatin1(QSysInfo::machineUniqueId()),
    };
    for (const QString& value : personal) {
        // The limit also skips an empty value, which contains() would find in any text. A host
        // named "pc" is passed over, while "host" is checked.
        if (value.size() >= 4) // shorter names could occur inside a version by chance
            QVERIFY2(!text.contains(value), qPrintable(value));
    }
}

// The screen list needs a GUI application object, which QTEST_GUILESS_MAIN would not make.
QTEST_MAIN(TestSystemUtils)
#include "tst_system_utils.moc"
