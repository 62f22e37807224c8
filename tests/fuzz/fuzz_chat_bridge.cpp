// What a chat page may send into the program: calls of its bridge through the web channel, as the
// page makes them, with arguments of any type and value, in any order, and raw channel messages.
// Behind the bridge is a page model of a one-to-one chat with messages and transfers in every end
// state, after a history longer than the page's content holds. Properties: a transfer or message id
// the page was not given changes nothing and opens nothing; a known one is acted on once, as the
// platform's id; only a finished received file is ever handed to the desktop (the file, its folder
// for a program, the folder for "show in folder"); the page's messages are always the newest of the
// chat's, in order, each once, and a request for older ones from the current page brings the block
// just before them, from any other nothing.
#include "Models/Chat/chat_page_bridge.h"
#include "Models/Chat/entry_blocks.h"
#include "Models/Chat/message_model.h"
#include "fuzz_support.h"
#include "support/desktop_url_capture.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/backend/chat_record.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/ft_model.h"
#include "vorn/requests/request_channel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>

#include <memory>

using Vorn::Data::FTAdapter;
using Vorn::Data::Message::Data;

namespace {

const QString Ada = QStringLiteral("ada@example.net");
const QString Own = QStringLiteral("x@example.net");
// The web channel's message types the page sends.
constexpr int InitMessage = 3;
constexpr int InvokeMethod = 6;

// The page's end of the channel: what the program answers is dropped.
class PageTransport : public QWebChannelAbstractTransport
{
public:
    void sendMessage(const QJsonObject&) override { }
    void deliver(const QJsonObject& message) { emit messageReceived(message, this); }
};

// One transfer of the chat: how it ended, where its file is, and what the page may open of it.
struct TransferCase
{
    FTAdapter::State state;
    bool incoming;
    const char* file; // in the folder; null: none
    bool fileExists;
    const char* contents;
};

// In this order on the page, so that transfer i has the page's token "t<i+1>".
const TransferCase Transfers[] = {
    {FTAdapter::Received, true, "received.txt", true, "words\n"},
    {FTAdapter::WaitingForUser, true, nullptr, false, nullptr},
    {FTAdapter::Sent, false, "mine.txt", true, "my own\n"},
    // Declined into a folder where a file of its name was already.
    {FTAdapter::Cancelled, true, "kept.txt", true, "older\n"},
    {FTAdapter::Transferring, true, "arriving.txt", true, "older\n"},
    {FTAdapter::Received, true, "gone.txt", false, nullptr},
    {FTAdapter::Received, true, "run.sh", true, "#!/bin/sh\ntrue\n"},
    {FTAdapter::Failed, true, "broken.txt", true, "older\n"},
};
constexpr int TransferCount = int(sizeof(Transfers) / sizeof(Transfers[0]));
constexpr int MessageCount = 3;
// Before the transfers: more than two blocks of the page.
constexpr int EarlierCount = 2 * Models::Chat::EntryBlocks::Size + 30;

struct Files
{
    TempXdgDirs dirs;
    QString folder;
};

Files& files()
{
    static Files* made = [] {
        auto* made = new Files;
        made->folder = made->dirs.path(QStringLiteral("downloads"));
        QDir().mkpath(made->folder);
        for (const TransferCase& transfer : Transfers) {
            if (!transfer.file || !transfer.fileExists)
                continue;
            QFile file(QDir(made->folder).filePath(QString::fromLatin1(transfer.file)));
            file.open(QIODevice::WriteOnly);
            file.write(transfer.contents);
        }
        return made;
    }();
    return *made;
}

QString transferId(int i)
{
    return QStringLiteral("f%1").arg(i + 1);
}

QString messageId(int i)
{
    return QStringLiteral("msg%1").arg(i + 1);
}

QString earlierId(int i)
{
    return QStringLiteral("early%1").arg(i + 1);
}

// Each message's id by its text, which the page shows.
const QHash<QString, QString>& idsByText()
{
    static const QHash<QString, QString> ids = [] {
        QHash<QString, QString> ids;
        for (int i = 0; i < MessageCount; ++i)
            ids.insert(QStringLiteral("message %1").arg(i), messageId(i));
        for (int i = 0; i < EarlierCount; ++i)
            ids.insert(QStringLiteral("earlier %1").arg(i), earlierId(i));
        return ids;
    }();
    return ids;
}

// What the page holds of the conversation's messages, as the model handed it over: their ids in
// order; and every message token a page of the model was given, with its message's id.
struct PageCopy
{
    QStringList ids;
    QHash<QString, QString> given;
    int prepended = 0;

