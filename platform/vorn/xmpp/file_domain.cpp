/*
 * Runs each file transfer as an entry of m_Transfers under a generated id, which callbacks carry
 * instead of a pointer to the entry. Sending goes through offer(), onSlot() and upload();
 * receiving through onMessage(), offerToUser(), answer() and download(). Once a transfer is
 * recorded, its state moves through change(), which drops the entry when the state is no longer
 * pending, so a callback that finds its id missing has nothing left to do. Events that follow from
 * a request are queued with later(), behind the request's answer. Sending also needs
 * onServicesDiscovered() to have found an upload service.
 */
#include "vorn/xmpp/file_domain.h"

#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/service_discovery.h"
#include "zu/core/logging/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>
#include <QXmppClient.h>
#include <QXmppDataForm.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppElement.h>
#include <QXmppHttpUploadIq.h>
#include <QXmppMessage.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <algorithm>

namespace Vorn {
namespace Xmpp {

namespace {

using Backend::FileTransferRecord;
using Backend::Request;
using Backend::RequestError;
using Ft = Backend::FileTransferRecord;

const QString IdKey = QStringLiteral("id");
// The slot's headers the upload may carry; no others.
const QStringList SlotHeaders = {QStringLiteral("Authorization"), QStringLiteral("Cookie"), QStringLiteral("Expires")};
// Used twice: as the feature an upload service must list, and as the FORM_TYPE of the form that
// carries its size limit.
const QString UploadNs = QStringLiteral("urn:xmpp:http:upload:0");

// Stateless file sharing: the file's metadata (its size) beside its sources.
const QString SharingNs = QStringLiteral("urn:xmpp:sfs:0");
const QString MetadataNs = QStringLiteral("urn:xmpp:file:metadata:0");
const QString UrlDataNs = QStringLiteral("http://jabber.org/protocol/url-data");

// QUrl counts a relative reference such as "a/b.txt" as valid, so the host is checked too. An
// empty QUrl is not valid and fails here.
bool hasHost(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty();
}

// Files travel over https only.
bool isSecureAddress(const QUrl& url)
{
    return hasHost(url) && url.scheme() == QLatin1String("https");
}

// QUrl keeps the scheme in lower case, so an address written with "HTTP" matches as well. These
// addresses are told apart from other unusable ones to give InsecureAddress as the reason.
bool isPlainWebAddress(const QUrl& url)
{
    return hasHost(url) && url.scheme() == QLatin1String("http");
}

QXmppElement element(const QString& name, const QString& ns = QString(), const QString& value = QString())
{
    QXmppElement made;
    made.setTagName(name);
    if (!ns.isEmpty())
        made.setAttribute(QStringLiteral("xmlns"), ns);
    if (!value.isEmpty())
        made.setValue(value);
    return made;
}

// The sharing element that tells the party the file's name and size beside its address.
QXmppElement sharing(const QString& name, qint64 size, const QString& mediaType, const QUrl& url)
{
    QXmppElement file = element(QStringLiteral("file"), MetadataNs);
    file.appendChild(element(QStringLiteral("media-type"), QString(), mediaType));
    file.appendChild(element(QStringLiteral("name"), QString(), name));
    file.appendChild(element(QStringLiteral("size"), QString(), QString::number(size)));
    QXmppElement source = element(QStringLiteral("url-data"), UrlDataNs);
    // The same encoded form that upload() puts in the body and the out-of-band data, so that the
    // receiver can match this source to the address.
    source.setAttribute(QStringLiteral("target"), url.toString(QUrl::FullyEncoded));
    QXmppElement sources = element(QStringLiteral("sources"));
    sources.appendChild(source);
    QXmppElement shared = element(QStringLiteral("file-sharing"), SharingNs);
    shared.setAttribute(QStringLiteral("disposition"), QStringLiteral("attachment"));
    shared.appendChild(file);
    shared.appendChild(sources);
    return shared;
}

// Compares parsed addresses rather than text, so the case of the host makes no difference. Without
// a sources element the loop has nothing to walk and the answer is false.
bool isSourceOf(const QXmppElement& sharing, const QUrl& url)
{
    const QXmppElement sources = sharing.firstChildElement(QStringLiteral("sources"));
    for (QXmppElement source = sources.firstChildElement(QStringLiteral("url-data")); !source.isNull();
         source = source.nextSiblingElement(QStringLiteral("url-data"))) {
        if (QUrl(source.attribute(QStringLiteral("target")), QUrl::StrictMode) == url)
            return true;
    }
    return false;
}

// The status is checked besides the error because a redirect that is not followed, such as 302,
// ends with NoError. A reply without an HTTP status gives 0 here and counts as failed.
bool succeeded(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

} // namespace

FileDomain::NetworkMaker& FileDomain::networkMaker()
{
    static NetworkMaker make;
    return make;
}

// Starts at 536870912 bytes (512 MiB). download() reads it once as a transfer starts, so a change
// doesn't touch downloads under way.
qint64 FileDomain::s_UnsizedDownloadLimit = UnsizedDownloadLimit;

// A path of "/a/my%20file.txt" gives "my file.txt"; one that ends in a slash has no last part and
// gives "file".
QString offeredFileName(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    return name.isEmpty() ? QStringLiteral("file") : name;
}

qint64 offeredFileSize(const QXmppMessage& message, const QUrl& url)
{
    for (const QXmppElement& shared : message.extensions()) {
        if (shared.tagName() != QLatin1String("file-sharing") || shared.attribute(QStringLiteral("xmlns")) != SharingNs
            || !isSourceOf(shared, url))
            continue;
        const QXmppElement file = shared.firstChildElement(QStringLiteral("file"));
        bool number = false;
        // Missing, non-numeric or overflowing text leaves number false, and the loop goes on to
        // the next sharing element. A size of 0 is a real size; only -1 stands for unknown.
        const qint64 size = file.firstChildElement(QStringLiteral("size")).value().trimmed().toLongLong(&number);
        if (file.attribute(QStringLiteral("xmlns")) == MetadataNs && number && size >= 0)
            return size;
    }
    return -1;
}

FileDomain::FileDomain(DomainHost& connection)
    : Domain(connection)
    , m_Network(networkMaker() ? networkMaker()(this) : new QNetworkAccessManager(this))
{
    // Reads the stanzas from the first one on.
    MessageTimes::of(client());
    connect(&client(), &QXmppClient::messageReceived, this, &FileDomain::onMessage);
}

FileDomain::~FileDomain()
{
    for (const Transfer& transfer : qAsConst(m_Transfers)) {
        if (transfer.reply) {
            // abort() emits finished() at once. Without the disconnect, the handlers would run
            // change() and erase entries of m_Transfers while this loop walks it.
            transfer.reply->disconnect(this);
            transfer.reply->abort();
        }
    }
}

QList<Request::Kind> FileDomain::kinds() const
{
    return {Request::OfferFile, Request::AcceptFileTransfer, Request::RejectFileTransfer, Request::CancelFileTransfer};
}

// With this as the context object, an event still queued when the domain is destroyed is dropped,
// so the lambdas may capture this.
void FileDomain::later(const std::function<void()>& event)
{
    QMetaObject::invokeMethod(this, event, Qt::QueuedConnection);
}

// Whether the server has an upload service: among the items the user's own server lists, as each
// itself tells what it is (the connection's ServiceDiscovery).

void FileDomain::onServicesDiscovered()
{
    for (const QXmppDiscoveryIq& info : connection().discovery().services())
        onServiceInfo(info.from(), info);
    // Nothing is emitted before onSignedIn(), since the sign-in result itself carries fileSending.
    if (m_SignedIn && !m_UploadService.isEmpty())
        emit connection().fileSendingChanged(true);
}

// The first service that fits is kept; later ones return at once. It must both list the upload
// feature and have the identity store/file.
void FileDomain::onServiceInfo(const QString& jid, const QXmppDiscoveryIq& info)
{
    if (!m_UploadService.isEmpty() || !info.features().contains(UploadNs))
        return;
    const QList<QXmppDiscoveryIq::Identity> identities = info.identities();
    const bool stores
        = std::any_of(identities.cbegin(), identities.cend(), [](const QXmppDiscoveryIq::Identity& identity) {
              return identity.category() == QLatin1String("store") && identity.type() == QLatin1String("file");
          });
    if (!stores)
        return;
    m_UploadService = jid;
    m_SizeLimit = -1;
    bool uploadForm = false;
    // A const copy: a temporary form's fields() is a reference into it.
    const QXmppDataForm form = info.form();
    // A max-file-size field is read only after a FORM_TYPE of UploadNs, so the fields of another
    // kind of form set no limit. A value that is no number becomes 0, which offer() treats like
    // -1: no limit.
    for (const QXmppDataForm::Field& field : form.fields()) {
        if (field.key() == QLatin1String("FORM_TYPE"))
            uploadForm = field.value().toString() == UploadNs;
        else if (uploadForm && field.key() == QLatin1String("max-file-size"))
            m_SizeLimit = field.value().toLongLong();
    }
}

void FileDomain::fillSignIn(Backend::SignInResult& result)
{
    result.fileTransfer = true;
    result.fileSending = !m_UploadService.isEmpty();
}

// OfferFile creates a transfer; the other kinds name an existing one by id and share the lookup in
// answer().
void FileDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    Q_UNUSED(secret)
    if (kind == Request::OfferFile)
        offer(id, payload);
    else
        answer(id, kind, payload);
}

// A negative transferred and a reason of NotRejected leave the record's own values as they are, so
// a caller passes only what changes. An unknown id emits nothing and returns false. After a call
// with a state that isn't pending, references and iterators to the entry are no longer valid.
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
    // Copied because record refers into m_Transfers and the entry may be erased next. The event
    // goes out last, when the table is already up to date for a listener that sends a new request.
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
    if (m_UploadService.isEmpty() || name.isEmpty() || !file.isFile() || !file.isReadable())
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
    // Stored before the answer goes out, so that a cancel sent in response finds the transfer.
    // record still refers to the local transfer, not to the stored copy, and stays valid below
    // whatever happens to the table.
    m_Transfers.insert(record.id, transfer);
    connection().answer(id, QVariant::fromValue(record));

