// The communications history database as a user meets it, in the program's own application
// object on the simulated service: the history kept at one sign-in is there at the next before
// the service answers, and the service's answer wins; a damaged or locked "comms.db" never stops
// sign-in; without configuration id 129 no file is made.
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "support/sim_fixtures.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/databases/comms.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/service.h"
#include "vorn/utils/path.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

using ApplicationSteps::app;
using Vorn::Databases::Comms;

const QString User = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("pw1");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Bert", "lastName": "Stone", "numbers": {"work": "+1 555 0142"}}],
     "history": [
       {"id": "h1", "type": "chat", "address": "ada@example.org", "time": "2026-12-01T09:30:00Z", "unread": true},
       {"id": "h2", "type": "call", "address": "+1 555 0100", "time": "2026-12-02T10:00:00Z", "missed": true,
        "unread": true},
       {"id": "h3", "type": "voicemail", "address": "+1 555 0100", "time": "2026-12-02T10:01:00Z"}
     ]}
  ]
})";

QString userDirectory()
{
    return Vorn::Utils::Path::writableDataPath() + QLatin1Char('/') + User;
}

QString commsFile()
{
    return userDirectory() + QStringLiteral("/comms.db");
}

// The permission bits of a file or directory, or -1 when it is missing.
int modeOf(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

Vorn::Models::Timeline* timeline()
{
    QML::MainWindow* window = app()->mainWindow();
    return window ? window->historyPane()->timeline() : nullptr;
}

// "id" for a read entry, "id*" for an unread one.
QStringList shown(const Vorn::Models::Timeline* timeline)
{
    QStringList ids;
    for (int row = 0; row < timeline->rowCount(); ++row) {
        const Vorn::Models::TimelineEntry* entry = timeline->entryAt(row);
        ids.append(entry->getEntryId() + (entry->hasNewComms() ? QStringLiteral("*") : QString()));
    }
    return ids;
}

QStringList setAsideFiles()
{
    return QDir(userDirectory()).entryList({QStringLiteral("comms.db.damaged-*")}, QDir::Files);
}

} // namespace

class TestCommsDatabaseSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void historyComesBackAtTheNextSignIn();
    void damagedFileIsSetAsideAndSignInGoesOn();
    void lockedFileIsLeftAloneAndSignInGoesOn();
    void withoutId129NoFileIsMade();
    void filesAreTheUsersOnly();
    // Last: it starts the service again from its fixture.
    void whatTheUserDidOutlivesTheServicesSeed();
    void callsUpAtSignOutAreKeptUnderTheirNames();

private:
    void signInWith(bool commsHistory);
    void signOut();

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestCommsDatabaseSession::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestCommsDatabaseSession::init()
{
    // The database stays open after sign-out until a session without id 129 closes it.
    app()->commsDatabase().reset();
    QDir(userDirectory()).removeRecursively();
}

void TestCommsDatabaseSession::cleanup()
{
    signOut();
}

