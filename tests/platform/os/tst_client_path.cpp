/*
 * Publishes one program path through Os::publishClientPath() into a machine-wide and a per-user
 * environment store and checks which of the two takes it. Each table row seeds both stores, makes
 * one call and compares the values, the file times and the existence of the two files. The user's
 * store is given no directory and finds its own, so TempXdgDirs has to be constructed before it. A
 * last case blocks the user's directory and expects the call to report failure.
 */
#include "os/client_path.h"
#include "os/environment_store.h"
#include "support/temp_xdg_dirs.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Os::EnvironmentStore;

namespace {

const QString kPath = QStringLiteral("/opt/Velmora ZUM!/zarn");
const QDateTime kOld = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// A file with the variable and a line of someone else's, dated in the past so that any write shows.
void prepare(EnvironmentStore& store, const QString& value)
{
    // An empty value means that the scope does not hold the variable: it gets no file at all.
    if (value.isEmpty())
        return;
    QVERIFY(store.setValue(QStringLiteral("OTHER"), QStringLiteral("kept")));
    QVERIFY(store.setValue(Os::clientPathVariable(), value));
    QFile file(store.filePath());
    // ReadWrite keeps the two lines just written, where WriteOnly would truncate them, and
    // setFileTime() needs an open file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(kOld, QFileDevice::FileModificationTime));
}

bool untouched(const QString& path)
{
    return !QFileInfo::exists(path) || QFileInfo(path).fileTime(QFileDevice::FileModificationTime) == kOld;
}

} // namespace

class TestClientPath : public QObject
{
    Q_OBJECT

private slots:
    void publish_data();
    void publish();
    void failedWriteIsReported();
};

void TestClientPath::publish_data()
{
    QTest::addColumn<QString>("machineBefore");
    QTest::addColumn<QString>("userBefore");
    QTest::addColumn<QString>("machineAfter");
    QTest::addColumn<QString>("userAfter");

    const QString none;
    QTest::newRow("only the machine's, same path") << kPath << none << kPath << none;
    QTest::newRow("only the machine's, other path") << "/old/zarn" << none << kPath << none;
    QTest::newRow("the user's, other path") << none << "/old/zarn" << none << kPath;
    // A user's value takes precedence: /old/zarn becomes kPath while /machine/zarn stays as it is.
    QTest::newRow("the user's other path beside the machine's") << "/machine/zarn"
                                                                << "/old/zarn"
                                                                << "/machine/zarn" << kPath;
    QTest::newRow("the user's, same path") << "/machine/zarn" << kPath << "/machine/zarn" << kPath;
    QTest::newRow("none") << none << none << none << kPath;
}

void TestClientPath::publish()
{
    QFETCH(QString, machineBefore);
    QFETCH(QString, userBefore);
    QFETCH(QString, machineAfter);
    QFETCH(QString, userAfter);
    TempXdgDirs dirs;
    EnvironmentStore machine(EnvironmentStore::Scope::Machine, dirs.path(QStringLiteral("etc/environment.d")));
    EnvironmentStore user(EnvironmentStore::Scope::User);
    prepare(machine, machineBefore);
    prepare(user, userBefore);

    QVERIFY(Os::publishClientPath(kPath, machine, user));

    QCOMPARE(machine.value(Os::clientPathVariable()), machineAfter);
    QCOMPARE(user.value(Os::clientPathVariable()), userAfter);
    // A value that did not change was not written, and a scope without a value got no file.
    QCOMPARE(untouched(machine.filePath()), machineAfter == machineBefore);
    // In the row "none" the file is new, so its time is not kOld: untouched() is false, as is the
    // comparison of kPath with the empty value before.
    QCOMPARE(untouched(user.filePath()), userAfter == userBefore);
    QCOMPARE(QFileInfo::exists(machine.filePath()), !machineAfter.isEmpty());
    QCOMPARE(QFileInfo::exists(user.filePath()), !userAfter.isEmpty());
    if (QFileInfo::exists(machine.filePath()) && !machineBefore.isEmpty())
        QCOMPARE(machine.value(QStringLiteral("OTHER")), QStringLiteral("kept"));
    // prepare() wrote OTHER only where there was a value before; in the row "none" the call
    // creates the user's file, which has no such line.
    if (QFileInfo::exists(user.filePath()) && !userBefore.isEmpty())
        QCOMPARE(user.value(QStringLiteral("OTHER")), QStringLiteral("kept"));
}

void TestClientPath::failedWriteIsReported()
{
    TempXdgDirs dirs;
    // A plain file where the user's directory belongs: the write fails even for root.
    QFile blocker(dirs.path(QStringLiteral("config/environment.d")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EnvironmentStore machine(EnvironmentStore::Scope::Machine, dirs.path(QStringLiteral("etc")));
    // Neither scope holds a value, so the path is due in the user's, whose file cannot be created
    // here.
    EnvironmentStore user(EnvironmentStore::Scope::User);

    QVERIFY(!Os::publishClientPath(kPath, machine, user));
    // The failure does not move the value into the machine's environment.
    QVERIFY(!QFileInfo::exists(machine.filePath()));
    QVERIFY(QFileInfo(dirs.path(QStringLiteral("config/environment.d"))).isFile());
}

QTEST_GUILESS_MAIN(TestClientPath)
#include "tst_client_path.moc"
