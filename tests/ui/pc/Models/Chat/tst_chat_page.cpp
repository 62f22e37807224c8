// The chat page in the program's web view: the model's content loads with the page's own scripts,
// fragments and updates reach the DOM as data, older entries come as the reader scrolls up, and
// nothing on the page reaches the network.
#include "Models/Chat/entry_blocks.h"
#include "Models/Chat/message_model.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/utils/style.h"
#include "support/leak_check.h"
#include "support/loopback_http_server.h"
#include "support/qml_scene.h"
#include "support/temp_xdg_dirs.h"
#include "support/theme_resources.h"
#include "vorn/contacts/contacts.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Models::Chat::MessageModel;

namespace {

// Generous: the first page starts the web engine's processes.
constexpr int LoadTimeout = 30000;

const QByteArray Scene = R"(
import QtQuick 2.15
import windows.CommunicationsWindow.ChatPage 1.0

Item {
    width: 400
    height: 300
    ChatPage {
        objectName: "chat"
        anchors.fill: parent
        messageModel: chatModel
    }
}
)";

} // namespace

class TestChatPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pageLoadsWithItsScripts();
    void fragmentsReachTheList();
    void reloadKeepsWhatArrivesMeanwhile_data();
    void reloadKeepsWhatArrivesMeanwhile();
    void hostileTextStaysText();
    void namesAndTransferUpdates();
    void noNetworkLoads();
    void pageCallsTheProgramThroughTheBridge();
    void scrollingUpLoadsOlderMessagesInOrder();
    void olderHistoryKeepsTheReadersPlace_data();
    void olderHistoryKeepsTheReadersPlace();

private:
    QDeclarativeWebView2* web() const;
    // The value of a page expression, as JSON text, read back through the document's title.
    QString dom(const QString& expression);
    bool waitForLoad();

    ThemeResources* m_Theme = nullptr;
    // Fills the page's style sheet.
    QML::Style m_Style;
    TempXdgDirs* m_Dirs = nullptr;
    LoopbackHttpServer* m_Server = nullptr;
    std::unique_ptr<MessageModel> m_Model;
    QmlScene* m_Scene = nullptr;
    int m_Query = 0;
};

void TestChatPage::initTestCase()
{
    m_Theme = new ThemeResources;
    QVERIFY(m_Theme->registered);
    m_Dirs = new TempXdgDirs;
    m_Server = new LoopbackHttpServer(this);
    QVERIFY(m_Server->isListening());
    m_Server->route("/tracker.png", 200, "x");
}

void TestChatPage::init()
{
    m_Model = std::make_unique<MessageModel>(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), true);
    m_Scene = new QmlScene;
    m_Scene->setContextProperty(QStringLiteral("chatModel"), m_Model.get());
    QVERIFY2(m_Scene->loadText(Scene), qPrintable(m_Scene->errors()));
    QObject* chat = m_Scene->item(QStringLiteral("chat"));
    QVERIFY(chat);
    // As the window wires the pane.
    QVERIFY(
        connect(m_Model.get(), SIGNAL(messageAdded(QVariant, QVariant)), chat, SLOT(addMessage(QVariant, QVariant))));
    QVERIFY(connect(m_Model.get(), SIGNAL(contactNameChanged(QVariant, QVariant)), chat,
        SLOT(contactNameChanged(QVariant, QVariant))));
    QVERIFY(connect(
        m_Model.get(), SIGNAL(stateChanged(QVariant, QVariant)), chat, SLOT(ftStateChanged(QVariant, QVariant))));
    QVERIFY(connect(m_Model.get(), SIGNAL(progressChanged(QVariant, QVariant, QVariant)), chat,
        SLOT(ftProgressChanged(QVariant, QVariant, QVariant))));
    QVERIFY(waitForLoad());
}

void TestChatPage::cleanup()
{
    delete m_Scene;
    m_Scene = nullptr;
    m_Model.reset();
}

void TestChatPage::cleanupTestCase()
{
    delete m_Dirs;
    delete m_Theme;
    ZARN_VERIFY_NO_LEAKS();
}

QDeclarativeWebView2* TestChatPage::web() const
{
    return qobject_cast<QDeclarativeWebView2*>(m_Scene->item(QStringLiteral("chatPage")));
}

