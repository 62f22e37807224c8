/*
 * Routes file transfers between the service's connection and one model per peer address. Records
 * arrive through load() or the connection's signals and go to applyTransfer(), which updates a
 * known transfer or takes up a new incoming offer; outgoing ones are added once the service has
 * answered OfferFile. Offers in both directions are tied to the request channel and, by track(),
 * to the history, which gets them when they end.
 */
#include "vorn/controllers/ft_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_history.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/ft_model.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace Vorn {
namespace Controllers {

using Vorn::Data::FTAdapter;

FtController::FtController(Requests::RequestChannel* requests, const Configuration::Config* config, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Config(config)
    , m_History(new ChatHistory(this))
{
    // Registers the pointer type under its fully qualified name, which Qt needs to carry it in
    // queued signals and calls by name.
    qRegisterMetaType<Vorn::Controllers::ChatInterface*>("Vorn::Controllers::ChatInterface*");
}

void FtController::setCommsDb(Databases::Comms* database)
{
    m_History->setCommsDb(database);
}

void FtController::attach(Backend::Connection* connection)
{
    // The old connections are dropped before the null check, so attach(nullptr) detaches, and
    // attaching again does not deliver a record twice. m_Sending keeps its last value until
    // setSending() is called again.
    disconnect(m_Changed);
    disconnect(m_Data);
    disconnect(m_SendingChanged);
    if (!connection)
        return;
    m_Changed = connect(connection, &Backend::Connection::fileTransferChanged, this, &FtController::applyTransfer);
    m_Data = connect(connection, &Backend::Connection::fileTransferData, this, &FtController::receiveData);
    m_SendingChanged = connect(connection, &Backend::Connection::fileSendingChanged, this, &FtController::setSending);
}

void FtController::setSending(bool sending)
{
    if (m_Sending == sending)
        return;
    m_Sending = sending;
    emit sendingChanged();
}

void FtController::load(const QList<Backend::FileTransferRecord>& transfers)
{
    for (const Backend::FileTransferRecord& record : transfers)
        applyTransfer(record);
    // What this client still shows as under way and the service no longer has, ended meanwhile.
    for (Models::FTModel* model : qAsConst(m_Models)) {
        for (FTAdapter* ft : model->transfers()) {
            // A transfer that has ended may be absent from the service's list without having
            // failed, so only pending ones are checked.
            if (!FTAdapter::isPending(ft->getState()))
                continue;
            const bool known = std::any_of(transfers.cbegin(), transfers.cend(),
                [ft](const Backend::FileTransferRecord& record) { return record.id == ft->getId(); });
            if (known)
                continue;
            // The failure takes the same way as a service report: a copy of the record with only
            // its state changed goes through apply().
            Backend::FileTransferRecord failed = ft->record();
            failed.state = FTAdapter::Failed;
            ft->apply(failed);
        }
    }
}

Models::FTModel* FtController::getCreateFTModel(const Contacts::IContact* contact)
{
    return contact ? getCreateFTModel(contact->getJid()) : nullptr;
}

Models::FTModel* FtController::getCreateFTModel(const QString& address)
{
    // " Ann@Host " and "ann@host" share one model, because the key is trimmed and lower-cased. The
    // model itself is given the address in the case its first caller used.
    const QString key = address.trimmed().toLower();
    if (key.isEmpty())
        return nullptr;
    if (Models::FTModel* model = m_Models.value(key))
        return model;
    auto* model = new Models::FTModel(address.trimmed(), this);
    // The model keeps the callbacks below. The history is its sibling under this controller and is
    // created first, so it can be deleted first; the guarded pointer covers that.
    QPointer<ChatHistory> history(m_History);
    QPointer<Requests::RequestChannel> requests(m_Requests);
    const QString own = m_OwnAddress;
    model->setHistorySource(
        [history, key, own](int age, QObject* parent) {
            QList<FTAdapter*> old;
            if (!history)
                return old;
            for (const auto& entry : history->transfers(key, age)) {
                // Transfers read back from the history are neither attached nor tracked here, so
                // they are not written to the history a second time.
                auto* ft = new FTAdapter(entry.first, own, parent);
                ft->setLocalPath(entry.second);
                old.append(ft);
            }
            return old;
        },
        [history, key] {
            if (history)
                history->eraseTransfers(key);
        });
    m_Models.insert(key, model);
    return model;
}

QStringList FtController::prohibitedExtensions() const
{
    if (!m_Config)
        return {};
    QStringList extensions;
    // Splits at commas, semicolons and white space, then strips leading dots and stars. "*.EXE,
    // .bat;exe" gives "exe" and "bat": the second "exe" is a duplicate once the case is folded.
    const QStringList parts = m_Config->text(Configuration::Id::ProhibitedFileExtensions)
                                  .split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (QString part : parts) {
        while (part.startsWith(QLatin1Char('.')) || part.startsWith(QLatin1Char('*')))
            part.remove(0, 1);
        if (!part.isEmpty() && !extensions.contains(part.toLower()))
            extensions.append(part.toLower());
    }
    return extensions;
}

bool FtController::isAcceptedFile(const QString& path) const
{
    // Both sides are lower case and the dot is part of the match, so "exe" refuses "Setup.EXE" but
    // not "annexe". With no configuration the list is empty and no name is refused.
    const QString name = FTAdapter::safeFileName(path).toLower();
    const QStringList refused = prohibitedExtensions();
    // "archive.tar.gz" is refused for "gz" and for "tar.gz".
    return std::none_of(refused.cbegin(), refused.cend(),
        [&name](const QString& extension) { return name.endsWith(QLatin1Char('.') + extension); });
}

void FtController::startFileTransfer(ChatInterface* chat, const QString& path)
{
    auto* xmppChat = qobject_cast<XmppChat*>(chat);
    if (!xmppChat || xmppChat->isGroupChat() || !m_Requests) {
        ZU_LOG_WARNING << "A file can only go to the party of a one-to-one chat";
        return;
    }
    if (!m_Sending) {
        ZU_LOG_INFO << "The service takes no files: nothing sent";
        return;
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        ZU_LOG_WARNING << "Not a readable file: nothing sent";
        return;
    }
    // This is the one refusal the chat itself is told of; the checks above only write to the log.
    if (!isAcceptedFile(path)) {
        ZU_LOG_INFO << "A file of a refused type was not sent";
        xmppChat->notifyRejectedByExtension();
        return;
    }
    const QString localPath = file.absoluteFilePath();
    QPointer<FtController> guarded(this);
    m_Requests->send(
        Backend::Request::OfferFile,
        {{QStringLiteral("session"), xmppChat->getSessionId()}, {QStringLiteral("name"), file.fileName()},
            {QStringLiteral("size"), file.size()}, {QStringLiteral("path"), localPath}},
        this,
        [guarded, localPath](const QVariant& result) {
            if (!guarded)
                return;
            const auto record = result.value<Backend::FileTransferRecord>();
            Models::FTModel* model = guarded->getCreateFTModel(record.address);
            // An id the model already holds is left as it is, so the answer cannot add the same
            // transfer twice.
            if (!model || model->getFt(record.id))
                return;
            auto* ft = new FTAdapter(record, guarded->m_OwnAddress);
            // Path, channel and tracking are set before addTransfer(), so whatever reacts to the
            // new entry finds it complete. Tracking also has to precede the cancel below, or the
            // end state could miss the history.
            ft->setLocalPath(localPath);
            ft->attach(guarded->m_Requests);
            guarded->track(ft);
            model->addTransfer(ft);
            // Offered, then stopped at once: the party never gets a file over the provider's limit.
            if (FTAdapter::isFileSizeTooLarge(guarded->m_Config, record.size, true))
                ft->cancelTransfer(false);
        },
        [](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused OfferFile with code " << error.code;
        });
}

void FtController::applyTransfer(const Backend::FileTransferRecord& record)
{
    // The model for the address is made here even if the record is then dropped.
    Models::FTModel* model = getCreateFTModel(record.address);
    if (!model)
        return;
    if (FTAdapter* ft = model->getFt(record.id)) {
        ft->apply(record);
        return;
    }
    // An unknown record is taken up only as an incoming offer that still waits for the user.
    // Others are ignored, such as an outgoing transfer whose OfferFile answer has not added it
    // yet.
    if (record.incoming && record.state == FTAdapter::WaitingForUser)
        offerArrived(model, record);
}

void FtController::offerArrived(Models::FTModel* model, const Backend::FileTransferRecord& record)
{
    auto* ft = new FTAdapter(record, m_OwnAddress);
    ft->attach(m_Requests);
    const qint64 limitKb = m_Config ? m_Config->value(Configuration::Id::MaxIncomingFileSize).toLongLong() : 0;
    // The setting counts in units of 1024 bytes and the adapter gets bytes: 500 becomes 512000. A
    // missing, zero or negative setting is passed as 0.
    ft->setReceiveLimit(limitKb > 0 ? limitKb * 1024 : 0);
    track(ft);
    model->addTransfer(ft);
    FTAdapter::RejectReason reason = FTAdapter::NotRejected;
    // The extension is checked first, so a file that fails on both counts is refused for its type.
    if (!isAcceptedFile(record.fileName))
        reason = FTAdapter::ExtensionNotAllowed;
    else if (FTAdapter::isFileSizeTooLarge(m_Config, record.size, false))
        reason = FTAdapter::SizeTooLarge;
    if (reason == FTAdapter::NotRejected || !m_Requests)
        return;
    // The offer is already in the model and tracked at this point, and its state is not touched
    // here; that changes when the service reports the transfer again.
    m_Requests->send(Backend::Request::RejectFileTransfer,
        {{QStringLiteral("id"), record.id}, {QStringLiteral("reason"), int(reason)}}, this, nullptr,
        [](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused RejectFileTransfer with code " << error.code;
        });
}

void FtController::receiveData(const QString& id, const QByteArray& chunk)
{
    // Data comes with an id but no address, so the models are searched until one has the transfer.
    // A chunk for an unknown id is dropped.
    for (Models::FTModel* model : qAsConst(m_Models)) {
        if (FTAdapter* ft = model->getFt(id)) {
            ft->receiveData(chunk);
            return;
        }
    }
}

void FtController::track(FTAdapter* ft)
{
    QPointer<ChatHistory> history(m_History);
    // Pending states write nothing; the first end state stores the record with its local path. The
    // raw ft is usable in the lambda because it is the sender of the signal, and m_History as
    // context ends the connection when the history goes.
    connect(ft, &FTAdapter::stateChanged, m_History, [ft, history](FTAdapter::State state) {
        if (history && !FTAdapter::isPending(state))
            history->writeTransfer(ft->record(), ft->getLocalPath());
    });
}

} // namespace Controllers
} // namespace Vorn
