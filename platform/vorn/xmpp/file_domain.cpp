#include "vorn/xmpp/file_domain.h"

#include "vorn/data/ft_adapter.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "zu/core/logging/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUuid>
#include <QXmppClient.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppDiscoveryManager.h>
#include <QXmppHttpUploadIq.h>
#include <QXmppMessage.h>
#include <QXmppRosterManager.h>
#include <QXmppUploadRequestManager.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

namespace {

using Backend::FileTransferRecord;
using Backend::Request;
using Backend::RequestError;
using Ft = Vorn::Data::FTAdapter;

const QString IdKey = QStringLiteral("id");
// How long the sign-in waits for the server to tell its services.
const int DiscoveryBoundMs = 10000;
// The slot's headers the upload may carry; no others.
const QStringList SlotHeaders = {QStringLiteral("Authorization"), QStringLiteral("Cookie"), QStringLiteral("Expires")};

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

bool succeeded(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

} // namespace

QString offeredFileName(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    return name.isEmpty() ? QStringLiteral("file") : name;
}

FileDomain::FileDomain(DomainHost& connection)
    : Domain(connection)
    , m_Network(new QNetworkAccessManager(this))
{
    QXmppClient& xmpp = client();
    m_Upload = xmpp.findExtension<QXmppUploadRequestManager>();
    if (!m_Upload) {
        // Added before this domain listens to the answers, so that it has read them first.
        m_Upload = new QXmppUploadRequestManager;
        xmpp.addExtension(m_Upload);
    }
    connect(m_Upload, &QXmppUploadRequestManager::slotReceived, this, &FileDomain::onSlot);
    connect(m_Upload, &QXmppUploadRequestManager::requestFailed, this, &FileDomain::onSlotRefused);
    connect(&xmpp, &QXmppClient::messageReceived, this, &FileDomain::onMessage);
    connect(&xmpp, &QXmppClient::iqReceived, this, &FileDomain::onIq);
    if (auto* disco = xmpp.findExtension<QXmppDiscoveryManager>()) {
        connect(disco, &QXmppDiscoveryManager::itemsReceived, this, &FileDomain::onDiscoItems);
        connect(disco, &QXmppDiscoveryManager::infoReceived, this, &FileDomain::onDiscoInfo);
    }
}

FileDomain::~FileDomain()
{
    for (const Transfer& transfer : qAsConst(m_Transfers)) {
        if (transfer.reply) {
            transfer.reply->disconnect(this);
            transfer.reply->abort();
        }
    }
}

QList<Request::Kind> FileDomain::kinds() const
{
    return {Request::OfferFile, Request::AcceptFileTransfer, Request::RejectFileTransfer, Request::CancelFileTransfer};
}

void FileDomain::later(const std::function<void()>& event)
{
    QMetaObject::invokeMethod(this, event, Qt::QueuedConnection);
}

// Whether the server has an upload service

void FileDomain::onStreamReady()
{
    auto* disco = client().findExtension<QXmppDiscoveryManager>();
    if (!disco) {
        m_Discovered = true;
        return;
    }
    m_Discovery.insert(disco->requestItems(QXmppUtils::jidToDomain(connection().bareJid())));
    // A server that leaves a question unanswered does not hold up the sign-in.
    QTimer::singleShot(DiscoveryBoundMs, this, [this] {
        if (m_Discovered)
            return;
        ZU_LOG_INFO << "The server did not tell all its services in time";
        m_Discovery.clear();
        discovered(QString());
    });
}

void FileDomain::onDiscoItems(const QXmppDiscoveryIq& items)
{
    if (!m_Discovery.contains(items.id()))
        return;
    if (auto* disco = client().findExtension<QXmppDiscoveryManager>()) {
        for (const QXmppDiscoveryIq::Item& item : items.items())
            m_Discovery.insert(disco->requestInfo(item.jid()));
    }
    discovered(items.id());
}

void FileDomain::onDiscoInfo(const QXmppDiscoveryIq& info)
{
    // The upload manager has read it already: it finds its services in these answers.
    if (m_Discovery.contains(info.id()))
        discovered(info.id());
}

void FileDomain::onIq(const QXmppIq& iq)
{
    if (iq.type() == QXmppIq::Error && m_Discovery.contains(iq.id()))
        discovered(iq.id());
}

void FileDomain::discovered(const QString& requestId)
{
    m_Discovery.remove(requestId);
    if (!m_Discovery.isEmpty() || m_Discovered)
        return;
    m_Discovered = true;
    connection().domainReady();
}

void FileDomain::fillSignIn(Backend::SignInResult& result)
{
    result.fileTransfer = m_Upload && m_Upload->serviceFound();
}

void FileDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    Q_UNUSED(secret)
    if (kind == Request::OfferFile)
        offer(id, payload);
    else
        answer(id, kind, payload);
}

