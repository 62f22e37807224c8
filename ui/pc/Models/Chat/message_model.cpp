/*
 * Connects the chat's sources to its page: signals from the transfers, the style and the page come
 * in, and signals with HTML fragments go out. New content goes through setContent(), which either
 * replaces the list of a loaded page or has a new document loaded. Later entries go through
 * addHtml() to the feed, which calls send() when the page may have them. A reported load must
 * belong to the current generation before the feed and the document are marked as loaded. Transfer
 * events and clicks are handed on to TransferEntries, whose own signals come back through the
 * connections made in the constructor.
 */
#include "Models/Chat/message_model.h"

#include "Models/Chat/chat_page_bridge.h"
#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/transfer_entries.h"
#include "Utils/text/string_helper.h"
#include "libqml/utils/style.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/models/ft_model.h"
#include "vorn/models/smileys.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QFileInfo>

namespace Models {
namespace Chat {

// The member order in the class matters: m_Messages and m_Transfers are given references to m_Rows
// and m_Feed, which therefore have to be declared before them.
MessageModel::MessageModel(
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, bool linksEnabled, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_Bridge(new ChatPageBridge(this))
    , m_Feed([this](const PageFeed::Update& update, bool prepend) { send(update, prepend); })
    , m_Messages(m_Rows, linksEnabled)
    , m_Notices(contacts)
    , m_Transfers(new TransferEntries(m_Feed, m_Rows, this))
    , m_MaxMessageLength(Vorn::readSetting(Vorn::SettingsCatalogue::ChatMaxMessageLength))
{
    connect(m_Transfers, &TransferEntries::following, this, &MessageModel::followTransfer);
    // A transfer's entry always goes after the last one; incoming decides whether incomingMessage
    // is emitted too.
    connect(m_Transfers, &TransferEntries::entryAdded, this,
        [this](const QString& html, bool incoming) { addHtml(html, incoming, false); });
    connect(m_Transfers, &TransferEntries::progressChanged, this, &MessageModel::progressChanged);
    connect(m_Transfers, &TransferEntries::acceptFt, this, &MessageModel::acceptFt);
    connect(m_Transfers, &TransferEntries::cancelFt, this, &MessageModel::cancelFt);
    connect(m_Transfers, &TransferEntries::refusedByType, this, [this](const QString& senderId) {
        addNotice(ChatNotices::fileTypeRefusedFrom(m_Rows.displayNameOf(senderId)));
    });
    // Without a style instance the style sheet is not filled and no style change is heard.
    if (QML::Style* style = QML::Style::instance()) {
        connect(style, &QML::Style::colorsChanged, this, &MessageModel::cssChanged);
        connect(style, &QML::Style::fontFamilyChanged, this, &MessageModel::cssChanged);
        m_Document.fillStyleSheet();
    }
    // This gives the page an empty document from the start. It follows the filling of the style
    // sheet, because setContent() takes the document's head as it is then.
    setContent(QString());
}

MessageModel::~MessageModel() = default;

QObject* MessageModel::bridge() const
{
    m_Bridge->nameForPage();
    return m_Bridge;
}

QString MessageModel::defaultSaveName(const QString& senderFileName)
{
    // A sender's name may carry a path of either kind; only its last part is a file name, and
    // that only as a file of its own may be named (never hidden, never a launcher).
    QString name = senderFileName;
    // QFileInfo does not take a backslash for a separator on every platform. Turned round first,
    // "..\docs\a.txt" becomes "../docs/a.txt" and gives "a.txt".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = QFileInfo(name).fileName();
    // A path that ends in a separator, such as "docs/", leaves an empty name; this and the two
    // directory names give an empty result, meaning no default name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return Vorn::Data::FTAdapter::safeFileName(name);
}

void MessageModel::setOwnDisplayName(const QString& name)
{
    ZU_LOG_DEBUG << "Own: " << name;
    // Rows already on the page keep the old name; the new one is used from the next row drawn.
    m_Rows.setOwnName(name);
}

void MessageModel::setContent(const QString& body)
{
    // Every new content is a new generation: fragments wait until the page says it holds it. A page
    // that holds a document with the same head takes each next content into its list: a new document
    // would cost the web engine a whole load, most of the time a history choice takes.
    const QString head = m_Document.head();
    const bool older = !m_OlderEntries.isEmpty();
    const bool inPlace = m_Document.holds(head);
    // The number is written into the document before the feed moves on to it: at generation 4 the
    // page is composed as 5.
    m_Feed.setContent(PageDocument::compose(head, body, m_Feed.generation() + 1, older));
    // This is emitted for both ways of showing the content, since htmlContent changes either way;
    // pageChanged below is for a real load alone.
    emit htmlChanged();
    if (inPlace) {
        emit contentReplaced(m_Feed.generation(), older, body);
    } else {
        // The document learns of the load before pageChanged is emitted, because a directly
        // connected listener may start loading within the emit.
        m_Document.willLoad(head);
        emit pageChanged();
    }
}

void MessageModel::addHtml(const QString& html, bool incoming, bool prepend)
{
    m_Feed.deliver({PageFeed::Update::Entry, QString(), html}, prepend);
    // The signal goes out at once, even when the feed still holds the fragment back for a page
    // that is loading.
    if (incoming)
        emit incomingMessage();
}

void MessageModel::addNotice(const QString& html, bool prepend)
{
    // An empty text means there is no notice to show, so callers need not test for it.
    if (!html.isEmpty())
        addHtml(html, false, prepend);
}

// The feed calls this for each fragment it lets through. Only an entry has a place in the order,
// so prepend is ignored for the other kinds, which name the element they change by its token.
void MessageModel::send(const PageFeed::Update& update, bool prepend)
{
    switch (update.kind) {
    case PageFeed::Update::Entry:
        emit entryAdded(update.html, prepend);
        break;
    case PageFeed::Update::Message:
        emit messageChanged(update.id, update.html);
        break;
    case PageFeed::Update::Transfer:
        emit stateChanged(update.id, update.html);
        break;
    }
}

void MessageModel::pageLoadFinished(int generation)
{
    if (!m_Feed.isCurrent(generation)) {
        ZU_LOG_DEBUG << "Load of an earlier page: " << generation << ", now " << m_Feed.generation();
        return;
    }
    // After the web view's own load handling has returned.
    const int current = m_Feed.generation();
    // The generation is fixed now, even if the caller gave -1. If content 6 is set before the
    // queued call for 5 runs, that call finds 5 out of date and does nothing.
    QMetaObject::invokeMethod(
        this, [this, current] { pageLoadFinishedDelayed(current); }, Qt::QueuedConnection);
}

void MessageModel::pageLoadFinishedDelayed(int generation)
{
    ZU_TRACE_SCOPE;
    if (!m_Feed.isCurrent(generation))
        return;
    // From here on fragments can go to the page, so the names and any older block below reach a
    // page that is ready for them.
    m_Feed.markLoaded();
    m_Document.markLoaded();
    const QHash<QString, QString>& names = m_Rows.names();
    // The names are sent again after each load, as a new document has heard none of the earlier
    // changes. They go by class id, the form the sender rows use.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        ZU_LOG_TRACE << " Contact[" << it.key() << "]";
        emit contactNameChanged(ChatTextFormatter::classId(it.key()), it.value());
    }
    if (m_OlderAsked) {
        // The request is cleared before it is answered, so one request brings one block.
        m_OlderAsked = false;
        showOlderBlock();
    }
}

void MessageModel::typersChanged(const QStringList& typers)
{
    ZU_LOG_DEBUG << " Typers: " << typers.size();
    QStringList names;
    for (const QString& typer : typers) {
        // Names are looked up by the lower-case id, so a name stored under any other spelling is
        // not found and the typer is shown by that id.
        const QString id = typer.toLower();
        names << Utils::StringHelper::isolated(m_Rows.names().value(id, id));
    }
    if (names.isEmpty())
        m_TypingNotification.clear();
    else if (names.size() == 1)
        m_TypingNotification = tr("%1 is typing...").arg(names.first());
    else
        m_TypingNotification = tr("%1 are typing...").arg(names.join(QStringLiteral(", ")));
    emit typingNotificationChanged();
}

void MessageModel::cssChanged()
{
    // The style sheet is filled first, so that the content modelReset() brings is composed with
    // the new one.
    m_Document.fillStyleSheet();
    modelReset();
}

void MessageModel::updateMessagesFrom(int age)
{
    // The age is stored before the request, so an answer that arrives during the call already
    // finds it.
    m_HistoryAge = age;
    // The chat model answers with modelReset(), whose new content holds back what follows until it
    // has loaded; until then the page shown keeps taking entries, so that none waits for an answer
    // that may never come.
    requestMessagesFrom(age);
}

} // namespace Chat
} // namespace Models

