// The XMPP debug console on the console stream of the program's XMPP client: the client's traffic
// as rows (filtered, prefixed and indented by type), the input sent or received on the client's
// stream, scripts from a file, the keys, and closing on sign-out. Without a stream, or once it has
// gone, the console stays hidden.
#include "Dialogs/file_dialog.h"
#include "libqml/components/xmpp_debug_console.h"
#include "libqml/utils/style.h"
#include "support/file_dialog_test_answer.h"
#include "support/log_capture.h"
#include "support/private_xmpp_server.h"
#include "support/qml_scene.h"
#include "support/qml_test_main.h"
#include "support/temp_xdg_dirs.h"
#include "support/xmpp_peer.h"
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/client_console.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmppMessage.h>
#include <QXmppOutgoingClient.h>
#include <QtTest>

#include <memory>

using Zu::Core::Logging::Error;

namespace {

// One attribute per element: the indented form writes several in no fixed order.
const QString VCard = QStringLiteral("<iq type='result'><vCard xmlns='vcard-temp'><FN>Bob</FN></vCard></iq>");
// Three attributes, so the tests that show this stanza as a row compare its start and its body
// line, never the whole indented text.
const QString Chat = QStringLiteral(
    "<message from='bob@example.test/phone' to='alice@example.test/desk' type='chat'><body>Hello</body></message>");

// Returns the path with the content already on disk: the QFile closes, and so flushes, as it
// leaves scope, before a caller hands the path to the console.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

} // namespace

// Most tests need no network: they emit the client's logMessage signal themselves, which the
// console turns into rows, or let the console's own controls act on the unconnected stream. A test
// calls open() first, then acts through m_Scene and reads the result back with rows() for the
// model and rowText() for the screen. The last test swaps in a client that signs in to a real
// server.
class TestXmppDebugConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void vcardFilterOnAndOff();
    void privateStorageBeatsVcard();
    void prefixesByType_data();
    void prefixesByType();
    void longLinesShowTheirStart_data();
    void longLinesShowTheirStart();
    void aLargeStanzaShowsItsStartRedacted();
    void aFloodKeepsTheLastRows();
    void emptyScriptSendsNothing();
    void scriptFromTheDialogPlaysOnTheStream();
    void rightClickCopiesAndReceiveInjects();
    void keysClearAndMove();
    void sendTopMostAndClose();
    void reloadStartsEmptyWithoutDoubling();
    void signOutClosesIt();
    void notReadyWithoutTheStream();
    void realStreamOfAPrivateServer_data();
    void realStreamOfAPrivateServer();

private:
    // The console on m_Client, shown, with its scene.
    void open();
    // The rows as shown (or another of the list's roles), oldest first.
    QStringList rows(const QByteArray& role = "shown") const;
    // What a row's text looks like on screen: its delegate's text and colour.
    QQuickItem* rowText(int row) const;

    QML::Style m_Style;
    std::unique_ptr<TempXdgDirs> m_Xdg;
    std::unique_ptr<Vorn::Xmpp::Client> m_Client;
    // A QPointer because the console deletes itself on closing: the pointer turning null is how
    // the tests see that it has gone.
    QPointer<QML::XmppDebugConsole> m_Console;
    std::unique_ptr<QmlScene> m_Scene;
    // Set by the private server's test alone and null otherwise, which is why cleanup() asks
    // before using it.
    std::unique_ptr<PrivateXmppServer> m_Server;
};

void TestXmppDebugConsole::initTestCase()
{
    // Lets QSignalSpy record the message carried by messageReceived, so that the tests can read
    // its body back.
    qRegisterMetaType<QXmppMessage>();
}

void TestXmppDebugConsole::init()
{
    m_Xdg = std::make_unique<TempXdgDirs>();
    m_Client = std::make_unique<Vorn::Xmpp::Client>();
}