bool FileDomain::change(const QString& id, int state, qint64 transferred, int rejectReason)
{
    const auto found = m_Transfers.find(id);
    if (found == m_Transfers.end())
        return false;
    FileTransferRecord& record = found->record;
    record.state = state;
    if (transferred >= 0)
        record.transferred = transferred;
    if (rejectReason != Ft::NotRejected)
        record.rejectReason = rejectReason;
    const FileTransferRecord changed = record;
    if (!Ft::isPending(state))
        m_Transfers.erase(found);
    emit connection().fileTransferChanged(changed);
    return true;
}

// The user's files

void FileDomain::offer(int id, const QVariantMap& payload)
{
    const int session = payload.value(QStringLiteral("session")).toInt();
    const QString address = account().sessionAddress(session);
    if (address.isEmpty() || account().isGroupSession(session))
        return connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("no one-to-one chat")));
    const QString name = payload.value(QStringLiteral("name")).toString().trimmed();
    const QFileInfo file(payload.value(QStringLiteral("path")).toString());
    if (!m_Upload || !m_Upload->serviceFound() || name.isEmpty() || !file.isFile() || !file.isReadable())
        return connection().refuse(
            id, RequestError(RequestError::Refused, QStringLiteral("no upload service or no readable file")));
    Transfer transfer;
    transfer.path = file.absoluteFilePath();
    FileTransferRecord& record = transfer.record;
    record.id = QStringLiteral("f%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    record.session = session;
    record.address = address;
    record.fileName = name;
    record.size = file.size();
    record.incoming = false;
    record.state = Ft::Offered;
    record.time = QDateTime::currentDateTimeUtc();
    m_Transfers.insert(record.id, transfer);
    connection().answer(id, QVariant::fromValue(record));

    const QString transferId = record.id;
    const QVector<QXmppUploadService> services = m_Upload->uploadServices();
    const qint64 limit = services.isEmpty() ? -1 : services.first().sizeLimit();
    if (limit > 0 && record.size > limit) {
        later([this, transferId] { change(transferId, Ft::Cancelled, -1, Ft::SizeTooLarge); });
        return;
    }
    const QString slot
        = m_Upload->requestUploadSlot(name, record.size, QMimeDatabase().mimeTypeForFile(file), QString());
    m_Slots.insert(slot, transferId);
}

void FileDomain::onSlotRefused(const QXmppHttpUploadRequestIq& request)
{
    const QString id = m_Slots.take(request.id());
    if (!id.isEmpty()) {
        ZU_LOG_INFO << "The upload service refused a slot: " << request.error().text();
        change(id, Ft::Failed);
    }
}

void FileDomain::onSlot(const QXmppHttpUploadSlotIq& slot)
{
    const QString id = m_Slots.take(slot.id());
    if (id.isEmpty() || !m_Transfers.contains(id))
        return;
    if (!isWebAddress(slot.putUrl()) || !isWebAddress(slot.getUrl())) {
        ZU_LOG_WARNING << "The upload service gave a slot that is no web address";
        change(id, Ft::Failed);
        return;
    }
    upload(id, slot);
}

void FileDomain::upload(const QString& id, const QXmppHttpUploadSlotIq& slot)
{
    Transfer& transfer = m_Transfers[id];
    auto* file = new QFile(transfer.path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        change(id, Ft::Failed);
        return;
    }
    QNetworkRequest request(slot.putUrl());
    const QMap<QString, QString> headers = slot.putHeaders();
    for (auto header = headers.cbegin(); header != headers.cend(); ++header) {
        if (SlotHeaders.contains(header.key(), Qt::CaseInsensitive))
            request.setRawHeader(header.key().toLatin1(), header.value().toUtf8());
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFile(transfer.path).name());
    request.setHeader(QNetworkRequest::ContentLengthHeader, transfer.record.size);
    QNetworkReply* reply = m_Network->put(request, file);
    file->setParent(reply);
    transfer.reply = reply;
    transfer.url = slot.getUrl();
    change(id, Ft::Transferring, 0);
    connect(reply, &QNetworkReply::uploadProgress, this, [this, id](qint64 sent, qint64) {
        const auto found = m_Transfers.constFind(id);
        if (found != m_Transfers.constEnd() && sent > found->record.transferred && sent < found->record.size)
            change(id, Ft::Transferring, sent);
    });
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] {
        reply->deleteLater();
        const auto found = m_Transfers.constFind(id);
        if (found == m_Transfers.constEnd())
            return;
        if (!succeeded(reply)) {
            ZU_LOG_INFO << "The upload of a file failed: " << reply->errorString();
            change(id, Ft::Failed);
            return;
        }
        // The party gets the file's address, as text for any client and as out-of-band data.
        QXmppMessage message;
        message.setTo(found->record.address);
        message.setType(QXmppMessage::Chat);
        message.setBody(found->url.toString(QUrl::FullyEncoded));
        message.setOutOfBandUrl(found->url.toString(QUrl::FullyEncoded));
        const bool sent = client().sendPacket(message);
        change(id, sent ? Ft::Sent : Ft::Failed, sent ? found->record.size : -1);
    });
}