bool TestChatPage::waitForLoad()
{
    return QTest::qWaitFor([this] { return m_Model->isPageLoaded(); }, LoadTimeout);
}

QString TestChatPage::dom(const QString& expression)
{
    const QString marker = QStringLiteral("q%1:").arg(++m_Query);
    web()->evaluateJavaScript(QStringLiteral("document.title = '%1' + JSON.stringify(%2);").arg(marker, expression));
    const bool answered = QTest::qWaitFor([this, &marker] { return web()->title().startsWith(marker); }, LoadTimeout);
    return answered ? web()->title().mid(marker.size()) : QStringLiteral("<no answer>");
}

void TestChatPage::pageLoadsWithItsScripts()
{
    QCOMPARE(dom(QStringLiteral("typeof addMessage + ',' + typeof progressBarOffset")),
        QStringLiteral("\"function,function\""));
    QCOMPARE(dom(QStringLiteral("pageGeneration()")), QString::number(m_Model->pageGeneration()));
    // The filled style sheet is in force.
    QCOMPARE(dom(QStringLiteral("getComputedStyle(document.body).marginTop")), QStringLiteral("\"0px\""));
}

void TestChatPage::fragmentsReachTheList()
{
    QMetaObject::invokeMethod(m_Model.get(), "participantAdded", Q_ARG(QStringList, {"Anna"}), Q_ARG(bool, true));
    QMetaObject::invokeMethod(m_Model.get(), "onRoomClosed");
    m_Model->onShowAddUsersInfo();
    QCOMPARE(dom(QStringLiteral("Array.from(document.querySelectorAll('#messagelist .system_msg')).map(e => "
                                "e.textContent)")),
        QStringLiteral("[\"Drag and drop contacts from the contact list to add them as participants to this chat.\","
                       "\"In chat: Anna\",\"Your share has been closed.\"]"));
}

void TestChatPage::reloadKeepsWhatArrivesMeanwhile_data()
{
    QTest::addColumn<bool>("newStyle");
    QTest::addColumn<int>("contents");
    QTest::addColumn<bool>("sameDocument");

    // Another content with the same head goes into the loaded page's list, also one that comes
    // while the page takes in the one before; another style sheet is a new document.
    QTest::newRow("new content") << false << 1 << true;
    QTest::newRow("two new contents at once") << false << 2 << true;
    QTest::newRow("new style sheet") << true << 1 << false;
}

void TestChatPage::reloadKeepsWhatArrivesMeanwhile()
{
    QFETCH(bool, newStyle);
    QFETCH(int, contents);
    QFETCH(bool, sameDocument);

    m_Model->onShowAddUsersInfo();
    QCOMPARE(dom(QStringLiteral("(window.kept = 1, document.querySelectorAll('#messagelist .system_msg').length)")),
        QStringLiteral("1"));
    const int before = m_Model->pageGeneration();
    if (newStyle)
        m_Style.invertAll();
    else
        QMetaObject::invokeMethod(m_Model.get(), "modelReset");
    // The second comes before the page has said that it holds the first.
    if (contents == 2)
        QMetaObject::invokeMethod(m_Model.get(), "modelReset");
    // Arrives while the new content loads.
    QMetaObject::invokeMethod(m_Model.get(), "participantAdded", Q_ARG(QStringList, {"Bo"}), Q_ARG(bool, true));
    QMetaObject::invokeMethod(m_Model.get(), "onRoomClosed");
    QVERIFY(!m_Model->isPageLoaded());
    QVERIFY(waitForLoad());
    QCOMPARE(m_Model->pageGeneration(), before + contents);
    QCOMPARE(dom(QStringLiteral("pageGeneration()")), QString::number(before + contents));
    QCOMPARE(dom(QStringLiteral("Array.from(document.querySelectorAll('#messagelist .system_msg')).map(e => "
                                "e.textContent)")),
        QStringLiteral("[\"In chat: Bo\",\"Your share has been closed.\"]"));
    QCOMPARE(dom(QStringLiteral("typeof window.kept")),
        sameDocument ? QStringLiteral("\"number\"") : QStringLiteral("\"undefined\""));
    // The style sheet in force is the content's.
    QCOMPARE(dom(QStringLiteral("getComputedStyle(document.body).backgroundColor")),
        newStyle ? QStringLiteral("\"rgb(0, 0, 0)\"") : QStringLiteral("\"rgb(255, 255, 255)\""));
    if (newStyle)
        m_Style.setDefaults();
}