// Takes things down in the reverse of the order they were made: the scene works on the console,
// and the console on the client's stream. Where a test has already seen the console close,
// m_Console is null and the delete does nothing. The temporary directories outlive the client and
// the server.
void TestXmppDebugConsole::cleanup()
{
    m_Scene.reset();
    delete m_Console;
    m_Client.reset();
    if (m_Server) {
        m_Server->printLogIfFailed();
        m_Server->distrustCaCertificate();
        m_Server.reset();
    }
    m_Xdg.reset();
}

// Comes before any use of m_Scene, rows() or rowText(), since the scene is made here from the
// shown console. It expects a console that starts on top of other windows, which
// sendTopMostAndClose() builds on.
void TestXmppDebugConsole::open()
{
    m_Console = new QML::XmppDebugConsole(m_Client->console());
    QVERIFY(m_Console->connectAndShow());
    QVERIFY(m_Console->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_Console.data()));
    QCOMPARE(m_Console->windowTitle(), QStringLiteral("Debug Console"));
    QVERIFY(m_Console->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_Scene = std::make_unique<QmlScene>(m_Console.data());
}

// Reads the list's model rather than its delegates, so rows scrolled out of view count too and a
// row can be read as soon as it is added. The role is looked up by its QML name: "shown" is the
// prefixed and indented text, "raw" the text without either.
QStringList TestXmppDebugConsole::rows(const QByteArray& role) const
{
    auto* model = qobject_cast<QAbstractItemModel*>(m_Scene->object(QStringLiteral("traffic")));
    if (!model)
        return {};
    const int key = model->roleNames().key(role, -1);
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, 0).data(key).toString();
    return result;
}

// Null while the row has no delegate: a list view creates delegates for the rows near its visible
// part, and not at the moment the row is added. Callers therefore wait with QTRY_VERIFY before
// reading the text, which is the delegate's first child.
QQuickItem* TestXmppDebugConsole::rowText(int row) const
{
    QQuickItem* delegate = m_Scene->item(QStringLiteral("trafficRow%1").arg(row));
    return delegate ? delegate->childItems().value(0) : nullptr;
}

