// Leaving the program at any moment of its life through its own ways out (the Exit command, and
// closing the login window, the last one, where there is one) ends it cleanly: the event loop
// returns 0, the process ends with 0, and the sanitizers report nothing, the leak check at exit
// included. Each moment runs in a child program (exit_probe), whose end only a parent can watch;
// the children run side by side, started before the first row.
#include "support/heap_figures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {

const QList<QPair<QString, QString>>& moments()
{
    static const QList<QPair<QString, QString>> table = [] {
        QList<QPair<QString, QString>> rows;
        for (const char* moment : {"login", "signing-in", "message-box", "calling", "call-ringing", "chat-page-loading",
                 "preferences", "signing-out"})
            rows.append({QLatin1String(moment), QStringLiteral("exit")});
        // Where the login window is up, closing it is the last window's way out.
        for (const char* moment : {"login", "signing-in", "message-box", "signing-out"})
            rows.append({QLatin1String(moment), QStringLiteral("close-login")});
        return rows;
    }();
    return table;
}

// One child at one moment, in a home of its own.
struct Child
{
    QTemporaryDir home;
    QProcess process;
};

} // namespace

class TestExitMoments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsCleanly_data();
    void endsCleanly();

private:
    std::map<QString, std::unique_ptr<Child>> m_Children; // by moment and way
};

void TestExitMoments::initTestCase()
{
    for (const auto& [moment, way] : moments()) {
        auto child = std::make_unique<Child>();
        QVERIFY(child->home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = child->home.filePath(QLatin1String(name));
            QVERIFY(QDir().mkpath(path));
            environment.insert(QLatin1String(name), path);
        }
        QFile::setPermissions(child->home.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (HeapFigures::available()) {
            // The leak check at the end of the child is part of a clean end; the suppressions of
            // Qt's own keeps reach their frames with the full unwinder only.
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                QStringLiteral("detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=0:"
                               "new_delete_type_mismatch=0"));
        }
        child->process.setProcessEnvironment(environment);
        child->process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/exit_probe"), {moment, way});
        m_Children[moment + QLatin1Char(' ') + way] = std::move(child);
    }
}

void TestExitMoments::endsCleanly_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("way");
    for (const auto& [moment, way] : moments())
        QTest::newRow(qPrintable(moment + QLatin1String(", ") + way)) << moment << way;
}

void TestExitMoments::endsCleanly()
{
    QFETCH(QString, moment);
    QFETCH(QString, way);

    QProcess& probe = m_Children.at(moment + QLatin1Char(' ') + way)->process;
    QVERIFY2(probe.waitForFinished(90000), "the program did not end");
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    const QByteArray errors = probe.readAllStandardError();

    QVERIFY2(output.contains(QStringLiteral("MOMENT|") + moment), qPrintable(output + errors));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        QVERIFY2(!errors.contains(report), errors.constData());
    QVERIFY2(output.contains(QStringLiteral("EXEC|0")), qPrintable(output + errors));
    QCOMPARE(probe.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestExitMoments)
#include "tst_exit_moments.moc"