void TestCommsDatabaseSession::signInWith(bool commsHistory)
{
    m_Config = SimFixtures::config(QStringLiteral("t"),
        QMap<int, QString> {{129, commsHistory ? QStringLiteral("true") : QStringLiteral("false")}});
    app()->signin(User, Password, m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestCommsDatabaseSession::signOut()
{
    ApplicationSteps::signOut();
    m_Config.reset();
}

void TestCommsDatabaseSession::historyComesBackAtTheNextSignIn()
{
    signInWith(true);
    QCOMPARE(app()->commsDatabase().path(), commsFile());
    QVERIFY(app()->commsDatabase().isOpen());
    QVERIFY(QFile::exists(commsFile()));
    timeline()->fetchCallLogs();
    QTRY_COMPARE(shown(timeline()), (QStringList {"h1*", "h3", "h2*"}));
    // Seen: the service agrees, and the database keeps it.
    timeline()->clearMissedCalls();
    QTRY_COMPARE(shown(timeline()), (QStringList {"h1*", "h3", "h2"}));
    signOut();

    // Meanwhile the service gets a new call log.
    Vorn::History::Record later;
    later.id = QStringLiteral("h9");
    later.type = Vorn::History::Record::Call;
    later.address = QStringLiteral("+1 555 0199");
    later.time = QDateTime(QDate(2026, 12, 3), QTime(8, 0), Qt::UTC);
    later.unread = true;
    QVERIFY(m_Service.history().addRecord(User, later));

    signInWith(true);
    // The kept call log is there before the calls are fetched, as it was left: seen.
    QVERIFY(!timeline()->callLogsFetched());
    QCOMPARE(shown(timeline()), (QStringList {"h1*", "h3", "h2"}));
    // The service's call logs win: h9 is new.
    timeline()->fetchCallLogs();
    QTRY_COMPARE(shown(timeline()), (QStringList {"h1*", "h3", "h2", "h9*"}));
}

void TestCommsDatabaseSession::damagedFileIsSetAsideAndSignInGoesOn()
{
    QVERIFY(QDir().mkpath(userDirectory()));
    {
        QFile file(commsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database at all");
    }
    signInWith(true);
    QCOMPARE(app()->commsDatabase().problem(), Comms::Damaged);
    QVERIFY(app()->commsDatabase().isOpen());
    QCOMPARE(setAsideFiles().size(), 1);
    QFile aside(QDir(userDirectory()).filePath(setAsideFiles().first()));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray("not a database at all"));
    // The history is the service's (the voice mail once loaded), and kept in the new file.
    QTRY_COMPARE(shown(timeline()), (QStringList {"h1*", "h3", "h2", "h9*"}));
    QTRY_COMPARE(app()->commsDatabase().timelineRecords().size(), 4);
}

void TestCommsDatabaseSession::lockedFileIsLeftAloneAndSignInGoesOn()
{
    signInWith(true);
    signOut();
    // A session without the database closes it, so that another connection can take the file.
    signInWith(false);
    signOut();
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(commsFile());
        QVERIFY(holder.open());
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        signInWith(true);
        QCOMPARE(app()->commsDatabase().problem(), Comms::Locked);
        QVERIFY(!app()->commsDatabase().isOpen());
        QVERIFY(setAsideFiles().isEmpty());
        QTRY_COMPARE(shown(timeline()), (QStringList {"h1*", "h3", "h2", "h9*"}));
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
}

void TestCommsDatabaseSession::withoutId129NoFileIsMade()
{
    // The database of an earlier session is closed.
    signInWith(true);
    QVERIFY(app()->commsDatabase().isOpen());
    signOut();
    QVERIFY(app()->commsDatabase().isOpen());
    signInWith(false);
    QVERIFY(!app()->commsDatabase().isOpen());
    QCOMPARE(app()->commsDatabase().problem(), Comms::NoProblem);
    signOut();

    QVERIFY(QDir(userDirectory()).removeRecursively());
    signInWith(false);
    timeline()->fetchCallLogs();
    timeline()->clearMissedHistory();
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(commsFile()));
    QCOMPARE(QDir(userDirectory()).entryList({QStringLiteral("comms.db*")}, QDir::Files), QStringList());
}

void TestCommsDatabaseSession::filesAreTheUsersOnly()
{
    // A history file that an earlier version left readable to others.
    QVERIFY(QDir().mkpath(userDirectory()));
    QFile old(commsFile());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QVERIFY(QFile::setPermissions(commsFile(), QFile::permissions(commsFile()) | QFile::ReadOther));

    signInWith(true);
    QVERIFY(app()->commsDatabase().isOpen());
    // Open in write-ahead mode: the journal files exist beside it.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QCOMPARE(modeOf(commsFile() + suffix), 0600);
    // The data directory this start made, whatever the user's default mode, holding the logs and credentials.
    QCOMPARE(modeOf(Vorn::Utils::Path::writableDataPath()), 0700);
}

// A new process loads the demo's seed again: the calls of the earlier run are the user's and
// stay, named after the contact whose number they were.
void TestCommsDatabaseSession::whatTheUserDidOutlivesTheServicesSeed()
{
    const QString bertsNumber = QStringLiteral("+1 555 0142");
    signInWith(true);
    timeline()->fetchCallLogs();
    QTRY_COMPARE(timeline()->rowCount(), 4);
    QVERIFY(timeline()->callLogsFetched());
    // A call with Bert ends: the service logs it without a name.
    Vorn::History::Record call;
    call.type = Vorn::History::Record::Call;
    call.address = bertsNumber;
    call.time = QDateTime::currentDateTimeUtc();
    call.incoming = false;
    call.duration = 42;
    QVERIFY(m_Service.history().addRecord(User, call));
    QTRY_COMPARE(timeline()->rowCount(), 5);
    const Vorn::Models::TimelineEntry* live = timeline()->entryAt(4);
    QCOMPARE(live->getAddress(), bertsNumber);
    QCOMPARE(live->getUserName(), QStringLiteral("Bert Stone"));
    const QString id = live->getEntryId();
    signOut();
    QTRY_COMPARE(app()->commsDatabase().timelineRecords().size(), 5);
    QCOMPARE(app()->commsDatabase().timelineRecords().last().name, QStringLiteral("Bert Stone"));

    // The next run: the service knows only its seed.
    QVERIFY(m_Service.loadJson(Fixture));
    signInWith(true);
    timeline()->fetchCallLogs();
    // The seed's entries are the service's: h9, which it no longer has, goes; the user's call stays.
    QTRY_COMPARE(shown(timeline()), (QStringList {"h1*", "h3", "h2*", id}));
    QCOMPARE(timeline()->entryAt(3)->getUserName(), QStringLiteral("Bert Stone"));
    QCOMPARE(timeline()->entryAt(3)->getDuration(), 42);
    signOut();
    QTRY_COMPARE(app()->commsDatabase().timelineRecords().size(), 4);
}

// The user signs out (as Exit does first) while a call to a number typed on the dial pad is up and
// Bert's call rings: both end with the sign-out and are kept, the typed number under itself and
// Bert's as a missed call under his name.
void TestCommsDatabaseSession::callsUpAtSignOutAreKeptUnderTheirNames()
{
    QVERIFY(m_Service.loadJson(Fixture));
    // The service answers as a network would, after the main window has gone at the sign-out.
    m_Service.setLatency(100);
    const auto noLatency = qScopeGuard([this] { m_Service.setLatency(0); });
    // With audio calls (id 85) and the history kept.
    m_Config = SimFixtures::config(
        QStringLiteral("t"), QMap<int, QString> {{129, QStringLiteral("true")}, {85, QStringLiteral("true")}});
    app()->signin(User, Password, m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
    QML::MainWindow* window = app()->mainWindow();
    window->setActiveView(QStringLiteral("dialpadView"));
    window->dialpadTextChanged(QStringLiteral("+1 555 0177"));
    window->triggerDefaultAction();
    QTRY_COMPARE(m_Service.calls().calls(User).size(), 1);
    const int placed = m_Service.calls().calls(User).first().session;
    // The number as dialled (the dial pad keeps its digits).
    const QString dialled = m_Service.calls().calls(User).first().address;
    QCOMPARE(dialled, QStringLiteral("+15550177"));
    QVERIFY(m_Service.calls().connectCall(User, placed, QDateTime::currentDateTimeUtc().addSecs(-20)));
    const QString bertsNumber = QStringLiteral("+1 555 0142");
    QVERIFY(m_Service.calls().ringIn(User, bertsNumber) > 0);
    QTRY_COMPARE(app()->session()->getCommsSessionController()->commsList().size(), 2);

    signOut();
    QVERIFY(m_Service.calls().calls(User).isEmpty());
    QList<Vorn::History::Record> calls;
    for (const Vorn::History::Record& record : app()->commsDatabase().timelineRecords()) {
        if (record.type == Vorn::History::Record::Call && (record.address == dialled || record.address == bertsNumber))
            calls.append(record);
    }
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).address, dialled);
    QCOMPARE(calls.at(0).name, dialled);
    QVERIFY(!calls.at(0).incoming);
    QVERIFY(!calls.at(0).missed);
    QVERIFY2(calls.at(0).duration >= 20, qPrintable(QString::number(calls.at(0).duration)));
    QCOMPARE(calls.at(1).name, QStringLiteral("Bert Stone"));
    QVERIFY(calls.at(1).incoming);
    QVERIFY(calls.at(1).missed);

    // The next run, of a service that knows only its seed: both are there.
    QVERIFY(m_Service.loadJson(Fixture));
    signInWith(true);
    timeline()->fetchCallLogs();
    QTRY_VERIFY(timeline()->callLogsFetched());
    QStringList names;
    for (int row = 0; row < timeline()->rowCount(); ++row)
        names.append(timeline()->entryAt(row)->getUserName());
    QVERIFY2(names.contains(dialled) && names.contains(QStringLiteral("Bert Stone")), qPrintable(names.join(", ")));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestCommsDatabaseSession>(argc, argv);
}

#include "tst_comms_database_session.moc"