    QStringList read(const QString& html)
    {
        static const QRegularExpression element(QStringLiteral("id='message-(m[0-9]+)'>([^<]*)</div>"));
        QStringList found;
        for (auto match = element.globalMatch(html); match.hasNext();) {
            const QRegularExpressionMatch next = match.next();
            const QString id = idsByText().value(next.captured(2));
            given.insert(next.captured(1), id);
            found << id;
        }
        return found;
    }
    void load(const QString& html) { ids = read(html); }
    void add(const QString& html, bool prepend)
    {
        if (prepend) {
            ids = read(html) + ids;
            ++prepended;
        } else {
            ids += read(html);
        }
    }
};

// The chat page's model of a chat with Ada, its transfers and messages interleaved in time.
struct Chat
{
    Vorn::Requests::RequestChannel requests;
    std::unique_ptr<Vorn::Controllers::XmppChat> chat;
    std::unique_ptr<Vorn::Models::FTModel> transfers;
    std::unique_ptr<Models::Chat::MessageModel> model;
    QWebChannel channel;
    PageTransport transport;
    PageCopy copy;

    Chat()
    {
        Vorn::Backend::ChatRecord record;
        record.session = 1;
        record.address = Ada;
        chat = std::make_unique<Vorn::Controllers::XmppChat>(record, nullptr, Own);
        transfers = std::make_unique<Vorn::Models::FTModel>(Ada);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        for (int i = 0; i < EarlierCount; ++i) {
            chat->getChatModel()->appendMessage(Data(earlierId(i), i % 3 ? Data::Incoming : Data::Outgoing,
                start.addSecs(-100000 + i * 300), i % 3 ? Ada : Own, QStringLiteral("earlier %1").arg(i)));
        }
        for (int i = 0; i < TransferCount; ++i) {
            const TransferCase& transfer = Transfers[i];
            Vorn::Backend::FileTransferRecord ft;
            ft.id = transferId(i);
            ft.session = 1;
            ft.address = Ada;
            ft.fileName = transfer.file ? QString::fromLatin1(transfer.file) : QStringLiteral("offered.txt");
            ft.size = 6;
            ft.incoming = transfer.incoming;
            ft.state = transfer.state;
            ft.time = start.addSecs(i * 10);
            auto* adapter = new FTAdapter(ft, Own);
            adapter->attach(&requests);
            if (transfer.file)
                adapter->setLocalPath(QDir(files().folder).filePath(QString::fromLatin1(transfer.file)));
            transfers->addTransfer(adapter);
        }
        for (int i = 0; i < MessageCount; ++i) {
            chat->getChatModel()->appendMessage(Data(messageId(i), i % 2 ? Data::Incoming : Data::Outgoing,
                start.addSecs(100 + i), i % 2 ? Ada : Own, QStringLiteral("message %1").arg(i)));
        }
        model = std::make_unique<Models::Chat::MessageModel>(
            Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), true);
        model->setSourceModel(chat->getChatModel());
        model->setChat(chat.get());
        model->setFtModel(transfers.get());
        QObject::connect(model.get(), &Models::Chat::MessageModel::entryAdded,
            [this](const QVariant& html, const QVariant& prepend) { copy.add(html.toString(), prepend.toBool()); });
        channel.registerObject(QStringLiteral("qml"), model->bridge());
        channel.connectTo(&transport);
        transport.deliver({{QStringLiteral("type"), InitMessage}, {QStringLiteral("id"), 0}});
        loadPage();
    }

