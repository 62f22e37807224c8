// The chat's models on their own: the emoticons' two-step replacement, whose images are only ever
// our own, and the chat model's runs of one sender, its statuses and its history ranges.
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/smileys.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using Vorn::Data::Message::Data;
using Vorn::Models::ChatModel;
using Vorn::Models::Smileys;
using Vorn::Models::SmileysPtr;

namespace {

// The id doubles as the text, which lets a test recognise a message by either. The time is counted
// back from now, so a larger minutesAgo means an older message.
Data message(const QString& id, Data::Direction direction, const QString& sender, int minutesAgo = 0)
{
    return Data(id, direction, QDateTime::currentDateTime().addSecs(-60 * minutesAgo), sender, id);
}

} // namespace

class TestChatModels : public QObject
{
    Q_OBJECT

private slots:
    void smileysBecomeOurOwnImages_data();
    void smileysBecomeOurOwnImages();
    void smileysModel();
    void runsOfOneSender();
    void statusChangesReachTheModel();
    void historyRangeMergesWithTheConversation();
};

void TestChatModels::smileysBecomeOurOwnImages_data()
{
    QTest::addColumn<QString>("text");
    // "images" are the file names without path and ending, in the order of the text. "rest" is
    // what remains of the finished HTML once the image tags are cut out, so it is in escaped form.
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("rest");
    QTest::newRow("none") << QStringLiteral("plain text") << QStringList() << QStringLiteral("plain text");
    QTest::newRow("one") << QStringLiteral("hi :)") << QStringList {QStringLiteral("smile")} << QStringLiteral("hi ");
    // ">:(" contains ":(", which is an emoticon of its own. Matching the shorter one first would
    // give "sad" and leave an escaped ">" behind.
    QTest::newRow("longest first") << QStringLiteral(">:(") << QStringList {QStringLiteral("angry")} << QString();
    // The two emoticons touch, so no space is needed between them. "<3" also shows why the first
    // step needs the raw text: after escaping, its "<" would read "&lt;".
    QTest::newRow("two kinds") << QStringLiteral(":-D<3")
                               << QStringList {QStringLiteral("grin"), QStringLiteral("heart")} << QString();
    QTest::newRow("markup is left to the caller")
        << QStringLiteral("<b>x :(</b>") << QStringList {QStringLiteral("sad")}
        << QStringLiteral("&lt;b&gt;x &lt;/b&gt;");
}

void TestChatModels::smileysBecomeOurOwnImages()
{
    QFETCH(QString, text);
    QFETCH(QStringList, images);
    QFETCH(QString, rest);
    SmileysPtr smileys(new Smileys);
    // Escaping between the two steps leaves the identifiers alone.
    const QString escaped = smileys->replaceSmileysWithUid(text).toHtmlEscaped();
    // The images can only be put in after the escaping, which would otherwise turn their own tags
    // into visible text.
    const QString html = smileys->replaceUidsWithImgs(escaped, 16, 16);
    // The pattern is strict on purpose: a path below qrc:/smileys/, a name of small letters, the
    // size asked for, and no quotes or angle brackets in alt and title. A tag that differs in
    // anything is not cut out, stays in the remainder and fails the comparison there.
    static const QRegularExpression image(QStringLiteral("<img class='smiley' src='qrc:/smileys/([a-z]+)\\.svg' "
                                                         "width='16' height='16' alt='[^'<>]*' title='[^'<>]*'/>"));
    QStringList found;
    QString remainder = html;
    for (auto it = image.globalMatch(html); it.hasNext();)
        found.append(it.next().captured(1));
    remainder.remove(image);
    QCOMPARE(found, images);
    QCOMPARE(remainder, rest);
}

void TestChatModels::smileysModel()
{
    Smileys smileys;
    QAbstractItemModelTester tester(&smileys);
    QVERIFY(smileys.rowCount() >= 10);
    const QModelIndex first = smileys.index(0);
    // The display text joins the spellings of one emoticon with a space.
    QCOMPARE(first.data(Qt::DisplayRole).toString(), QStringLiteral(":) :-)"));
    QCOMPARE(first.data(Qt::DecorationRole).toMap().value(QStringLiteral("fileName")).toString(),
        QStringLiteral("qrc:/smileys/smile.svg"));
    QVERIFY(smileys.roleNames().values().contains("decoration"));
    QVERIFY(smileys.roleNames().values().contains("display"));
    // Every identifier turns back into the image of its row.
    for (int row = 0; row < smileys.rowCount(); ++row) {
        const QString uid = smileys.index(row).data(Smileys::UidRole).toString();
        QVERIFY(smileys.replaceUidsWithImgs(uid, 8, 8).contains(smileys.imageUrl(row)));
    }
}

