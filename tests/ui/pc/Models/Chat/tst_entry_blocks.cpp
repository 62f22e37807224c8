// The chat page's history in blocks, without a web engine: the page's content holds the newest block;
// the page asks for the older ones and gets each as one entry put above the others. Put together,
// the blocks and the content are the conversation exactly as it reads when its entries arrive one
// by one: no entry lost or doubled, and the date and sender rows where they belong.
#include "Models/Chat/entry_blocks.h"
#include "Models/Chat/message_model.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/backend/chat_record.h"
#include "vorn/contacts/contacts.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/ft_model.h"
#include "vorn/requests/request_channel.h"

#include <QSignalSpy>
#include <QtTest>

using Models::Chat::EntryBlocks;
using Models::Chat::MessageModel;
using Vorn::Data::FTAdapter;
using Vorn::Data::Message::Data;

namespace {

const QString Ada = QStringLiteral("ada@example.net");
const QString Own = QStringLiteral("x@example.net");
const QString ConversationStart = QStringLiteral("<div id='historystart'></div>");

// The shape of a conversation: how many entries, every how many a transfer (0: none), how many to a
// day, how many messages to a run of one sender.
struct Shape
{
    int entries = 0;
    int transferEvery = 0;
    int perDay = 1000;
    int run = 1;
};

// A one-to-one chat's page model with its messages and transfers.
class Conversation
{
public:
    Conversation()
        : m_Transfers(Ada)
        , m_Model(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), true)
    {
        m_Model.setSourceModel(&m_Chat);
        m_Model.setFtModel(&m_Transfers);
    }

    MessageModel& model() { return m_Model; }
    Vorn::Models::ChatModel& chat() { return m_Chat; }

    // Entry i of the shape: a message "message i", or a transfer of "file i".
    void add(const Shape& shape, int i, int state = FTAdapter::Sent)
    {
        const QDateTime time
            = QDateTime(QDate(2026, 3, 2), QTime(9, 0)).addDays(i / shape.perDay).addSecs(60 * (i % shape.perDay));
        const bool ada = (i / shape.run) % 2 == 1;
        if (shape.transferEvery > 0 && i % shape.transferEvery == shape.transferEvery - 1) {
            Vorn::Backend::FileTransferRecord record;
            record.id = QStringLiteral("f%1").arg(i);
            record.session = 1;
            record.address = Ada;
            record.fileName = QStringLiteral("file %1.txt").arg(i);
            record.size = 10;
            record.incoming = ada;
            record.state = state;
            record.time = time;
            auto* ft = new FTAdapter(record, Own);
            ft->attach(&m_Requests);
            m_Records.insert(record.id, record);
            m_Transfers.addTransfer(ft);
        } else {
            m_Chat.appendMessage(Data(QStringLiteral("id%1").arg(i), ada ? Data::Incoming : Data::Outgoing, time,
                ada ? Ada : Own, QStringLiteral("message %1").arg(i), Data::Sent));
        }
    }
    void addAll(const Shape& shape)
    {
        for (int i = 0; i < shape.entries; ++i)
            add(shape, i);
    }
    // The service tells a transfer's new state.
    void setState(int i, int state)
    {
        Vorn::Backend::FileTransferRecord& record = m_Records[QStringLiteral("f%1").arg(i)];
        record.state = state;
        m_Transfers.getFt(record.id)->apply(record);
    }

    void loadPage()
    {
        m_Model.pageLoadFinished(m_Model.pageGeneration());
        QTRY_VERIFY(m_Model.isPageLoaded());
    }
    // The entries of the list in the page's content.
    QString body() const
    {
        const QString html = m_Model.htmlContent();
        const int list = html.indexOf(QLatin1String("<div id='messagelist'"));
        const int start = html.indexOf(QLatin1Char('>'), list) + 1;
        const QString end = QStringLiteral("</div></body>");
        return html.endsWith(end) ? html.mid(start, html.size() - start - end.size()) : QString();
    }
    bool saysOlderWait() const
    {
        const QString html = m_Model.htmlContent();
        return html.contains(QStringLiteral("<div id='messagelist' data-generation='%1' data-older='true'>")
                                 .arg(m_Model.pageGeneration()));
    }

private:
    Vorn::Requests::RequestChannel m_Requests;
    Vorn::Models::ChatModel m_Chat;
    Vorn::Models::FTModel m_Transfers;
    MessageModel m_Model;
    QHash<QString, Vorn::Backend::FileTransferRecord> m_Records;
};

