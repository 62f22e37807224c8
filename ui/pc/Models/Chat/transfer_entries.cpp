/*
 * Turns file transfers into entries on the chat page and carries out what the page's links ask
 * for. A transfer is read into a TransferView, from which its HTML is made; a new entry leaves by
 * the entryAdded signal, a later change through the page feed, which holds it back until the page
 * has loaded. Links come in with a token, which is turned back into a platform id and then either
 * emitted or used to find the transfer. Feed and rows are held by reference, so they must stay
 * alive as long as this object is used.
 */
#include "Models/Chat/transfer_entries.h"

#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/conversation_rows.h"
#include "Models/Chat/page_feed.h"
#include "Utils/files/launchable_file.h"
#include "Utils/text/string_helper.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/ft_model.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Models {
namespace Chat {

using Vorn::Data::FTAdapter;

namespace {

// The states in which a transfer still reports changes.
bool isLive(int state)
{
    // A state that is not listed, an unknown number included, counts as ended.
    switch (state) {
    case FTAdapter::Offered:
    case FTAdapter::Accepted:
    case FTAdapter::Connecting:
    case FTAdapter::Transferring:
    case FTAdapter::WaitingForUser:
    case FTAdapter::Finishing:
        return true;
    default:
        return false;
    }
}

} // namespace

TransferEntries::TransferEntries(PageFeed& feed, ConversationRows& rows, QObject* parent)
    : QObject(parent)
    , m_Feed(feed)
    , m_Rows(rows)
    , m_Tokens(QStringLiteral("t"))
{
}

void TransferEntries::setFtModel(Vorn::Models::FTModel* ftModel)
{
    using Vorn::Models::FTModel;
    // Only the connections made here are cut, so a replaced model gets no more accept and cancel
    // requests while other listeners of the two signals keep theirs.
    for (const QMetaObject::Connection& connection : qAsConst(m_FtConnections))
        disconnect(connection);
    m_FtConnections.clear();
    m_FtModel = ftModel;
    if (!ftModel)
        return;
    m_FtConnections << connect(this, &TransferEntries::cancelFt, ftModel, &FTModel::cancelFtClicked)
                    << connect(this, &TransferEntries::acceptFt, ftModel, &FTModel::acceptFtClicked);
}

Vorn::Models::FTModel* TransferEntries::ftModel() const
{
    return m_FtModel;
}

// True when the newest thing in the chat is an offer that still waits for the user. The offer must
// be strictly later than the last message, so equal times give false; a chat without messages
// leaves the offer as the last event.
bool TransferEntries::lastEventIsFileOffer(const Vorn::Models::ChatModel* chatModel) const
{
    if (!chatModel || !m_FtModel)
        return false;
    FTAdapter* ft = m_FtModel->getLastFt();
    if (!ft || !ft->isUsable() || ft->getState() != FTAdapter::WaitingForUser)
        return false;
    const QList<Vorn::Data::Message::Data>& messages = chatModel->getMessages();
    return messages.isEmpty() || messages.last().timeStamp() < ft->getTimeStamp();
}

TransferView TransferEntries::viewOf(FTAdapter* ft)
{
    TransferView view;
    // The token is made on first use, so building a view is also what makes a transfer known to
    // ftProgressChanged and to the page's links.
    view.token = m_Tokens.tokenFor(ft->getId());
    view.fileName = ft->getFileName();
    view.size = ft->getSize();
    view.percent = ft->getPercent();
    view.state = ft->getState();
    view.outgoing = ft->getDirection() == FTAdapter::Sending;
    view.usable = ft->isUsable();
    view.refusedType = ft->isRejectedByExtension();
    view.insecureAddress = ft->getRejectReason() == FTAdapter::InsecureAddress;
    // The limit check and a reject reason already recorded on the transfer each suffice.
    view.tooLarge = FTAdapter::isFileSizeTooLarge(m_Config, view.size, view.outgoing)
        || ft->getRejectReason() == FTAdapter::SizeTooLarge;
    // isFile is false for a folder, so a folder at that path does not count as the file.
    view.fileExists = !ft->getLocalPath().isEmpty() && QFileInfo(ft->getLocalPath()).isFile();
    return view;
}

QString TransferEntries::entryHtml(FTAdapter* ft)
{
    const TransferView view = viewOf(ft);
    const bool local = view.outgoing;
    const QString classId = ChatTextFormatter::classId(ft->getSenderId());
    QString sender;
    // The sender row is left out when the previous entry has the same sender. Sender and date rows
    // are asked for while m_Rows still stands at that previous entry; passTransfer then tells it
    // of this one.
    if (classId != m_Rows.lastSender()) {
        const QString name = m_Rows.nameOf(local, ft->getRemotePartyId());
        sender = m_Rows.senderRow(local, ft->getSenderId(), name, ft->getTimeStamp());
    }
    const QString date = m_Rows.dateRow(ft->getTimeStamp());
    m_Rows.passTransfer(classId, ft->getTimeStamp());
    // An outgoing offer over the size limit is cancelled while its entry is built. The view was
    // taken before, so the entry is made from the state before the cancellation.
    if (view.isPendingOffer() && view.usable && view.outgoing && view.tooLarge)
        ft->cancelTransfer(false);
    const QString entry = FileTransferHtml::entry(view);
    // Without an entry the date and sender rows are dropped too, so no heading stands alone.
    return entry.isEmpty() ? QString() : date + sender + entry;
}

void TransferEntries::follow(FTAdapter* ft)
{
    if (!isLive(ft->getState()))
        return;
    emit following(ft);
}

void TransferEntries::onFileTransferRejected(FTAdapter* ft, int reason)
{
    if (reason == FTAdapter::ExtensionNotAllowed)
        emit refusedByType(ft->getRemotePartyId());
}

void TransferEntries::addFiletransfer(FTAdapter* ft)
{
    if (!ft)
        return;
    // The entry goes out before the transfer is followed, so that later changes have an element to
    // land on. follow reads the state again, as entryHtml may have asked for a cancellation.
    emit entryAdded(entryHtml(ft), ft->getDirection() == FTAdapter::Receiving);
    follow(ft);
}

void TransferEntries::ftStateChanged(FTAdapter* ft, int state)
{
    TransferView view = viewOf(ft);
    // The state reported with the change wins over the one just read from the transfer.
    view.state = state;
    if (state == FTAdapter::Cancelled && view.refusedType)
        ZU_LOG_INFO << "File transfer of " << view.fileName << " was rejected because of its forbidden file extension.";
    const QString inner = FileTransferHtml::update(view);
    if (inner.isEmpty())
        return;
    m_Feed.deliver({PageFeed::Update::Transfer, view.token, inner});
    // Progress does not pass through the feed and its queue, so it is sent only once the page has
    // loaded.
    if (m_Feed.isLoaded())
        emit progressChanged(view.token, view.percent, view.size);
}

void TransferEntries::ftProgressChanged(const QString& id, int percent, qint64 bytes)
{
    // Unlike tokenFor this makes no new token: progress of a transfer that never had a view is
    // dropped.
    const QString token = m_Tokens.existingToken(id);
    if (token.isEmpty() || !m_Feed.isLoaded())
        return;
    emit progressChanged(token, percent, Utils::StringHelper::formatSize(bytes));
}

void TransferEntries::accept(const QString& token)
{
    // A text that is no token of ours gives an empty id and is ignored.
    const QString platformId = m_Tokens.idFor(token);
    if (!platformId.isEmpty())
        emit acceptFt(platformId);
}

void TransferEntries::cancel(const QString& token)
{
    const QString platformId = m_Tokens.idFor(token);
    if (!platformId.isEmpty())
        emit cancelFt(platformId);
}

FTAdapter* TransferEntries::transferOf(const QString& token) const
{
    const QString platformId = m_Tokens.idFor(token);
    return m_FtModel && !platformId.isEmpty() ? m_FtModel->getFt(platformId) : nullptr;
}

FTAdapter* TransferEntries::receivedTransferOf(const QString& token) const
{
    // The page names any transfer; a sent file or one that never completed is not its to open.
    FTAdapter* ft = transferOf(token);
    return ft && ft->getDirection() == FTAdapter::Receiving && ft->getState() == FTAdapter::Received ? ft : nullptr;
}

// Looks at the disk at each click, since the file may have been moved or deleted after the
// transfer ended. If it is gone, the page gets the missing-file text for that entry and the caller
// an empty path.
QString TransferEntries::existingFile(FTAdapter* ft)
{
    const QString path = ft->getLocalPath();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return path;
    m_Feed.deliver(
        {PageFeed::Update::Transfer, m_Tokens.tokenFor(ft->getId()), FileTransferHtml::missingFile(viewOf(ft))});
    return QString();
}

void TransferEntries::openFile(const QString& token)
{
    FTAdapter* ft = receivedTransferOf(token);
    if (!ft)
        return;
    const QString path = existingFile(ft);
    if (path.isEmpty())
        return;
    if (Utils::isLaunchable(path)) {
        // Opening would run it: the user gets its folder and decides there.
        ZU_LOG_INFO << "A received program or launcher is not opened; its folder is shown";
        // absolutePath leaves out the file name: for /a/b.exe it gives /a.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        return;
    }
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    ZU_LOG_DEBUG << "Opening file " << (opened ? "succeeded." : "failed.");
}

void TransferEntries::showInFolder(const QString& token)
{
    FTAdapter* ft = receivedTransferOf(token);
    if (!ft) {
        ZU_LOG_ERROR << "No received file for the page's link";
        return;
    }
    const QString path = existingFile(ft);
    // The folder, never the file itself.
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace Chat
} // namespace Models