    const QString transferId = record.id;
    // With a limit of 1000 a file of 1000 bytes goes on and one of 1001 is cancelled without
    // asking for a slot. The change is queued so that the client has the answer with the id before
    // the event about it.
    if (m_SizeLimit > 0 && record.size > m_SizeLimit) {
        later([this, transferId] { change(transferId, Ft::Cancelled, -1, Ft::SizeTooLarge); });
        return;
    }
    QXmppHttpUploadRequestIq request;
    request.setType(QXmppIq::Get);
    request.setTo(m_UploadService);
    request.setFileName(name);
    request.setSize(record.size);
    request.setContentType(QMimeDatabase().mimeTypeForFile(file));
    // The callback carries the id only: the user may cancel while the service is still working,
    // and onSlot() then finds no transfer and stops.
    const bool sent = connection().iqRequests().send(
        request, [this, transferId](const QDomElement& answer) { onSlot(transferId, answer); });
    if (!sent)
        later([this, transferId] { change(transferId, Ft::Failed); });
}

// Only the upload service answers (IqRequests): a slot from anyone else never carries the file.
void FileDomain::onSlot(const QString& id, const QDomElement& answer)
{
    if (!m_Transfers.contains(id))
        return;
    if (!IqRequests::isResult(answer)) {
        ZU_LOG_INFO << "The upload service refused a slot";
        change(id, Ft::Failed);
        return;
    }
    QXmppHttpUploadSlotIq slot;
    slot.parse(answer);
    // Both addresses have to be https: the file goes to the first, and the party is sent the
    // second. One plain http address among them is enough to report InsecureAddress; other
    // unusable ones, such as an address without a host, fail without a reason.
    if (!isSecureAddress(slot.putUrl()) || !isSecureAddress(slot.getUrl())) {
        const bool plain = isPlainWebAddress(slot.putUrl()) || isPlainWebAddress(slot.getUrl());
        ZU_LOG_WARNING << "The upload service gave a slot that is no https address";
        change(id, Ft::Failed, -1, plain ? Ft::InsecureAddress : Ft::NotRejected);
        return;
    }
    upload(id, slot);
}

void FileDomain::upload(const QString& id, const QXmppHttpUploadSlotIq& slot)
{
    // onSlot() has checked that the id exists; for a missing one operator[] would insert an empty
    // transfer.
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
    // The size recorded by offer(), which is also the size the slot was requested for.
    request.setHeader(QNetworkRequest::ContentLengthHeader, transfer.record.size);
    QNetworkReply* reply = m_Network->put(request, file);
    // The network access reads from the file while the upload runs, so the file must live as long
    // as the reply; as its child it is deleted together with it.
    file->setParent(reply);
    // Reply and address are stored before change() emits, so that a cancel set off by the event
    // finds the reply to abort.
    transfer.reply = reply;
    transfer.url = slot.getUrl();
    transfer.mediaType = QMimeDatabase().mimeTypeForFile(transfer.path).name();
    change(id, Ft::Transferring, 0);
    connect(reply, &QNetworkReply::uploadProgress, this, [this, id](qint64 sent, qint64) {
        // Only growth below the full size is reported. For a file of 1000 bytes with 400 recorded,
        // 400 again is skipped, 700 is told, and 1000 is left to the finished handler, which
        // reports the end state.
        const auto found = m_Transfers.constFind(id);
        if (found != m_Transfers.constEnd() && sent > found->record.transferred && sent < found->record.size)
            change(id, Ft::Transferring, sent);
    });
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] {
        reply->deleteLater();
        // The transfer is looked up again because it may have ended since the upload began. The
        // party's message is built only after the upload succeeded, so the address it gets already
        // has the file behind it.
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
        message.setExtensions({sharing(found->record.fileName, found->record.size, found->mediaType, found->url)});
        const bool sent = client().sendPacket(message);
        // Sent sets the count to the full size, which the progress handler leaves out. When the
        // message can't be sent, -1 keeps the last count and the transfer fails although the file
        // was uploaded.
        change(id, sent ? Ft::Sent : Ft::Failed, sent ? found->record.size : -1);
    });
}

