// What the chat page asks of the world outside it: the program, through the bridge the page
// publishes, for older entries as the reader scrolls up, keeping the reader's place; the network,
// never.
#include "Models/Chat/entry_blocks.h"
#include "support/chat_page_rig.h"
#include "support/loopback_http_server.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

class TestChatPageBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_Page.openPage(); }
    void cleanup() { m_Page.closePage(); }
    void cleanupTestCase() { m_Page.tearDown(); }

    void pageCallsTheProgramThroughTheBridge();
    void noNetworkLoads();
    void scrollingUpLoadsOlderMessagesInOrder();
    void olderHistoryKeepsTheReadersPlace_data();
    void olderHistoryKeepsTheReadersPlace();

private:
    ChatPageRig m_Page;
    LoopbackHttpServer* m_Server = nullptr;
};

void TestChatPageBridge::initTestCase()
{
    m_Page.setUp();
    m_Server = new LoopbackHttpServer(this);
    QVERIFY(m_Server->isListening());
    m_Server->route("/tracker.png", 200, "x");
}

void TestChatPageBridge::pageCallsTheProgramThroughTheBridge()
{
    QObject* chat = m_Page.scene()->item(QStringLiteral("chat"));
    QSignalSpy requested(m_Page.model(), SIGNAL(prohibitedExtensionsRequested()));
    QSignalSpy shown(chat, SIGNAL(prohibitedExtensionsClicked()));
    m_Page.model()->onFtRejectedByExtension();
    // The channel comes up a little after the load.
    QCOMPARE(m_Page.dom(QStringLiteral("typeof window.qml")), QStringLiteral("\"object\""));
    m_Page.dom(QStringLiteral("document.querySelector('#messagelist .ft_button').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, ChatPageRig::LoadTimeout);
    QCOMPARE(shown.count(), 1);
}

void TestChatPageBridge::noNetworkLoads()
{
    // Even markup the model would never make cannot fetch anything.
    const QString url = m_Server->url(QStringLiteral("/tracker.png"));
    emit m_Page.model()->entryAdded(
        QStringLiteral("<img id='remote' src='%1'><link rel='stylesheet' href='%1'>").arg(url));
    QCOMPARE(m_Page.dom(QStringLiteral("document.querySelectorAll('#remote').length")), QStringLiteral("1"));
    // The image is done with once its load has failed: by then a fetch would have reached the server.
    QTRY_COMPARE(m_Page.dom(QStringLiteral("document.getElementById('remote').complete")), QStringLiteral("true"));
    QCOMPARE(m_Server->hits("/tracker.png"), 0);
}

void TestChatPageBridge::scrollingUpLoadsOlderMessagesInOrder()
{
    using Vorn::Data::Message::Data;
    // A few hundred messages over several days, in runs of one sender.
    Vorn::Models::ChatModel chat;
    const int count = 3 * Models::Chat::EntryBlocks::Size + 50;
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    QVariantList texts;
    QSet<QDate> days;
    for (int i = 0; i < count; ++i) {
        const bool ada = (i / 4) % 2 == 1;
        const QDateTime time = start.addSecs(i * 1200);
        texts << QStringLiteral("message %1").arg(i);
        days.insert(time.date());
        chat.appendMessage(Data(QStringLiteral("id%1").arg(i), ada ? Data::Incoming : Data::Outgoing, time,
            ada ? QStringLiteral("ada@example.net") : QStringLiteral("x@example.net"), texts.last().toString(),
            Data::Sent));
    }
    m_Page.model()->setSourceModel(&chat);
    chat.getMessagesFrom(Vorn::Models::ChatModel::Current);
    QVERIFY(m_Page.waitForLoad());
    const QString messages = QStringLiteral(
        "Array.from(document.querySelectorAll('#messagelist .local_content, #messagelist .remote_content'))");
    QCOMPARE(m_Page.dom(messages + QStringLiteral(".length")), QString::number(Models::Chat::EntryBlocks::Size));
    // The page asks through its bridge, which comes up a little after the load.
    QCOMPARE(m_Page.dom(QStringLiteral("typeof window.qml")), QStringLiteral("\"object\""));

    // The reader scrolls to the top until the conversation's start is there.
    int shown = Models::Chat::EntryBlocks::Size;
    while (m_Page.dom(QStringLiteral("document.getElementById('historystart') === null")) == QLatin1String("true")) {
        QVERIFY(shown < count);
        // What the reader sees at the top stays where it is when the block above comes.
        const QString first = m_Page.dom(messages + QStringLiteral("[0].id"));
        const QString top = QStringLiteral("document.getElementById(%1).getBoundingClientRect().top").arg(first);
        const double before
            = m_Page.dom(QStringLiteral("(function() { scrollRoot().scrollTop = 0; return %1; })()").arg(top))
                  .toDouble();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_Page.dom(messages + QStringLiteral(".length")).toInt() > shown, ChatPageRig::LoadTimeout);
        shown = m_Page.dom(messages + QStringLiteral(".length")).toInt();
        QVERIFY2(qAbs(m_Page.dom(top).toDouble() - before) <= 1, qPrintable(m_Page.dom(top)));
    }
    QCOMPARE(shown, count);
    // Read back a few at a time: the title that carries them is short.
    QVariantList onPage;
    for (int i = 0; i < count; i += 20) {
        onPage << QJsonDocument::fromJson(
            m_Page.dom(messages + QStringLiteral(".slice(%1, %2).map(e => e.textContent)").arg(i).arg(i + 20)).toUtf8())
                      .toVariant()
                      .toList();
    }
    QCOMPARE(onPage, texts);
    // A date row for each day, a sender row for each run: none doubled where the blocks meet.
    QCOMPARE(m_Page.dom(QStringLiteral("document.querySelectorAll('#messagelist .date').length")),
        QString::number(days.size()));
    QCOMPARE(m_Page.dom(QStringLiteral("document.querySelectorAll('#messagelist .sender').length")),
        QString::number((count + 3) / 4));
    // At the top, the page asks for nothing more.
    QCOMPARE(
        m_Page.dom(QStringLiteral("(scrollRoot().scrollTop = 0, askForOlder(), olderAsked)")), QStringLiteral("false"));
}

void TestChatPageBridge::olderHistoryKeepsTheReadersPlace_data()
{
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("reader at the end") << true;
    QTest::newRow("reader further up") << false;
}

void TestChatPageBridge::olderHistoryKeepsTheReadersPlace()
{
    QFETCH(bool, atEnd);
    using Vorn::Data::Message::Data;
    // The service's history comes newest first: the content grows older messages while the reader
    // reads.
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    int from = 60;
    const int count = 120;
    Vorn::Models::ChatModel chat;
    chat.setHistorySource(
        [&](int) {
            QList<Data> messages;
            for (int i = from; i < count; ++i)
                messages.append(Data(QStringLiteral("id%1").arg(i), i % 2 ? Data::Incoming : Data::Outgoing,
                    start.addSecs(i * 60), i % 2 ? QStringLiteral("ada@example.net") : QStringLiteral("x@example.net"),
                    QStringLiteral("message %1").arg(i), Data::Sent));
            return messages;
        },
        nullptr);
    m_Page.model()->setSourceModel(&chat);
    chat.getMessagesFrom(Vorn::Models::ChatModel::All);
    QVERIFY(m_Page.waitForLoad());
    QCOMPARE(m_Page.dom(QStringLiteral("isAtEnd() && scrollState().scrollable")), QStringLiteral("true"));
    // The reader is at the end, or has scrolled up to the newest messages' first.
    const QString entries = QStringLiteral(
        "Array.from(document.querySelectorAll('#messagelist .local_content, #messagelist .remote_content'))");
    const QString top
        = entries + QStringLiteral(".find(e => e.textContent === 'message %1').getBoundingClientRect().top");
    const QString reading = atEnd
        ? QStringLiteral("scrollToEnd()")
        : entries + QStringLiteral(".find(e => e.textContent === 'message %1').scrollIntoView()").arg(from);
    const double before = m_Page.dom(QStringLiteral("(%1, %2)").arg(reading, top.arg(from))).toDouble();
    QCOMPARE(m_Page.dom(QStringLiteral("isAtEnd()")), atEnd ? QStringLiteral("true") : QStringLiteral("false"));

    const int generation = m_Page.model()->pageGeneration();
    from = 0;
    chat.getMessagesFrom(Vorn::Models::ChatModel::All);
    QVERIFY(m_Page.waitForLoad());
    QCOMPARE(m_Page.model()->pageGeneration(), generation + 1);
    QCOMPARE(m_Page.dom(QStringLiteral("pageGeneration()")), QString::number(generation + 1));
    QCOMPARE(m_Page.dom(entries + QStringLiteral(".length")), QString::number(Models::Chat::EntryBlocks::Size));
    if (atEnd)
        QCOMPARE(m_Page.dom(QStringLiteral("isAtEnd()")), QStringLiteral("true"));
    else
        QVERIFY2(qAbs(m_Page.dom(top.arg(60)).toDouble() - before) <= 1, qPrintable(m_Page.dom(top.arg(60))));
}

QTEST_MAIN(TestChatPageBridge)
#include "tst_chat_page_bridge.moc"