int entryCount(const QString& html)
{
    return html.count(QLatin1String("_content' id='message-")) + html.count(QLatin1String("<div class='filetransfer'"));
}

// Asks for older entries with the page's generation until none come: the blocks, newest first. Each
// is one entry put above the others.
QStringList olderBlocks(MessageModel& model, int generation)
{
    QStringList blocks;
    QSignalSpy added(&model, SIGNAL(entryAdded(QVariant, QVariant)));
    for (int asked = 0; asked < 100; ++asked) {
        model.olderEntriesRequested(generation);
        if (added.isEmpty())
            break;
        if (added.count() != 1 || !added.first().at(1).toBool()) {
            blocks << QStringLiteral("(not one entry put above the others)");
            break;
        }
        blocks << added.takeFirst().at(0).toString();
    }
    return blocks;
}

} // namespace

class TestEntryBlocks : public QObject
{
    Q_OBJECT

private slots:
    void blocksReadAsTheConversation_data();
    void blocksReadAsTheConversation();
    void requestOfAnEarlierPageIsIgnored();
    void requestBeforeTheLoadIsAnsweredAfterIt();
    void waitingEntriesShowTheirLatestState();

private:
    TempXdgDirs m_Dirs;
};

void TestEntryBlocks::blocksReadAsTheConversation_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("transferEvery");
    QTest::addColumn<int>("perDay");
    QTest::addColumn<int>("run");
    const int size = EntryBlocks::Size;
    QTest::newRow("none") << 0 << 0 << 1000 << 1;
    QTest::newRow("less than a block") << 40 << 0 << 1000 << 3;
    QTest::newRow("one block") << size << 0 << 30 << 4;
    QTest::newRow("one entry more") << size + 1 << 0 << 1000 << 1000;
    // A new day and a new sender exactly where a block starts, and neither.
    QTest::newRow("day and sender change at a block's start") << 3 * size << 0 << size << size;
    QTest::newRow("a run across blocks") << 2 * size + 17 << 0 << size / 2 + 3 << 37;
    QTest::newRow("transfers interleaved") << 3 * size + 41 << 7 << 45 << 5;
    // The entry before a block's first is a transfer, whose sender row follows a rule of its own.
    QTest::newRow("a transfer before each block") << 3 * size << size << 60 << 2;
}

void TestEntryBlocks::blocksReadAsTheConversation()
{
    QFETCH(int, entries);
    QFETCH(int, transferEvery);
    QFETCH(int, perDay);
    QFETCH(int, run);
    const Shape shape {entries, transferEvery, perDay, run};
    Conversation conversation;
    MessageModel& model = conversation.model();
    conversation.loadPage();

    // The conversation as it reads when each entry arrives on the page at its end.
    QSignalSpy added(&model, SIGNAL(entryAdded(QVariant, QVariant)));
    conversation.addAll(shape);
    QCOMPARE(added.count(), entries);
    QStringList arrived;
    for (const QList<QVariant>& arguments : added) {
        QCOMPARE(arguments.at(1).toBool(), false);
        arrived << arguments.at(0).toString();
    }
    added.clear();

    // Drawn anew: the content holds the newest block, the others come when asked for.
    QMetaObject::invokeMethod(&model, "modelReset");
    const int generation = model.pageGeneration();
    const QString body = conversation.body();
    QCOMPARE(entryCount(body), qMin(entries, EntryBlocks::Size));
    QCOMPARE(conversation.saysOlderWait(), entries > EntryBlocks::Size);
    conversation.loadPage();
    QCOMPARE(added.count(), 0);
    const QStringList blocks = olderBlocks(model, generation);
    QCOMPARE(blocks.size(), qMax(0, (entries - 1) / EntryBlocks::Size));
    for (int i = 0; i < blocks.size(); ++i) {
        const bool oldest = i == blocks.size() - 1;
        QCOMPARE(blocks.at(i).startsWith(ConversationStart), oldest);
        QCOMPARE(blocks.at(i).count(ConversationStart), oldest ? 1 : 0);
        const int rest = entries % EntryBlocks::Size;
        QCOMPARE(entryCount(blocks.at(i)), oldest && rest ? rest : EntryBlocks::Size);
    }
    // Nothing after the last block.
    added.clear();
    model.olderEntriesRequested(generation);
    QCOMPARE(added.count(), 0);

    QStringList page;
    for (auto block = blocks.crbegin(); block != blocks.crend(); ++block)
        page << QString(*block).remove(ConversationStart);
    if (!body.isEmpty())
        page << body;
    QCOMPARE(page.join(QLatin1Char('\n')), arrived.join(QLatin1Char('\n')));
}