// Files offered to the user

void FileDomain::onMessage(const QXmppMessage& message)
{
    // A message without out-of-band data gives an empty QUrl, which is not valid, so ordinary chat
    // messages end at the check below. admitFrom() stands last in that check, so only a message
    // that is otherwise a file offer is put to the sender's allowance.
    const QUrl url(message.outOfBandUrl().trimmed(), QUrl::StrictMode);
    const QString from = bareJidKey(message.from());
    if (!(isSecureAddress(url) || isPlainWebAddress(url)) || from.isEmpty() || from == connection().bareJid()
        || (message.type() != QXmppMessage::Chat && message.type() != QXmppMessage::Normal)
        || account().isGroupSession(account().findSession(from)) || !admitFrom(from, StrangerLimits::FileOffer))
        return;
    // Nothing goes to the sender's address before the user accepts: the size is the offer's own.
    const QString id = offerToUser(message, url, offeredFileSize(message, url));
    if (!isSecureAddress(url)) {
        ZU_LOG_INFO << "A file offered over plain http is refused";
        // The offer itself was emitted by offerToUser(); the refusal follows from the event loop,
        // so the client sees WaitingForUser first and then Cancelled.
        later([this, id] { change(id, Ft::Cancelled, -1, Ft::InsecureAddress); });
    }
}