void TestChatPage::hostileTextStaysText()
{
    const QString hostile = QStringLiteral("<img src=x onerror=\"document.title='pwned'\"><script>x()</script>");
    QMetaObject::invokeMethod(m_Model.get(), "participantAdded", Q_ARG(QStringList, {hostile}), Q_ARG(bool, true));
    QCOMPARE(dom(QStringLiteral("document.querySelectorAll('#messagelist img, #messagelist script').length")),
        QStringLiteral("0"));
    QCOMPARE(dom(QStringLiteral("document.querySelector('#messagelist .system_msg').textContent")),
        QString::fromUtf8(QJsonDocument::fromVariant(QVariantList {QStringLiteral("In chat: ") + hostile})
                              .toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1));
}

void TestChatPage::namesAndTransferUpdates()
{
    // A sender label and a transfer entry as the model draws them; the updates come as data.
    emit m_Model->messageAdded(QStringLiteral("<span class='sender annaexamplecom'>anna@example.com</span>"
                                              "<div class='filetransfer' id='filetransfer-t1'><img class='progressbar' "
                                              "id='progressbar-t1' /><span id='ft_loaded-t1'>0</span></div>"));
    QMetaObject::invokeMethod(
        m_Model.get(), "participantNameChanged", Q_ARG(QString, "anna@example.com"), Q_ARG(QString, "<b>Anna</b>"));
    QCOMPARE(dom(QStringLiteral("document.querySelector('.sender').innerHTML")),
        QStringLiteral("\"&lt;b&gt;Anna&lt;/b&gt;\""));
    emit m_Model->progressChanged(QStringLiteral("t1"), 50, QStringLiteral("<i>1 KB</i>"));
    QCOMPARE(dom(QStringLiteral("document.getElementById('progressbar-t1').style.backgroundPosition + '|' + "
                                "document.getElementById('ft_loaded-t1').innerHTML")),
        QStringLiteral("\"-25px 0px|&lt;i&gt;1 KB&lt;/i&gt;\""));
    emit m_Model->stateChanged(QStringLiteral("t1"), QStringLiteral("<div class='filedetails'>File sent</div>"));
    QCOMPARE(
        dom(QStringLiteral("document.getElementById('filetransfer-t1').textContent")), QStringLiteral("\"File sent\""));
}

void TestChatPage::noNetworkLoads()
{
    // Even markup the model would never make cannot fetch anything.
    const QString url = m_Server->url(QStringLiteral("/tracker.png"));
    emit m_Model->messageAdded(QStringLiteral("<img id='remote' src='%1'><link rel='stylesheet' href='%1'>").arg(url));
    QCOMPARE(dom(QStringLiteral("document.querySelectorAll('#remote').length")), QStringLiteral("1"));
    // The image is done with once its load has failed: by then a fetch would have reached the server.
    QTRY_COMPARE(dom(QStringLiteral("document.getElementById('remote').complete")), QStringLiteral("true"));
    QCOMPARE(m_Server->hits("/tracker.png"), 0);
}