namespace Models {
namespace Chat {

void MessageModel::setConfig(const Vorn::Configuration::Config* config)
{
    m_Transfers->setConfig(config);
}

void MessageModel::setFtModel(Vorn::Models::FTModel* ftModel)
{
    // The old model's connection goes first; otherwise its new transfers would still be added
    // after a switch. On the first call there is none yet, and disconnecting an empty connection
    // does nothing.
    disconnect(m_NewTransfers);
    m_Transfers->setFtModel(ftModel);
    // With no model the page stays as it is: nothing is connected and modelReset() is not called.
    if (!ftModel)
        return;
    m_NewTransfers = connect(ftModel, &Vorn::Models::FTModel::newFTAdded, this, &MessageModel::addFiletransfer);
    modelReset();
}

void MessageModel::unsetFtModel()
{
    setFtModel(nullptr);
}

void MessageModel::addFiletransfer(Vorn::Data::FTAdapter* ft)
{
    m_Transfers->addFiletransfer(ft);
}

void MessageModel::followTransfer(Vorn::Data::FTAdapter* ft)
{
    using Vorn::Data::FTAdapter;
    // Dropping the transfer's earlier connections lets it be followed again, as after a reset,
    // without each change being handled twice. The transfer must not be null.
    ft->disconnect(this);
    connect(ft, &FTAdapter::stateChanged, this, &MessageModel::ftStateChanged);
    connect(ft, &FTAdapter::progressChanged, this, &MessageModel::ftProgressChanged);
    connect(ft, &FTAdapter::transferRejected, this, &MessageModel::onFileTransferRejected);
}

void MessageModel::ftStateChanged(Vorn::Data::FTAdapter::State state)
{
    // The signal carries no id, so the transfer is known only as the sender, which Qt sets just
    // while a signal runs this slot; a direct call finds none.
    if (auto* ft = qobject_cast<Vorn::Data::FTAdapter*>(sender()))
        m_Transfers->ftStateChanged(ft, state);
}

void MessageModel::ftProgressChanged(const QString& id, int percent, qint64 bytes)
{
    // This signal names its transfer itself, so no sender is needed here.
    m_Transfers->ftProgressChanged(id, percent, bytes);
}

void MessageModel::onFileTransferRejected(Vorn::Data::FTAdapter::RejectReason reason)
{
    if (auto* ft = qobject_cast<Vorn::Data::FTAdapter*>(sender()))
        m_Transfers->onFileTransferRejected(ft, reason);
}

bool MessageModel::lastEventIsFileOffer() const
{
    return m_Transfers->lastEventIsFileOffer(m_ChatModel);
}

void MessageModel::acceptFtClicked(const QString& id)
{
    // The id is the page's token, not a platform id; the platform id leaves through acceptFt,
    // which TransferEntries emits and the constructor passes on.
    m_Transfers->accept(id);
}

void MessageModel::cancelFtClicked(const QString& id)
{
    m_Transfers->cancel(id);
}

void MessageModel::openFileClicked(const QString& id)
{
    m_Transfers->openFile(id);
}

void MessageModel::showFileInFolderClicked(const QString& id)
{
    m_Transfers->showInFolder(id);
}

} // namespace Chat
} // namespace Models
