// A one-to-one chat's file transfers on the page, and what the page's links do with them.
#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/file_transfer_html.h"
#include "Models/Chat/message_model.h"
#include "Utils/files/launchable_file.h"
#include "Utils/text/string_helper.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/ft_model.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Models {
namespace Chat {

using Vorn::Data::FTAdapter;

namespace {

// The states in which a transfer still reports changes.
bool isLive(int state)
{
    switch (state) {
    case FTAdapter::Offered:
    case FTAdapter::Accepted:
    case FTAdapter::Connecting:
    case FTAdapter::Transferring:
    case FTAdapter::WaitingForUser:
    case FTAdapter::Finishing:
        return true;
    // Finished states such as Cancelled end here, and connectFileTransfer then leaves the transfer
    // unconnected.
    default:
        return false;
    }
}

} // namespace

// Just the pointer is kept, and viewOf reads it for the size limit, so the config must outlive
// that use.
void MessageModel::setConfig(const Vorn::Configuration::Config* config)
{
    m_Config = config;
}

void MessageModel::setFtModel(Vorn::Models::FTModel* ftModel)
{
    // Must come before the assignment, since it also sets m_FtModel to null.
    unsetFtModel();
    m_FtModel = ftModel;
    if (!ftModel)
        return;
    // The handles are kept because two of the connections run from this model to ftModel.
    // Disconnecting ftModel from this object would leave those two in place.
    m_FtConnections << connect(ftModel, &Vorn::Models::FTModel::newFTAdded, this, &MessageModel::addFiletransfer)
                    << connect(this, &MessageModel::cancelFt, ftModel, &Vorn::Models::FTModel::cancelFtClicked)
                    << connect(this, &MessageModel::acceptFt, ftModel, &Vorn::Models::FTModel::acceptFtClicked);
    modelReset();
}

// With the pointer null, transferOf finds no transfer and lastEventIsFileOffer answers false.
void MessageModel::unsetFtModel()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_FtConnections))
        disconnect(connection);
    m_FtConnections.clear();
    m_FtModel = nullptr;
}

bool MessageModel::lastEventIsFileOffer() const
{
    if (!m_ChatModel || !m_FtModel)
        return false;
    FTAdapter* ft = m_FtModel->getLastFt();
    if (!ft || !ft->isUsable() || ft->getState() != FTAdapter::WaitingForUser)
        return false;
    const QList<Vorn::Data::Message::Data>& messages = m_ChatModel->getMessages();
    // The comparison is strict. With the last message at 10:00:05, an offer from 10:00:06 counts
    // as the last event, but one from 10:00:05 does not.
    return messages.isEmpty() || messages.last().timeStamp() < ft->getTimeStamp();
}

// Takes a snapshot of the transfer for FileTransferHtml. Later changes of the transfer do not show
// in it, so each update needs a new one.
TransferView MessageModel::viewOf(FTAdapter* ft)
{
    TransferView view;
    view.token = m_Tokens.tokenFor(ft->getId());
    view.fileName = ft->getFileName();
    view.size = ft->getSize();
    view.percent = ft->getPercent();
    view.state = ft->getState();
    view.outgoing = ft->getDirection() == FTAdapter::Sending;
    view.usable = ft->isUsable();
    view.refusedType = ft->isRejectedByExtension();
    // Uses the size and direction set above, so it has to follow them.
    view.tooLarge = FTAdapter::isFileSizeTooLarge(m_Config, view.size, view.outgoing);
    view.fileExists = !ft->getLocalPath().isEmpty() && QFileInfo(ft->getLocalPath()).isFile();
    return view;
}

// Builds a new entry and moves the page's last sender and date along with it, so entries must be
// built in the order they are shown.
QString MessageModel::fileTransferHtml(FTAdapter* ft)
{
    const TransferView view = viewOf(ft);
    const bool local = view.outgoing;
    const QString classId = ChatTextFormatter::classId(ft->getSenderId());
    QString sender;
    // Consecutive entries of one sender share a single sender row.
    if (classId != m_LastSender) {
        m_LastSender = classId;
        const QString name = local ? m_OwnDisplayName : displayNameOf(ft->getRemotePartyId());
        sender = senderRow(local, ft->getSenderId(), name, ft->getTimeStamp());
    }
    // The date row is made while m_LastDate still belongs to the entry before. A transfer without
    // a time leaves that date as it was.
    const QString date = dateRow(ft->getTimeStamp());
    if (!ft->getTimeStamp().isNull())
        m_LastDate = ft->getTimeStamp();
    // Drawing an outgoing offer over the size limit also cancels it. The view was taken earlier,
    // so the entry still shows the offer as it stood before the cancel.
    if (view.isPendingOffer() && view.usable && view.outgoing && view.tooLarge)
        ft->cancelTransfer(false);
    const QString entry = FileTransferHtml::entry(view);
    // Without an entry the date and sender rows are dropped too, so no heading stands alone.
    return entry.isEmpty() ? QString() : date + sender + entry;
}