void TestEntryBlocks::requestOfAnEarlierPageIsIgnored()
{
    Conversation conversation;
    MessageModel& model = conversation.model();
    conversation.addAll({3 * EntryBlocks::Size, 9, 50, 4});
    QMetaObject::invokeMethod(&model, "modelReset");
    const int first = model.pageGeneration();
    const QString firstBody = conversation.body();
    conversation.loadPage();
    QSignalSpy added(&model, SIGNAL(entryAdded(QVariant, QVariant)));
    for (const int generation : {first - 1, first + 1, -1, 0})
        model.olderEntriesRequested(generation);
    QCOMPARE(added.count(), 0);
    model.olderEntriesRequested(first);
    QCOMPARE(added.count(), 1);
    const QString firstBlock = added.first().at(0).toString();

    // Another history period: a new content, which starts again with the newest block.
    model.updateMessagesFrom(Vorn::Models::ChatModel::All);
    const int second = model.pageGeneration();
    QVERIFY(second > first);
    QCOMPARE(conversation.body(), firstBody);
    QVERIFY(conversation.saysOlderWait());
    conversation.loadPage();
    model.olderEntriesRequested(first);
    QCOMPARE(added.count(), 1);
    const QStringList blocks = olderBlocks(model, second);
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.first(), firstBlock);
}

void TestEntryBlocks::requestBeforeTheLoadIsAnsweredAfterIt()
{
    Conversation conversation;
    MessageModel& model = conversation.model();
    const Shape shape {EntryBlocks::Size + 30, 0, 1000, 2};
    conversation.addAll(shape);
    QMetaObject::invokeMethod(&model, "modelReset");
    QSignalSpy added(&model, SIGNAL(entryAdded(QVariant, QVariant)));
    // The page asks before the program has learnt that it loaded; a message arrives meanwhile.
    model.olderEntriesRequested(model.pageGeneration());
    conversation.add(shape, shape.entries);
    QCOMPARE(added.count(), 0);

    conversation.loadPage();
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(0).at(1).toBool(), false);
    QVERIFY(added.at(0).at(0).toString().contains(QStringLiteral(">message %1</div>").arg(shape.entries)));
    QCOMPARE(added.at(1).at(1).toBool(), true);
    QCOMPARE(entryCount(added.at(1).at(0).toString()), 30);
    QVERIFY(added.at(1).at(0).toString().startsWith(ConversationStart));
    model.olderEntriesRequested(model.pageGeneration());
    QCOMPARE(added.count(), 2);
}

void TestEntryBlocks::waitingEntriesShowTheirLatestState()
{
    Conversation conversation;
    MessageModel& model = conversation.model();
    // Entry 9 is a transfer the user offers, entry 10 a message of the user's, in the two older blocks.
    const Shape shape {2 * EntryBlocks::Size + 10, 10, 1000, 1000};
    for (int i = 0; i < shape.entries; ++i)
        conversation.add(shape, i, i == 9 ? FTAdapter::Offered : FTAdapter::Cancelled);
    QMetaObject::invokeMethod(&model, "modelReset");
    QVERIFY(!conversation.body().contains(QLatin1String("file 9.txt")));
    conversation.loadPage();

    // Both change while they wait in the oldest block.
    conversation.setState(9, FTAdapter::Sent);
    QVERIFY(conversation.chat().updateStatus(QStringLiteral("id10"), Data::Sent | Data::TimedOut));

    const QStringList blocks = olderBlocks(model, model.pageGeneration());
    QCOMPARE(blocks.size(), 2);
    const QString oldest = blocks.last();
    const int transfer = oldest.indexOf(QLatin1String("file 9.txt"));
    QVERIFY(transfer > 0);
    QCOMPARE(oldest.count(QLatin1String("File sent")), 1);
    QVERIFY2(oldest.indexOf(QLatin1String("File sent"), transfer) > transfer, qPrintable(oldest));
    QVERIFY(blocks.first().contains(QLatin1String(">message 10</div>\nRequest timed out, message wasn't sent.")));
}

QTEST_GUILESS_MAIN(TestEntryBlocks)
#include "tst_entry_blocks.moc"