void TestChatModels::runsOfOneSender()
{
    ChatModel model;
    // The tester checks the model at each change it signals, so it is attached before the first
    // message is added.
    QAbstractItemModelTester tester(&model);
    QSignalSpy added(&model, &ChatModel::messageAdded);
    model.appendMessage(message(QStringLiteral("1"), Data::Outgoing, QStringLiteral("me@x")));
    model.appendMessage(message(QStringLiteral("2"), Data::Outgoing, QStringLiteral("me@x")));
    model.appendMessage(message(QStringLiteral("3"), Data::Incoming, QStringLiteral("ada@x")));
    model.appendMessage(message(QStringLiteral("4"), Data::Incoming, QStringLiteral("ADA@x")));
    model.appendMessage(message(QStringLiteral("5"), Data::Incoming, QStringLiteral("bert@x")));
    // A message already there is not added twice.
    model.appendMessage(message(QStringLiteral("5"), Data::Incoming, QStringLiteral("bert@x")));
    // Six calls, five signals: the repeated id "5" adds no row.
    QCOMPARE(added.count(), 5);
    QList<bool> first;
    for (const Data& held : model.getMessages())
        first.append(held.getIsFirstMessage());
    // "2" continues the run of "1". "3" starts a new one, and "4" belongs to it because "ADA@x"
    // and "ada@x" count as the same sender. "5" starts the third run.
    QCOMPARE(first, (QList<bool> {true, false, true, false, true}));
    // The signal carries the row of the new message, counted from 0, so the fifth message gives 4.
    QCOMPARE(added.last().first().toInt(), 4);
    // Only the three incoming messages count as unread, not the two outgoing ones.
    QCOMPARE(model.unreadCount(), 3);
    QCOMPARE(model.lastMessage().text(), QStringLiteral("5"));
    QCOMPARE(model.index(2).data(ChatModel::SenderRole).toString(), QStringLiteral("ada@x"));
}

void TestChatModels::statusChangesReachTheModel()
{
    ChatModel model;
    QAbstractItemModelTester tester(&model);
    model.appendMessage(message(QStringLiteral("a"), Data::Outgoing, QStringLiteral("me@x")));
    QSignalSpy updated(&model, &ChatModel::messageUpdated);
    QVERIFY(model.updateStatus(QStringLiteral("a"), Data::Sent));
    // An id the model does not hold returns false and emits nothing, so the count below stays at
    // 1.
    QVERIFY(!model.updateStatus(QStringLiteral("b"), Data::Sent));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(model.index(0).data(ChatModel::StatusRole).toInt(), int(Data::Sent));
    // The same status again changes nothing.
    QVERIFY(model.updateStatus(QStringLiteral("a"), Data::Sent));
    // The return value says that the message was found, not that something changed: it is true
    // here although no signal was sent.
    QCOMPARE(updated.count(), 1);
}

void TestChatModels::historyRangeMergesWithTheConversation()
{
    ChatModel model;
    QAbstractItemModelTester tester(&model);
    QList<int> asked;
    bool erased = false;
    // Two callbacks connect the model to its history: the first delivers the messages for the
    // range it is passed, the second is called when the history is to be deleted.
    model.setHistorySource(
        [&asked](int age) {
            asked.append(age);
            // The history has an older message and the one of the conversation already written.
            return QList<Data> {message(QStringLiteral("old"), Data::Incoming, QStringLiteral("ada@x"), 60 * 30),
                message(QStringLiteral("now"), Data::Incoming, QStringLiteral("ada@x"), 0)};
        },
        [&erased] { erased = true; });
    // The conversation holds "now" before the history is asked, so the copy the history delivers
    // meets a message already there.
    model.appendMessage(message(QStringLiteral("now"), Data::Incoming, QStringLiteral("ada@x"), 0));
    model.getMessagesFrom(ChatModel::LastWeek);
    QCOMPARE(asked, QList<int> {ChatModel::LastWeek});
    // One message in the conversation and two from the history make two rows, not three, since
    // both sides hold the id "now".
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.getMessages().at(0).id(), QStringLiteral("old"));
    QCOMPARE(model.getMessages().at(1).id(), QStringLiteral("now"));
    // The runs are worked out again after the merge. Alone, "now" began a run; with "old" from the
    // same sender above it, it no longer does, although 60 * 30 minutes, or 30 hours, lie between
    // them.
    QVERIFY(!model.getMessages().at(1).getIsFirstMessage());
    // The conversation under way needs no history.
    model.getMessagesFrom(ChatModel::Current);
    // The count is still 1, so the callback was not called again.
    QCOMPARE(asked.size(), 1);
    // Going back to the current range drops "old" and keeps the message of the conversation.
    QCOMPARE(model.rowCount(), 1);
    model.deleteHistory();
    QVERIFY(erased);
    // Deleting the history also empties the list on display, including the message that was
    // appended directly.
    QCOMPARE(model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestChatModels)
#include "tst_chat_models.moc"