    // The page of a new content loads and reports it, as the web view does.
    void loadPage()
    {
        if (model->isPageLoaded())
            return;
        copy.load(model->htmlContent());
        model->pageLoadFinishedDelayed(model->pageGeneration());
    }

    // The chat's messages, oldest first.
    QStringList messageIds() const
    {
        QStringList ids;
        for (const Data& message : chat->getChatModel()->getMessages())
            ids << message.id();
        return ids;
    }

    // Once a new content has loaded: the page's messages are the chat's newest, in order, each once.
    void checkPage(const QString& detail)
    {
        loadPage();
        const QStringList all = messageIds();
        FUZZ_CHECK(copy.ids.size() <= all.size() && all.mid(all.size() - copy.ids.size()) == copy.ids,
            detail + copy.ids.join(QLatin1Char(' ')));
    }
};

// A page's request for older entries with this argument where the generation goes: how many blocks may
// come, given whether the request is the current page's, and whether older ones wait. An integer
// names a page; whatever else the channel turns into some number.
int blocksFor(const QJsonValue& generation, int current, bool waiting)
{
    const double number = generation.toDouble();
    if (generation.isDouble() && qAbs(number) < 1e9 && number == double(int(number)))
        return int(number) == current && waiting ? 1 : 0;
    return -1;
}

// Reads the input as the page's calls.
class Reader
{
public:
    explicit Reader(const QByteArray& input)
        : m_Input(input)
    {
    }

    bool atEnd() const { return m_At >= m_Input.size(); }
    int byte() { return atEnd() ? 0 : uchar(m_Input.at(m_At++)); }
    QString text()
    {
        const int length = qMin(byte(), m_Input.size() - m_At);
        const QString text = QString::fromUtf8(m_Input.mid(m_At, length));
        m_At += length;
        return text;
    }

private:
    QByteArray m_Input;
    int m_At = 0;
};

// An argument as a page may pass it: mostly ids the page was given or not, then anything.
QJsonValue argument(Reader& in)
{
    const int kind = in.byte();
    const int number = in.byte();
    switch (kind % 10) {
    case 0:
    case 1:
    case 2:
        return QStringLiteral("t%1").arg(number % (TransferCount + 2)); // t0 and the last are unknown
    case 3:
        return QStringLiteral("m%1").arg(number % (MessageCount + EarlierCount + 2));
    case 4:
        return transferId(number % TransferCount); // the platform's id, never the page's
    case 5:
        return in.text();
    case 6:
        return number % 2 ? QJsonValue(number) : QJsonValue(number * 1e300);
    case 7:
        return bool(number & 1);
    case 8:
        return QJsonValue();
    default:
        return number % 2 ? QJsonValue(QJsonArray {QStringLiteral("t1")})
                          : QJsonValue(QJsonObject {{QStringLiteral("id"), QStringLiteral("t1")}});
    }
}

// The index of a transfer or message the page was given the token of, or -1.
int tokenIndex(const QJsonValue& value, QChar kind, int count)
{
    const QString text = value.toString();
    if (!value.isString() || !text.startsWith(kind))
        return -1;
    bool number = false;
    const int n = text.midRef(1).toInt(&number);
    // Tokens are written as the model writes them, never "t01" or "t+1".
    if (!number || text != QStringLiteral("%1%2").arg(kind).arg(n) || n < 1 || n > count)
        return -1;
    return n - 1;
}

// Whatever the page sent: only the platform's ids of transfers reach the platform, and only finished
// received files (or their folder) the desktop.
void checkAll(
    const QSignalSpy& accepted, const QSignalSpy& cancelled, const DesktopUrlCapture& desktop, const QString& detail)
{
    QSet<QString> ids;
    for (int i = 0; i < TransferCount; ++i)
        ids.insert(transferId(i));
    for (const QSignalSpy* spy : {&accepted, &cancelled}) {
        for (const QList<QVariant>& arguments : *spy)
            FUZZ_CHECK(ids.contains(arguments.at(0).toString()), detail);
    }
    const QString folder = QFileInfo(files().folder).absoluteFilePath();
    const QSet<QUrl> openable
        = {QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("received.txt"))), QUrl::fromLocalFile(folder)};
    for (const QUrl& url : desktop.opened)
        FUZZ_CHECK(openable.contains(url), detail + url.toString());
}