// The filter is on from the start, and a dropped stanza still leaves a notice row in its place.
// Switching the filter off affects later traffic: the notice stays as row 0 and the same stanza,
// sent again, becomes row 1.
void TestXmppDebugConsole::vcardFilterOnAndOff()
{
    open();
    emit m_Client->logMessage(QXmppLogger::ReceivedMessage, VCard);
    QCOMPARE(rows(), QStringList {QStringLiteral("INFO: Dropped vcard stanza.")});

    m_Scene->click(QStringLiteral("vcardFilter"));
    QCOMPARE(m_Scene->property(QStringLiteral("vcardFilter"), "checked").toBool(), false);
    emit m_Client->logMessage(QXmppLogger::ReceivedMessage, VCard);
    // The shown form is rewritten, not just broken into lines: four spaces a level, and double
    // quotes where the stanza had single ones.
    const QString tree = QStringLiteral("RECEIVED: <iq type=\"result\">\n"
                                        "    <vCard xmlns=\"vcard-temp\">\n"
                                        "        <FN>Bob</FN>\n"
                                        "    </vCard>\n"
                                        "</iq>");
    QCOMPARE(rows().value(1), tree);
    // Shown in red as plain text, below the black information row.
    QTRY_VERIFY(rowText(1));
    QCOMPARE(rowText(1)->property("text").toString(), tree);
    QCOMPARE(rowText(1)->property("color").value<QColor>(), QColor(Qt::red));
    QCOMPARE(rowText(1)->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(rowText(0)->property("color").value<QColor>(), QColor(Qt::black));
}

// The first stanza fits two filters, holding a vCard inside private storage. A single
// private-storage notice shows that this filter is asked first and that a stanza is dropped once.
// It is a sent stanza and the next two are received, so filtering applies both ways.
void TestXmppDebugConsole::privateStorageBeatsVcard()
{
    open();
    emit m_Client->logMessage(QXmppLogger::SentMessage,
        QStringLiteral(
            "<iq type='get' id='p1'><query xmlns='jabber:iq:private'><storage xmlns='storage:private-storage'>"
            "<vCard xmlns='vcard-temp'/></storage></query></iq>"));
    // The namespace is partly in capitals on purpose: the filter matches it whatever the case.
    // Queries for items and for info share one notice.
    emit m_Client->logMessage(QXmppLogger::ReceivedMessage,
        QStringLiteral("<iq type='result'><query xmlns='http://jabber.org/protocol/DISCO#items'/></iq>"));
    emit m_Client->logMessage(QXmppLogger::ReceivedMessage,
        QStringLiteral("<message><event xmlns='http://jabber.org/protocol/pubsub#event'/></message>"));
    QCOMPARE(rows(),
        (QStringList {QStringLiteral("INFO: Dropped private-storage stanza."),
            QStringLiteral("INFO: Dropped disco#info & disco#items stanzas."),
            QStringLiteral("INFO: Dropped pubsub stanza.")}));
}

void TestXmppDebugConsole::prefixesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("color");

    const QColor black(Qt::black);
    QTest::newRow("debug") << int(QXmppLogger::DebugMessage) << "Socket state 3"
                           << "DEBUG: Socket state 3" << black;
    QTest::newRow("information") << int(QXmppLogger::InformationMessage) << "Connecting"
                                 << "INFO: Connecting" << black;
    // This type has no prefix of its own and shows as information.
    QTest::newRow("any") << int(QXmppLogger::AnyMessage) << "Anything"
                         << "INFO: Anything" << black;
    QTest::newRow("warning") << int(QXmppLogger::WarningMessage) << "Socket error"
                             << "WARNING: Socket error" << black;
    QTest::newRow("sent") << int(QXmppLogger::SentMessage) << "<presence><show>away</show></presence>"
                          << "SENT: <presence>\n    <show>away</show>\n</presence>" << QColor(Qt::blue);
    // An element without children stays on one line, with its quotes rewritten all the same.
    QTest::newRow("received") << int(QXmppLogger::ReceivedMessage) << "<presence from='bob@example.test'/>"
                              << "RECEIVED: <presence from=\"bob@example.test\"/>" << QColor(Qt::red);
    // A lone closing tag cannot be parsed as an element, so it is shown as it came instead of
    // being lost.
    QTest::newRow("received, not an element") << int(QXmppLogger::ReceivedMessage) << "</stream:stream>"
                                              << "RECEIVED: </stream:stream>" << QColor(Qt::red);
    // A type without a known prefix still gets a row, under a prefix that says so.
    QTest::newRow("no type") << int(QXmppLogger::NoMessage) << "Odd"
                             << "ERROR NOT FOUND: Odd" << black;
}

// The row is in the model by the time the emit returns, so rows() needs no waiting. The delegate
// that carries the colour is made later, hence the wait before the colour is read.
void TestXmppDebugConsole::prefixesByType()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QColor, color);
    open();
    emit m_Client->logMessage(QXmppLogger::MessageType(type), text);
    QCOMPARE(rows(), QStringList {shown});
    QTRY_VERIFY(rowText(0));
    QCOMPARE(rowText(0)->property("color").value<QColor>(), color);
}