QString FileDomain::offerToUser(const QXmppMessage& message, const QUrl& url, qint64 size)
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
        // The chat is announced before the transfer, because the transfer's record refers to its
        // session.
        emit connection().chatChanged(chat);
        tellChatBegun(chat);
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
    // Taken from MessageTimes rather than the clock, since a message may be handed over some time
    // after it came (EarlyMessages).
    record.time = MessageTimes::of(client()).sentAt(message);
    // Stored before the event, so that a listener that accepts or rejects at once finds the id.
    m_Transfers.insert(record.id, transfer);
    emit connection().fileTransferChanged(record);
    return record.id;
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
            // Disconnected first because abort() emits finished(), whose handler would report
            // Failed ahead of Cancelled. That handler also does the reply's deleteLater(), so it
            // has to be done here instead.
            found->reply->disconnect(this);
            found->reply->abort();
            found->reply->deleteLater();
        }
        connection().answer(id, transferId);
        later([this, transferId] { change(transferId, Ft::Cancelled); });
        return;
    }
    // Accept and reject apply only to a party's offer still waiting for the user; the user's own
    // upload or a download under way is refused. Cancel is handled above and has no such
    // condition.
    if (!record.incoming || record.state != Ft::WaitingForUser)
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no offer waiting")));
    connection().answer(id, transferId);
    if (kind == Request::RejectFileTransfer) {
        const int reason = payload.value(QStringLiteral("reason")).toInt();
        later([this, transferId, reason] { change(transferId, Ft::Cancelled, -1, reason); });
        return;
    }
    // The transfer may be gone by the time this runs, for example through a cancel queued earlier.
    // change() then returns false and download() is not called, whose m_Transfers[id] would
    // otherwise insert an empty entry.
    later([this, transferId] {
        if (change(transferId, Ft::Accepted) && change(transferId, Ft::Transferring, 0))
            download(transferId);
    });
}