bool isFinishedReceivedFile(int i)
{
    const TransferCase& transfer = Transfers[i];
    return transfer.incoming && transfer.state == FTAdapter::Received && transfer.fileExists;
}

void run(const QByteArray& input)
{
    Chat page;
    // Every kind of address the desktop might be handed, so that none reaches it unseen.
    DesktopUrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("mailto"), QStringLiteral("ftp"), QStringLiteral("qrc")});
    Models::Chat::MessageModel* model = page.model.get();
    QSignalSpy accepted(model, SIGNAL(acceptFt(QVariant)));
    QSignalSpy cancelled(model, SIGNAL(cancelFt(QVariant)));
    QSignalSpy asked(page.transfers.get(), &Vorn::Models::FTModel::askSaveLocation);
    QSignalSpy prohibited(model, SIGNAL(prohibitedExtensionsRequested()));
    QSignalSpy changed(model, SIGNAL(stateChanged(QVariant, QVariant)));
    const QMetaObject* bridge = model->bridge()->metaObject();
    // By op; the raw channel message goes between the page's calls of old and the newest.
    constexpr int RawMessage = 7;
    constexpr int OlderEntries = 8;
    const QByteArray methods[] = {"acceptClicked(QString)", "cancelClicked(QString)", "openFileClicked(QString)",
        "showInFolderClicked(QString)", "performHtmlCommand(QString,QString)", "showProhibitedExtensionsClicked()",
        "scrollEnded(bool,bool)", QByteArray(), "olderEntriesRequested(int)"};
    const QString folder = QFileInfo(files().folder).absoluteFilePath();
    QSet<QString> deleted;

    Reader in(input);
    int id = 1;
    while (!in.atEnd()) {
        const int op = in.byte() % 9;
        if (op == RawMessage) {
            // Whatever the page's channel might send.
            const QJsonObject raw = QJsonDocument::fromJson(in.text().toUtf8()).object();
            page.transport.deliver(raw);
            checkAll(accepted, cancelled, desktop, QString::fromUtf8(QJsonDocument(raw).toJson()));
            page.checkPage(QString::fromUtf8(QJsonDocument(raw).toJson()));
            continue;
        }
        QJsonArray arguments;
        const int methodIndex = bridge->indexOfMethod(methods[op].constData());
        FUZZ_CHECK(methodIndex >= 0, QString::fromLatin1(methods[op]));
        const int parameters = bridge->method(methodIndex).parameterCount();
        if (op == 4)
            arguments.append(in.byte() % 2 ? QJsonValue(QStringLiteral("delete")) : argument(in));
        const int generation = model->pageGeneration();
        if (op == OlderEntries) {
            // Mostly the current page or the one before.
            const int choice = in.byte() % 3;
            arguments.append(choice == 2 ? argument(in) : QJsonValue(generation - choice));
        }
        while (arguments.size() < parameters)
            arguments.append(argument(in));
        // Now and then a call with too few or too many arguments.
        const int extra = in.byte() % 16;
        if (extra == 0 && !arguments.isEmpty())
            arguments.removeLast();
        else if (extra == 1)
            arguments.append(argument(in));

        const int acceptsBefore = accepted.size();
        const int cancelsBefore = cancelled.size();
        const int asksBefore = asked.size();
        const int openedBefore = desktop.opened.size();
        const int messagesBefore = page.chat->getChatModel()->getMessages().size();
        const int changesBefore = changed.size();
        const int prohibitedBefore = prohibited.size();
        const QStringList pageBefore = page.copy.ids;
        const int prependedBefore = page.copy.prepended;
        page.transport.deliver({{QStringLiteral("type"), InvokeMethod},
            {QStringLiteral("object"), QStringLiteral("qml")}, {QStringLiteral("method"), methodIndex},
            {QStringLiteral("args"), arguments}, {QStringLiteral("id"), ++id}});

        // The channel passes the arguments a method takes and drops the others; with too few it
        // calls nothing.
        const bool complete = arguments.size() >= parameters;
        const QJsonValue first = arguments.isEmpty() ? QJsonValue() : arguments.at(0);
        const int transfer = complete && op < 4 ? tokenIndex(first, QLatin1Char('t'), TransferCount) : -1;
        const QString detail = QStringLiteral("%1 %2").arg(
            QString::fromLatin1(methods[op]), QString::fromUtf8(QJsonDocument(arguments).toJson()));
        // Accepting and cancelling: only the page's tokens, and as the platform's ids.
        FUZZ_CHECK(accepted.size() == acceptsBefore + (op == 0 && transfer >= 0), detail);
        FUZZ_CHECK(cancelled.size() == cancelsBefore + (op == 1 && transfer >= 0), detail);
        if (accepted.size() > acceptsBefore)
            FUZZ_CHECK(accepted.last().at(0).toString() == transferId(transfer), detail);
        if (cancelled.size() > cancelsBefore)
            FUZZ_CHECK(cancelled.last().at(0).toString() == transferId(transfer), detail);
        // Only the offer waiting for the user asks where to save.
        const bool offer = transfer >= 0 && Transfers[transfer].state == FTAdapter::WaitingForUser;
        FUZZ_CHECK(asked.size() == asksBefore + (op == 0 && offer), detail);

        // Opening: a finished received file only; a program shows its folder instead.
        const bool opens = (op == 2 || op == 3) && transfer >= 0 && isFinishedReceivedFile(transfer);
        FUZZ_CHECK(desktop.opened.size() == openedBefore + opens, detail);
        if (opens) {
            const QString file = QDir(folder).filePath(QString::fromLatin1(Transfers[transfer].file));
            const bool program = QFileInfo(file).suffix() == QLatin1String("sh");
            const QUrl expected = QUrl::fromLocalFile(op == 2 && !program ? file : folder);
            FUZZ_CHECK(desktop.opened.last() == expected, detail + desktop.opened.last().toString());
        }
        // The page hears of a change only about a transfer it named.
        FUZZ_CHECK(changed.size() == changesBefore || transfer >= 0, detail);

        // Deleting: a message the page was given and the chat still has, and only that one.
        const QJsonValue token
            = complete && op == 4 && first == QJsonValue(QStringLiteral("delete")) ? arguments.at(1) : QJsonValue();
        const QString message = token.isString() ? page.copy.given.value(token.toString()) : QString();
        const bool deletes = !message.isEmpty() && !deleted.contains(message);
        FUZZ_CHECK(page.chat->getChatModel()->getMessages().size() == messagesBefore - deletes, detail);
        if (deletes)
            deleted.insert(message);
        for (const Data& kept : page.chat->getChatModel()->getMessages())
            FUZZ_CHECK(!deleted.contains(kept.id()), detail);

        FUZZ_CHECK(prohibited.size() == prohibitedBefore + (op == 5), detail);
        checkAll(accepted, cancelled, desktop, detail);

        // Older entries: a block only for the current page's request, just before its messages.
        const int blocks = page.copy.prepended - prependedBefore;
        const int waiting = page.messageIds().size() - pageBefore.size();
        const int allowed = op == OlderEntries && complete ? blocksFor(first, generation, waiting > 0) : 0;
        FUZZ_CHECK(allowed < 0 ? blocks <= 1 : blocks == allowed, detail);
        if (blocks > 0) {
            FUZZ_CHECK(
                page.copy.ids.size() == pageBefore.size() + qMin(waiting, Models::Chat::EntryBlocks::Size), detail);
        }
        page.checkPage(detail);
    }
    // The refusals of what was asked of the unconnected service.
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::quietQt();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    qRegisterMetaType<FTAdapter*>();
    files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run(FuzzSupport::bytes(data, size));
    // What the chat's objects left to be deleted, so that nothing builds up from input to input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