// The limit counts the characters of the logged text, not the prefix: a text of exactly ShownChars
// is shown whole after "DEBUG: ". What is cut off is counted in an information row of its own.
void TestXmppDebugConsole::longLinesShowTheirStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");

    const int limit = QML::XmppDebugConsole::ShownChars;
    const QString a(limit, QLatin1Char('a'));
    QTest::newRow("as long as shown") << a << QStringList {QStringLiteral("DEBUG: ") + a};
    QTest::newRow("one more") << a + QLatin1Char('b')
                              << QStringList {QStringLiteral("DEBUG: ") + a,
                                     QStringLiteral("INFO: \u2026 1 more characters of the line above not shown")};
    // The emoji takes two UTF-16 units, so the text has limit - 1 + 2 + 1 = limit + 2 units. A cut
    // at the limit would fall between the two halves and leave a broken character. The cut moves
    // one back instead, and 3 units stay unshown: both halves and the "b".
    QTest::newRow("a character of two halves at the cut")
        << a.left(limit - 1) + QStringLiteral("\U0001F600b")
        << QStringList {QStringLiteral("DEBUG: ") + a.left(limit - 1),
               QStringLiteral("INFO: \u2026 3 more characters of the line above not shown")};
}

void TestXmppDebugConsole::longLinesShowTheirStart()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    open();
    emit m_Client->logMessage(QXmppLogger::DebugMessage, text);
    QCOMPARE(rows(), shown);
    QTRY_VERIFY(rowText(0));
    // The delegate holds the whole kept text: the shortening happens before the row is made, not
    // on screen.
    QCOMPARE(rowText(0)->property("text").toString(), shown.constFirst());
}

void TestXmppDebugConsole::aFloodKeepsTheLastRows()
{
    open();
    // The limit exists both in the QML and in C++; the two must stay equal.
    QCOMPARE(m_Scene->root()->property("keptRows").toInt(), QML::XmppDebugConsole::KeptRows);
    QQuickItem* list = m_Scene->item(QStringLiteral("trafficList"));
    QVERIFY(list);
    // Connected by name because contentY belongs to a Qt Quick class without a public header; the
    // test holds the list as a plain QQuickItem.
    QSignalSpy moved(list, SIGNAL(contentYChanged()));
    const int lines = QML::XmppDebugConsole::KeptRows + 50;
    // The loop never returns to the event loop, so the lines arrive as one burst. The list gets to
    // move and build its delegates in the waiting check further down.
    for (int i = 0; i < lines; ++i)
        emit m_Client->logMessage(QXmppLogger::DebugMessage, QStringLiteral("line %1").arg(i));
    const QStringList kept = rows();
    QCOMPARE(kept.size(), QML::XmppDebugConsole::KeptRows);
    QCOMPARE(kept.constFirst(), QStringLiteral("DEBUG: line 50"));
    QCOMPARE(kept.constLast(), QStringLiteral("DEBUG: line %1").arg(lines - 1));
    // The list shows its last row, having moved there once for the burst rather than once a row
    // (each move lays the list out again, which froze the console for seconds in a flood).
    const int last = QML::XmppDebugConsole::KeptRows - 1;
    QTRY_VERIFY(rowText(last) && rowText(last)->isVisible());
    QCOMPARE(rowText(last)->property("text").toString(), kept.constLast());
    // Moving once for each line would give KeptRows + 50 changes here, so the small bound catches
    // a return to that.
    QVERIFY2(moved.count() <= 2, qPrintable(QString::number(moved.count())));
}

