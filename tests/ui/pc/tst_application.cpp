/*
 * Puts one live Application through its start-up arguments, the message a later start sends it,
 * and the link handler it makes from such messages. main() builds the object with two link
 * arguments and lends it to the test class. The cases then feed it text directly through
 * onMessageReceived(), or from a real second process, and read the outcome from zarnUrlHandler()
 * or the messageReceived signal. The handler is state shared between cases, so their order
 * matters.
 */
#include "application.h"
#include "support/build_tree.h"

#include "Providers/menu_action_provider.h"
#include "Utils/rooms/zarn_url_handler.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

// Runs against one Application object built by main() below, as the first instance of a private
// single-instance channel (XDG_RUNTIME_DIR points at a temporary directory).
class TestApplication : public QObject
{
    Q_OBJECT
public:
    explicit TestApplication(Application* application)
        : m_Application(application)
    {
    }

private slots:
    // Has to stay the first case: QtTest runs slots in the order they are declared, and
    // messageSegments() replaces the handler made from the command line.
    void commandLineLinkCreatesHandlerBeforeSignIn();
    void metaDataAndMenuActions();
    void instanceMessage_data();
    void instanceMessage();
    void messageSegments_data();
    void messageSegments();
    void secondStartDeliversToFirst_data();
    void secondStartDeliversToFirst();

private:
    Application* m_Application;
};

void TestApplication::commandLineLinkCreatesHandlerBeforeSignIn()
{
    // main() started the application with "--callto:5551234 --zarn:  ctorPayload  ".
    QVERIFY(m_Application->zarnUrlHandler());
    // The blanks around the payload in main()'s argument must be gone by now.
    QCOMPARE(m_Application->zarnUrlHandler()->payload(), QStringLiteral("ctorPayload"));
}

void TestApplication::metaDataAndMenuActions()
{
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("21.2.0.707"));
    // False means no other instance owns the channel, which secondStartDeliversToFirst() relies
    // on.
    QVERIFY(!m_Application->isRunning());
    QVERIFY(m_Application->getMenuActionProvider());
    // Both ends count, so 22 actions must exist; a missing one is reported by its id.
    for (int id = 0; id <= 21; ++id)
        QVERIFY2(m_Application->getMenuActionProvider()->action(id), qPrintable(QString::number(id)));
    QVERIFY(!m_Application->isAlwaysOnTop());
}

void TestApplication::instanceMessage_data()
{
    // The first entry plays the program name and must not turn up in the message.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no arguments") << QStringList {"zarn"} << "activate!";
    QTest::newRow("one argument") << QStringList {"zarn", "--zarn:abc"} << "--zarn:abc";
    QTest::newRow("two arguments") << QStringList {"/opt/zarn/zarn", "--zarn:abc", "--callto:123"}
                                   << "--zarn:abc --callto:123";
}

void TestApplication::instanceMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // A second loop, after storage has stopped growing. The QByteArrays own the characters argv
    // points at, so storage has to outlive the call below.
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    QCOMPARE(Application::instanceMessage(int(argv.size()), argv.data()), message);
}

void TestApplication::messageSegments_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("payload"); // null: no link handler is made
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("no dashes") << "zarn:abc" << QString();
    // The activation word wins over a link in the same message, whatever its case.
    QTest::newRow("activate in capitals") << "ACTIVATE! --zarn:abc" << QString();
    QTest::newRow("callto only") << "--callto:5551234" << QString();
    QTest::newRow("middle of three") << "--callto:1 --zarn:  QUJD  --other"
                                     << "QUJD";
    QTest::newRow("prefix is case-insensitive, payload keeps its case") << "--ZARN:AbC"
                                                                        << "AbC";
    QTest::newRow("text before the first dashes") << "junk --zarn:xyz"
                                                  << "xyz";
    QTest::newRow("last link wins") << "--zarn:one --zarn:two"
                                    << "two";
    // The empty literal becomes an empty but not null QString, so this row expects a handler with
    // an empty payload.
    QTest::newRow("empty payload still handled") << "--zarn:"
                                                 << "";
}

void TestApplication::messageSegments()
{
    QFETCH(QString, message);
    QFETCH(QString, payload);
    Utils::ZarnUrlHandler* before = m_Application->zarnUrlHandler();
    // Becomes null when the handler is destroyed. Comparing addresses would not prove that,
    // because a new handler may be allocated where the old one was.
    QPointer<Utils::ZarnUrlHandler> guard(before);
    m_Application->onMessageReceived(message);
    if (payload.isNull()) {
        QCOMPARE(m_Application->zarnUrlHandler(), before);
        // Needs a handler to exist beforehand; the first rows use the one from the command line.
        QVERIFY(guard);
        return;
    }
    QVERIFY(m_Application->zarnUrlHandler());
    QCOMPARE(m_Application->zarnUrlHandler()->payload(), payload);
    QVERIFY(!guard); // the previous handler was deleted
}

void TestApplication::secondStartDeliversToFirst_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no arguments") << QStringList() << "activate!";
    QTest::newRow("link and callto") << QStringList {"--zarn:QUJD", "--callto:5551234"}
                                     << "--zarn:QUJD --callto:5551234";
}

void TestApplication::secondStartDeliversToFirst()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QSignalSpy received(m_Application, &QtSingleApplication::messageReceived);
    QProcess second;
    // Waiting on this spy runs the event loop, in which the first instance can take the message.
    // QProcess::waitForFinished() would block that loop while the second process is still trying
    // to deliver.
    QSignalSpy finished(&second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(BuildTree::path(ZARN_EXECUTABLE), arguments);
    QVERIFY(second.waitForStarted());
    QVERIFY(finished.wait(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second process may be gone before its message is handled here, so the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    QCOMPARE(received.first().first().toString(), message);
}

int main(int argc, char** argv)
{
    // Declared before the application so that it is destroyed after it. The variable must be set
    // before the Application constructor runs.
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    // Counts the three strings without the closing nullptr. Qt keeps referring to argc and argv,
    // so these locals live as long as the application.
    int appArgc = 3;
    char program[] = "zarn";
    char callto[] = "--callto:5551234";
    char link[] = "--zarn:  ctorPayload  ";
    char* appArgv[] = {program, callto, link, nullptr};
    Application application(appArgc, appArgv);
    TestApplication test(&application);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