void MessageModel::connectFileTransfer(FTAdapter* ft)
{
    if (!isLive(ft->getState()))
        return;
    // A transfer may be connected again. Without this, each of its signals would run the slots
    // twice, as Qt cannot detect duplicate lambda connections.
    ft->disconnect(this);
    connect(ft, &FTAdapter::stateChanged, this, [this](FTAdapter::State state) { ftStateChanged(state); });
    connect(ft, &FTAdapter::progressChanged, this, &MessageModel::ftProgressChanged);
    connect(ft, &FTAdapter::transferRejected, this,
        [this](FTAdapter::RejectReason reason) { onFileTransferRejected(reason); });
}

void MessageModel::addFiletransfer(FTAdapter* ft)
{
    if (!ft)
        return;
    addHtml(fileTransferHtml(ft), ft->getDirection() == FTAdapter::Receiving, false);
    connectFileTransfer(ft);
}

// Reached through the stateChanged connection, whose sender is the transfer. Outside a transfer's
// signal the cast gives null and nothing happens.
void MessageModel::ftStateChanged(int state)
{
    auto* ft = qobject_cast<FTAdapter*>(sender());
    if (!ft)
        return;
    TransferView view = viewOf(ft);
    // The state carried by the signal wins over the one just read from the transfer, so the update
    // matches the change being reported.
    view.state = state;
    if (state == FTAdapter::Cancelled && view.refusedType)
        ZU_LOG_INFO << "File transfer of " << view.fileName << " was rejected because of its forbidden file extension.";
    const QString inner = FileTransferHtml::update(view);
    if (inner.isEmpty())
        return;
    // The entry's new content goes out first, then its percent and size.
    deliverUpdate(PageUpdate::Transfer, view.token, inner);
    if (m_PageLoaded)
        emit progressChanged(view.token, view.percent, view.size);
}

void MessageModel::ftProgressChanged(const QString& id, int percent, qint64 bytes)
{
    // Looks the token up without asking for a new one: progress of a transfer that has no token is
    // dropped.
    const QString token = m_Tokens.existingToken(id);
    if (token.isEmpty() || !m_PageLoaded)
        return;
    emit progressChanged(token, percent, Utils::StringHelper::formatSize(bytes));
}

void MessageModel::acceptFtClicked(const QString& id)
{
    const QString platformId = m_Tokens.idFor(id);
    if (!platformId.isEmpty())
        emit acceptFt(platformId);
}

void MessageModel::cancelFtClicked(const QString& id)
{
    const QString platformId = m_Tokens.idFor(id);
    if (!platformId.isEmpty())
        emit cancelFt(platformId);
}

// Gives null without a model or for a token that has no id, so callers check the result.
FTAdapter* MessageModel::transferOf(const QString& token) const
{
    const QString platformId = m_Tokens.idFor(token);
    return m_FtModel && !platformId.isEmpty() ? m_FtModel->getFt(platformId) : nullptr;
}

void MessageModel::showMissingFile(FTAdapter* ft)
{
    deliverUpdate(PageUpdate::Transfer, m_Tokens.tokenFor(ft->getId()), FileTransferHtml::missingFile(viewOf(ft)));
}

void MessageModel::openFileClicked(const QString& id)
{
    FTAdapter* ft = transferOf(id);
    if (!ft)
        return;
    const QString path = ft->getLocalPath();
    ZU_LOG_DEBUG << "File: " << path;
    // Checked at the click, as the file may have been moved or deleted since the entry was drawn.
    // A folder at that path counts as missing too.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMissingFile(ft);
        return;
    }
    if (Utils::isLaunchable(path)) {
        // Opening would run it: the user gets its folder and decides there.
        ZU_LOG_INFO << "A received program or launcher is not opened; its folder is shown";
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        return;
    }
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    ZU_LOG_DEBUG << "Opening file " << (opened ? "succeeded." : "failed.");
}

// Opens the folder that holds the file: for /data/in/a.txt that is /data/in. A missing file
// changes the entry instead.
void MessageModel::showFileInFolderClicked(const QString& id)
{
    ZU_LOG_DEBUG << "id: " << id;
    if (!m_FtModel)
        return;
    FTAdapter* ft = transferOf(id);
    if (!ft) {
        ZU_LOG_ERROR << "ft is NULL";
        return;
    }
    const QString path = ft->getLocalPath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMissingFile(ft);
        return;
    }
    // The folder, never the file itself.
    const QString folder = QFileInfo(path).absolutePath();
    ZU_LOG_DEBUG << "filePath truncated";
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    ZU_LOG_DEBUG << "Exiting";
}

void MessageModel::onFileTransferRejected(int reason)
{
    auto* ft = qobject_cast<FTAdapter*>(sender());
    // Other reasons for a rejection add no notice here.
    if (!ft || reason != FTAdapter::ExtensionNotAllowed)
        return;
    // The other party's name is escaped because the notice is HTML, where markup in a name would
    // otherwise take effect.
    addHtml(notice(tr("%1 tried to send a type of file that you are not allowed to receive.")
                       .arg(ChatTextFormatter::escape(displayNameOf(ft->getRemotePartyId())))),
        false, false);
}

} // namespace Chat
} // namespace Models