// Redaction has to come before the cut. If the text were cut first, the password would lose its
// closing tag and its beginning could stay readable in the row.
void TestXmppDebugConsole::aLargeStanzaShowsItsStartRedacted()
{
    open();
    // This test emits on the stream instead of on the client, so the text takes the way that real
    // traffic takes through the client to the console.
    auto* stream = m_Client->findChild<QXmppOutgoingClient*>();
    QVERIFY(stream);
    const int limit = QML::XmppDebugConsole::ShownChars;
    // Of 1 MiB; the password begins before the cut and ends after it.
    const QString secret = QStringLiteral("hunter2").repeated(100);
    // The fixed parts add up to 88 characters, so the password starts at limit - 112. At 700
    // characters it would run to limit + 588, across the cut. Redacted to 10 characters, it ends
    // at limit - 102, and its closing tag fits in before the cut.
    const QString before = QStringLiteral("<iq type='set' id='r1'><query xmlns='jabber:iq:register'><username>")
        + QString(limit - 200, QLatin1Char('u')) + QStringLiteral("</username><password>");
    const QString after = QStringLiteral("</password><misc>") + QString(1024 * 1024, QLatin1Char('m'))
        + QStringLiteral("</misc></query></iq>");
    emit stream->logMessage(QXmppLogger::SentMessage, before + secret + after);
    const QString redacted = before + QStringLiteral("[redacted]") + after;
    const QString notice = QStringLiteral("\u2026 %1 more characters of the line above not shown");
    // The notice counts what is missing from the redacted text, not from the stanza as sent; the
    // original count would give away the password's length.
    QCOMPARE(rows("raw"), (QStringList {redacted.left(limit), notice.arg(redacted.size() - limit)}));
    // The indented form reads as far as the cut.
    QCOMPARE(rows().size(), 2);
    QVERIFY(rows().constFirst().startsWith(QStringLiteral("SENT: <iq ")));
    QVERIFY(rows().constFirst().contains(QStringLiteral("<password>[redacted]</password>")));
    // Looks for "hunter" without its digit, so that a password cut off in the middle would be
    // found as well.
    QVERIFY(!rows().join(QString()).contains(QStringLiteral("hunter")));
}

// Two different refusals: a file of nothing but white space is read and found empty, while a file
// of zero bytes and a missing one are turned down before that with one shared message. None of
// them may reach the stream.
void TestXmppDebugConsole::emptyScriptSendsNothing()
{
    open();
    QTemporaryDir dir;
    // Watching both the console's script signal and the client's log shows that a refused script
    // is stopped in the console, not played by the stream without effect.
    QSignalSpy scripts(m_Console.data(), &QML::XmppDebugConsole::runScritpData);
    QSignalSpy traffic(m_Client.get(), &QXmppClient::logMessage);
    LogCapture log;

    m_Console->runScript(writeFile(dir, QStringLiteral("blank.xml"), " \n\t\n"));
    QCOMPARE(log.count(Error, QStringLiteral("Empty script file.")), 1);
    m_Console->runScript(writeFile(dir, QStringLiteral("zero.xml"), QByteArray()));
    m_Console->runScript(dir.filePath(QStringLiteral("missing.xml")));
    QCOMPARE(log.count(Error, QStringLiteral("Not file or size 0")), 2);

    QCOMPARE(scripts.count(), 0);
    QCOMPARE(traffic.count(), 0);
    QVERIFY(rows().isEmpty());
}

// The whole way from the button to the client: the dialog gives the path, the console reads the
// file, and the stream plays the block under "[receive]" as if the server had sent it. The client
// then reports a real message without being connected.
void TestXmppDebugConsole::scriptFromTheDialogPlaysOnTheStream()
{
    open();
    QTemporaryDir dir;
    const QString path
        = writeFile(dir, QStringLiteral("hello.xml"), QStringLiteral("[receive]\n%1\n").arg(Chat).toUtf8());
    QSignalSpy messages(m_Client.get(), &QXmppClient::messageReceived);
    Dialogs::FileDialogTestAnswer answer;
    // The answer has to be in place before the click that opens the dialog.
    answer.choose(path);

    m_Scene->click(QStringLiteral("scriptButton"));
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).value<QXmppMessage>().body(), QStringLiteral("Hello"));
    QCOMPARE(answer.shown().size(), 1);
    QCOMPARE(answer.shown().at(0).mode, int(Dialogs::FileDialog::OpenAnyFile));
    QCOMPARE(answer.shown().at(0).acceptMode, QFileDialog::AcceptOpen);
    // The stream's own lines frame the stanza it received.
    QCOMPARE(rows().size(), 3);
    QCOMPARE(rows().at(0), QStringLiteral("INFO: Playing script hello.xml"));
    QVERIFY(rows().at(1).startsWith(QStringLiteral("RECEIVED: <message ")));
    QVERIFY(rows().at(1).contains(QStringLiteral("\n    <body>Hello</body>\n")));
    QCOMPARE(rows().at(2), QStringLiteral("INFO: Script hello.xml played: 1 block."));
}