// Files offered to the user

void FileDomain::onMessage(const QXmppMessage& message)
{
    const QUrl url(message.outOfBandUrl().trimmed(), QUrl::StrictMode);
    const QString from = bareJidKey(message.from());
    if (!isWebAddress(url) || from.isEmpty() || from == connection().bareJid()
        || (message.type() != QXmppMessage::Chat && message.type() != QXmppMessage::Normal)
        || account().isGroupSession(account().findSession(from)))
        return;
    // Only the size its server tells makes the file an offer the client can hold to.
    QNetworkReply* reply = m_Network->head(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, message, url] {
        reply->deleteLater();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!succeeded(reply) || !length.isValid()) {
            ZU_LOG_INFO << "A file offered in a chat does not tell its size: no offer";
            return;
        }
        offerToUser(message, url, length.toLongLong());
    });
}

void FileDomain::offerToUser(const QXmppMessage& message, const QUrl& url, qint64 size)
{
    const QString from = bareJidKey(message.from());
    bool created = false;
    const int session = account().sessionFor(from, false, &created);
    if (created) {
        // The chat ended meanwhile: the offer starts it again.
        Backend::ChatRecord chat;
        chat.session = session;
        chat.address = from;
        chat.incoming = true;
        if (auto* roster = client().findExtension<QXmppRosterManager>())
            chat.name = roster->getRosterEntry(from).name();
        emit connection().chatChanged(chat);
    }
    Transfer transfer;
    transfer.url = url;
    FileTransferRecord& record = transfer.record;
    record.id = QStringLiteral("f%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    record.session = session;
    record.address = from;
    record.fileName = offeredFileName(url);
    record.size = size;
    record.incoming = true;
    record.state = Ft::WaitingForUser;
    record.time = message.stamp().isValid() ? message.stamp().toUTC() : QDateTime::currentDateTimeUtc();
    m_Transfers.insert(record.id, transfer);
    emit connection().fileTransferChanged(record);
}

void FileDomain::answer(int id, Request::Kind kind, const QVariantMap& payload)
{
    const QString transferId = payload.value(IdKey).toString();
    const auto found = m_Transfers.constFind(transferId);
    if (found == m_Transfers.constEnd())
        return connection().refuse(id, RequestError(RequestError::NotFound, QStringLiteral("no such transfer")));
    const FileTransferRecord record = found->record;
    if (kind == Request::CancelFileTransfer) {
        if (found->reply) {
            found->reply->disconnect(this);
            found->reply->abort();
            found->reply->deleteLater();
        }
        connection().answer(id, transferId);
        later([this, transferId] { change(transferId, Ft::Cancelled); });
        return;
    }
    if (!record.incoming || record.state != Ft::WaitingForUser)
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no offer waiting")));
    connection().answer(id, transferId);
    if (kind == Request::RejectFileTransfer) {
        const int reason = payload.value(QStringLiteral("reason")).toInt();
        later([this, transferId, reason] { change(transferId, Ft::Cancelled, -1, reason); });
        return;
    }
    later([this, transferId] {
        if (change(transferId, Ft::Accepted) && change(transferId, Ft::Transferring, 0))
            download(transferId);
    });
}

void FileDomain::download(const QString& id)
{
    Transfer& transfer = m_Transfers[id];
    QNetworkReply* reply = m_Network->get(QNetworkRequest(transfer.url));
    transfer.reply = reply;
    const auto pass = [this, id, reply] {
        const QByteArray chunk = reply->readAll();
        const auto found = m_Transfers.constFind(id);
        if (chunk.isEmpty() || found == m_Transfers.constEnd())
            return;
        const qint64 transferred = found->record.transferred + chunk.size();
        emit connection().fileTransferData(id, chunk);
        change(id, Ft::Transferring, transferred);
    };
    connect(reply, &QNetworkReply::readyRead, this, pass);
    connect(reply, &QNetworkReply::finished, this, [this, id, reply, pass] {
        reply->deleteLater();
        if (!m_Transfers.contains(id))
            return;
        if (succeeded(reply))
            pass();
        if (!succeeded(reply)) {
            ZU_LOG_INFO << "The download of a file failed: " << reply->errorString();
            change(id, Ft::Failed);
            return;
        }
        change(id, Ft::Received);
    });
}

} // namespace Xmpp
} // namespace Vorn