void FileDomain::download(const QString& id)
{
    Transfer& transfer = m_Transfers[id];
    // An http offer can still get here if it is accepted during its own offer event, ahead of the
    // refusal that onMessage() queues. That refusal then finds no transfer and does nothing.
    if (!isSecureAddress(transfer.url)) {
        change(id, Ft::Failed, -1, Ft::InsecureAddress);
        return;
    }
    // Never more than the offer told, or than the bound of an offer that told no size: a sender's
    // server could otherwise fill the user's disk.
    const bool sized = transfer.record.size >= 0;
    // An offer of 1000 bytes gives a limit of 1000, and one of 0 bytes a limit of 0, so that a
    // single byte stops it. Only a size of -1 falls back to the general bound.
    const qint64 limit = sized ? transfer.record.size : s_UnsizedDownloadLimit;
    QNetworkReply* reply = m_Network->get(QNetworkRequest(transfer.url));
    transfer.reply = reply;
    // Cutting the connections first keeps abort() from running the finished handler, which would
    // report a plain failure before the state chosen below. change() then removes the transfer,
    // which is how the callers' later lookups notice the stop.
    const auto stop = [this, id, reply, sized, limit] {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        ZU_LOG_WARNING << "A file offered " << (sized ? "with its size" : "without a size") << " brings more than "
                       << limit << " bytes: stopped";
        // A file over the bound is too large; one over the size its offer told is not what was offered.
        change(id, sized ? Ft::Failed : Ft::Cancelled, -1, sized ? Ft::NotRejected : Ft::SizeTooLarge);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, limit, stop] {
        bool known = false;
        // Lets an oversized download end before its data is read. Without a Content-Length header
        // known stays false, and the bound is kept by the count in pass.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > limit)
            stop();
    });
    const auto pass = [this, id, reply, limit, stop] {
        const QByteArray chunk = reply->readAll();
        const auto found = m_Transfers.constFind(id);
        if (chunk.isEmpty() || found == m_Transfers.constEnd())
            return;
        // Counted before anything is handed on: with a limit of 1000 and 900 received, a chunk of
        // 100 passes, while one of 150 makes 1050 and stops the transfer without delivering any of
        // that chunk.
        const qint64 transferred = found->record.transferred + chunk.size();
        if (transferred > limit) {
            stop();
            return;
        }
        // The data goes out before the new count, so the count never runs ahead of what the client
        // was given. found is not used after this, since a listener may alter the table; change()
        // looks the id up afresh.
        emit connection().fileTransferData(id, chunk);
        change(id, Ft::Transferring, transferred);
    };
    connect(reply, &QNetworkReply::readyRead, this, pass);
    connect(reply, &QNetworkReply::finished, this, [this, id, reply, pass] {
        reply->deleteLater();
        if (!m_Transfers.contains(id))
            return;
        // Takes what is still in the reply's buffer, so that the last bytes reach the client
        // before Received.
        if (succeeded(reply))
            pass();
        // The last part may have gone over the bound.
        if (!m_Transfers.contains(id))
            return;
        if (!succeeded(reply)) {
            ZU_LOG_INFO << "The download of a file failed: " << reply->errorString();
            change(id, Ft::Failed);
            return;
        }
        // No count is passed: transferred already holds the sum of the chunks that pass delivered.
        change(id, Ft::Received);
    });
}

} // namespace Xmpp
} // namespace Vorn