void TestXmppDebugConsole::rightClickCopiesAndReceiveInjects()
{
    open();
    QSignalSpy messages(m_Client.get(), &QXmppClient::messageReceived);
    // Only logs the stanza: a row appears but no message is handled. The one message counted below
    // can therefore come from the receive button alone.
    emit m_Client->logMessage(QXmppLogger::SentMessage, Chat);
    QTRY_VERIFY(m_Scene->item(QStringLiteral("trafficRow0")));

    m_Scene->click(QStringLiteral("trafficRow0"), Qt::RightButton);
    // The input gets the stanza as logged, without prefix, indentation or changed quotes, so it
    // can be sent or received again as it is.
    QCOMPARE(m_Scene->property(QStringLiteral("input"), "text").toString(), Chat);
    m_Scene->click(QStringLiteral("receiveButton"));

    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).value<QXmppMessage>().body(), QStringLiteral("Hello"));
    QCOMPARE(rows().size(), 2);
    QVERIFY(rows().at(1).startsWith(QStringLiteral("RECEIVED: <message ")));
    QVERIFY(rows().at(1).contains(QStringLiteral("\n    <body>Hello</body>\n")));

    // A left click selects a row: white on blue.
    m_Scene->click(QStringLiteral("trafficRow0"));
    QCOMPARE(m_Scene->item(QStringLiteral("trafficList"))->property("currentIndex").toInt(), 0);
    // The row of a sent stanza is blue when not selected; the selection's colour takes its place
    // so that the text stays readable.
    QCOMPARE(rowText(0)->property("color").value<QColor>(), QColor(Qt::white));
}