void TestChatPage::pageCallsTheProgramThroughTheBridge()
{
    QObject* chat = m_Scene->item(QStringLiteral("chat"));
    QSignalSpy requested(m_Model.get(), SIGNAL(prohibitedExtensionsRequested()));
    QSignalSpy shown(chat, SIGNAL(prohibitedExtensionsClicked()));
    m_Model->onFtRejectedByExtension();
    // The channel comes up a little after the load.
    QCOMPARE(dom(QStringLiteral("typeof window.qml")), QStringLiteral("\"object\""));
    dom(QStringLiteral("document.querySelector('#messagelist .ft_button').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, LoadTimeout);
    QCOMPARE(shown.count(), 1);
}

void TestChatPage::scrollingUpLoadsOlderMessagesInOrder()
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
    m_Model->setSourceModel(&chat);
    chat.getMessagesFrom(Vorn::Models::ChatModel::Current);
    QVERIFY(waitForLoad());
    const QString messages = QStringLiteral(
        "Array.from(document.querySelectorAll('#messagelist .local_content, #messagelist .remote_content'))");
    QCOMPARE(dom(messages + QStringLiteral(".length")), QString::number(Models::Chat::EntryBlocks::Size));
    // The page asks through its bridge, which comes up a little after the load.
    QCOMPARE(dom(QStringLiteral("typeof window.qml")), QStringLiteral("\"object\""));

    // The reader scrolls to the top until the conversation's start is there.
    int shown = Models::Chat::EntryBlocks::Size;
    while (dom(QStringLiteral("document.getElementById('historystart') === null")) == QLatin1String("true")) {
        QVERIFY(shown < count);
        // What the reader sees at the top stays where it is when the block above comes.
        const QString first = dom(messages + QStringLiteral("[0].id"));
        const QString top = QStringLiteral("document.getElementById(%1).getBoundingClientRect().top").arg(first);
        const double before
            = dom(QStringLiteral("(function() { scrollRoot().scrollTop = 0; return %1; })()").arg(top)).toDouble();
        QTRY_VERIFY_WITH_TIMEOUT(dom(messages + QStringLiteral(".length")).toInt() > shown, LoadTimeout);
        shown = dom(messages + QStringLiteral(".length")).toInt();
        QVERIFY2(qAbs(dom(top).toDouble() - before) <= 1, qPrintable(dom(top)));
    }
    QCOMPARE(shown, count);
    // Read back a few at a time: the title that carries them is short.
    QVariantList onPage;
    for (int i = 0; i < count; i += 20) {
        onPage << QJsonDocument::fromJson(
            dom(messages + QStringLiteral(".slice(%1, %2).map(e => e.textContent)").arg(i).arg(i + 20)).toUtf8())
                      .toVariant()
                      .toList();
    }
    QCOMPARE(onPage, texts);
    // A date row for each day, a sender row for each run: none doubled where the blocks meet.
    QCOMPARE(
        dom(QStringLiteral("document.querySelectorAll('#messagelist .date').length")), QString::number(days.size()));
    QCOMPARE(dom(QStringLiteral("document.querySelectorAll('#messagelist .sender').length")),
        QString::number((count + 3) / 4));
    // At the top, the page asks for nothing more.
    QCOMPARE(dom(QStringLiteral("(scrollRoot().scrollTop = 0, askForOlder(), olderAsked)")), QStringLiteral("false"));
}

void TestChatPage::olderHistoryKeepsTheReadersPlace_data()
{
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("reader at the end") << true;
    QTest::newRow("reader further up") << false;
}

void TestChatPage::olderHistoryKeepsTheReadersPlace()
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
    m_Model->setSourceModel(&chat);
    chat.getMessagesFrom(Vorn::Models::ChatModel::All);
    QVERIFY(waitForLoad());
    QCOMPARE(dom(QStringLiteral("isAtEnd() && scrollState().scrollable")), QStringLiteral("true"));
    // The reader is at the end, or has scrolled up to the newest messages' first.
    const QString entries = QStringLiteral(
        "Array.from(document.querySelectorAll('#messagelist .local_content, #messagelist .remote_content'))");
    const QString top
        = entries + QStringLiteral(".find(e => e.textContent === 'message %1').getBoundingClientRect().top");
    const QString reading = atEnd
        ? QStringLiteral("scrollToEnd()")
        : entries + QStringLiteral(".find(e => e.textContent === 'message %1').scrollIntoView()").arg(from);
    const double before = dom(QStringLiteral("(%1, %2)").arg(reading, top.arg(from))).toDouble();
    QCOMPARE(dom(QStringLiteral("isAtEnd()")), atEnd ? QStringLiteral("true") : QStringLiteral("false"));

    const int generation = m_Model->pageGeneration();
    from = 0;
    chat.getMessagesFrom(Vorn::Models::ChatModel::All);
    QVERIFY(waitForLoad());
    QCOMPARE(m_Model->pageGeneration(), generation + 1);
    QCOMPARE(dom(QStringLiteral("pageGeneration()")), QString::number(generation + 1));
    QCOMPARE(dom(entries + QStringLiteral(".length")), QString::number(Models::Chat::EntryBlocks::Size));
    if (atEnd)
        QCOMPARE(dom(QStringLiteral("isAtEnd()")), QStringLiteral("true"));
    else
        QVERIFY2(qAbs(dom(top.arg(60)).toDouble() - before) <= 1, qPrintable(dom(top.arg(60))));
}

QTEST_MAIN(TestChatPage)
#include "tst_chat_page.moc"