// The input has the focus throughout, so the keys must work while someone is typing. Of three
// rows, T goes to index 0 and B to index 2; C empties the list and W closes the console.
void TestXmppDebugConsole::keysClearAndMove()
{
    open();
    for (int i = 0; i < 3; ++i)
        emit m_Client->logMessage(QXmppLogger::InformationMessage, QStringLiteral("line %1").arg(i));
    m_Scene->focus(QStringLiteral("input"));
    QQuickItem* list = m_Scene->item(QStringLiteral("trafficList"));

    m_Scene->key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    m_Scene->key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(list->property("currentIndex").toInt(), 2);
    m_Scene->key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(rows().isEmpty());
    // The input kept what the keys did not take.
    QCOMPARE(m_Scene->property(QStringLiteral("input"), "text").toString(), QString());

    m_Scene->key(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    // The scene works on the console, so it is dropped before the wait in which the console is
    // deleted. The tests that close by button or on sign-out do the same.
    m_Scene.reset();
    QTRY_VERIFY(!m_Console);
}

void TestXmppDebugConsole::sendTopMostAndClose()
{
    open();
    // Send hands the typed text to the stream, which says it has no connection to send it on.
    m_Scene->focus(QStringLiteral("input"));
    m_Scene->type(QStringLiteral("<presence/>"));
    m_Scene->click(QStringLiteral("sendButton"));
    // A single row: a stanza that could not go out is not shown as sent.
    QCOMPARE(rows(), QStringList {QStringLiteral("WARNING: Not sent: the stream is not connected.")});

    // The box starts checked, as open() found the console on top, so the first click takes the
    // flag away and the second brings it back.
    m_Scene->click(QStringLiteral("topMost"));
    QVERIFY(!m_Console->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a widget when its window flags change, so the console has to show itself again
    // after the switch.
    QVERIFY(m_Console->isVisible());
    m_Scene->click(QStringLiteral("topMost"));
    QVERIFY(m_Console->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    m_Scene->click(QStringLiteral("closeButton"));
    m_Scene.reset();
    QTRY_VERIFY(!m_Console);
}

// A second connectAndShow() on the same console starts over. It must not add a second set of
// connections: "after" would then appear twice, and the script would play twice and deliver two
// messages.
void TestXmppDebugConsole::reloadStartsEmptyWithoutDoubling()
{
    open();
    QSignalSpy messages(m_Client.get(), &QXmppClient::messageReceived);
    emit m_Client->logMessage(QXmppLogger::InformationMessage, QStringLiteral("before"));
    QVERIFY(m_Console->connectAndShow());
    QVERIFY(rows().isEmpty());

    emit m_Client->logMessage(QXmppLogger::InformationMessage, QStringLiteral("after"));
    QCOMPARE(rows(), QStringList {QStringLiteral("INFO: after")});
    QTemporaryDir dir;
    m_Console->runScript(
        writeFile(dir, QStringLiteral("once.xml"), QStringLiteral("[receive]\n%1\n").arg(Chat).toUtf8()));
    QCOMPARE(messages.count(), 1);
}

void TestXmppDebugConsole::signOutClosesIt()
{
    open();
    LogCapture log;
    // Hides the console and logs at once, while the deletion follows from the event loop, so the
    // two are checked apart.
    m_Console->closeOnSignOut();
    QVERIFY(!m_Console->isVisible());
    QCOMPARE(log.count(Zu::Core::Logging::Info, QStringLiteral("App signed out, closing debug window.")), 1);
    m_Scene.reset();
    QTRY_VERIFY(!m_Console);
}

// Does not use open(), which requires a console that can be shown. Both consoles here are refused:
// one whose stream has been destroyed and one that never had any. Each refusal leaves one line in
// the log.
void TestXmppDebugConsole::notReadyWithoutTheStream()
{
    LogCapture log;
    // A stream that went with its client.
    m_Console = new QML::XmppDebugConsole(m_Client->console());
    // The console exists before its client goes, so it has to notice that the stream it was given
    // is destroyed; stream() then answers null instead of a dangling pointer.
    m_Client.reset();
    QVERIFY(!m_Console->stream());
    QVERIFY(!m_Console->connectAndShow());
    QVERIFY(!m_Console->isVisible());
    // Deleted by hand because m_Console is about to point to the next console; cleanup() takes
    // care of that one.
    delete m_Console;

    m_Console = new QML::XmppDebugConsole(nullptr);
    QVERIFY(!m_Console->connectAndShow());
    QVERIFY(!m_Console->isVisible());
    QCOMPARE(log.count(Zu::Core::Logging::Info, QStringLiteral("Xmpp debug console is not ready for action.")), 2);
}

void TestXmppDebugConsole::realStreamOfAPrivateServer_data()
{
    // The SASL elements each mechanism's exchange shows, their content redacted.
    QTest::addColumn<QString>("mechanism");
    QTest::addColumn<QStringList>("elements");
    // PLAIN sends its credentials in the first element and the server's success has no content, so
    // just one element has anything to redact. In SCRAM all four carry data, the last one the
    // server's signature.
    QTest::newRow("PLAIN") << QStringLiteral("PLAIN") << QStringList {QStringLiteral("auth")};
    QTest::newRow("SCRAM-SHA-1") << QStringLiteral("SCRAM-SHA-1")
                                 << QStringList {QStringLiteral("auth"), QStringLiteral("challenge"),
                                        QStringLiteral("response"), QStringLiteral("success")};
}

// Order matters here: the account is made before the server starts, the authority is trusted
// before the client is made, and the console opens before the connection so that it sees the
// sign-in from its beginning.
void TestXmppDebugConsole::realStreamOfAPrivateServer()
{
    QFETCH(QString, mechanism);
    QFETCH(QStringList, elements);
    // Kept in the member, not in a local, so that cleanup() prints the log and withdraws the trust
    // even when a check ends the test early.
    m_Server = PrivateXmppServer::make();
    PrivateXmppServer& server = *m_Server;
    const QString password = QStringLiteral("alice-secret");
    QString error;
    QVERIFY2(server.createAccount(QStringLiteral("alice"), password, &error), qPrintable(error));
    QVERIFY2(server.start(&error), qPrintable(error));
    // A client copies the trusted authorities when it is made.
    server.trustCaCertificate();
    // Replaces the client from init(), which was made before the server's authority was trusted.
    // It has to happen before open(), which builds the console on the client of that moment.
    m_Client = std::make_unique<Vorn::Xmpp::Client>();
    open();

    QXmppConfiguration configuration = XmppPeer::configuration(server, QStringLiteral("alice"), password);
    configuration.setSaslAuthMechanism(mechanism);
    QSignalSpy connected(m_Client.get(), &QXmppClient::connected);
    m_Client->connectToServer(configuration);
    QVERIFY(connected.wait(XmppPeer::Timeout));

    // The sign-in's stanzas both ways, its SASL exchange redacted.
    const QString shown = rows().join(QLatin1Char('\n'));
    QVERIFY(shown.contains(QStringLiteral("SENT: <presence")));
    QVERIFY(shown.contains(QStringLiteral("RECEIVED: <iq ")));
    for (const QString& element : qAsConst(elements)) {
        QVERIFY2(shown.contains(QLatin1Char('<') + element), qPrintable(element));
        QVERIFY2(shown.contains(QStringLiteral(">[redacted]</%1>").arg(element)), qPrintable(element));
    }
    // Whatever the exchange carried shows as redacted only.
    static const QRegularExpression saslContent(
        QStringLiteral("<(auth|challenge|response|success)\\b[^>]*>(?!\\[redacted\\]</)[^<]+</\\1>"));
    // The pattern finds an element of the exchange whose content is anything but the redaction
    // mark. An empty one, such as PLAIN's success, does not match because at least one character
    // of content is required.
    QVERIFY2(!saslContent.match(shown).hasMatch(), qPrintable(saslContent.match(shown).captured(0)));
    QVERIFY(!shown.contains(password));
    // PLAIN sends the name and password joined by zero bytes and in Base64, so a search for the
    // bare password would miss a leak. The zero bytes are added one by one because a C string
    // would end at the first.
    const QByteArray plain = QByteArray(1, '\0') + "alice" + QByteArray(1, '\0') + password.toUtf8();
    QVERIFY(!shown.contains(QString::fromLatin1(plain.toBase64())));

    // A script's request reaches the server, whose answer shows as received. The server's answer
    // may come in one piece with presences that carry vCard updates: show those too.
    m_Scene->click(QStringLiteral("vcardFilter"));
    QTemporaryDir dir;
    m_Console->runScript(writeFile(dir, QStringLiteral("version.xml"),
        "[send]\n<iq type='get' id='console-version' to='localhost'><query xmlns='jabber:iq:version'/></iq>\n"));
    // The filters narrow one after another, so the id and the server's name must stand in the same
    // received row; two separate rows do not count as an answer.
    const auto answered = [this] {
        const QStringList received = rows().filter(QStringLiteral("RECEIVED: "));
        return !received.filter(QStringLiteral("console-version"))
                    .filter(QStringLiteral("<name>Prosody</name>"))
                    .isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(answered(), XmppPeer::Timeout);
    // The id is sought in double quotes because the shown form rewrites them. Exactly one such row
    // means that the request was logged once.
    QCOMPARE(rows().filter(QStringLiteral("SENT: <iq ")).filter(QStringLiteral("id=\"console-version\"")).size(), 1);

    m_Client->disconnectFromServer();
}

ZARN_QML_TEST_MAIN(TestXmppDebugConsole)
#include "tst_xmpp_debug_console.moc"
