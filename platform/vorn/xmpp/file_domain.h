#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/xmpp/domain.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

#include <functional>

class QDomElement;
class QNetworkAccessManager;
class QNetworkReply;
class QXmppDiscoveryIq;
class QXmppHttpUploadSlotIq;
class QXmppMessage;

namespace Vorn {
namespace Xmpp {

// Files in one-to-one chats. The user's files go over the server's HTTP file upload, where the
// server has one (found by the connection's service discovery: an item of the user's own server
// that says it is one). The sign-in says that the service carries files (those offered to the user
// need no service of the server) and whether the user can send them (fileSending); the services'
// answers may come after the sign-in, and fileSendingChanged then tells an upload service found;
// OfferFile waits for them (waitsForServices). Without one no chat offers Send File. Only that service's
// answers count: a slot from anyone else never carries the user's file.
//
// OfferFile (with the local file's "path") asks the upload service for a slot, sends the file there
// with an HTTP PUT, then sends the party a message carrying the file's address (body and
// out-of-band data): Offered, Transferring as the data goes, Sent; a file over the service's size
// limit is cancelled as too large; a slot that is not https fails (InsecureAddress). The message
// also carries the file's name and size as stateless file sharing. A message from a party that
// carries an https address as out-of-band data (the chat domain shows its text as any other) also
// offers the user that file: its name is the address's last part, its size the one the message's
// file sharing gives for that address, else unknown (-1); nothing is asked of the address before
// the user accepts; a sender outside the roster has an allowance of offers a minute
// (Domain::admitFrom), and one over it is dropped. An http address is offered and at once refused (Cancelled,
// InsecureAddress), so that the user sees why. AcceptFileTransfer fetches the file (fileTransferData, then Received),
// never more of it than its offer told: more than that fails the transfer (Failed); an offer that told no size brings
// at most UnsizedDownloadLimit, and one over it is cancelled as too large (Cancelled, SizeTooLarge), also when the
// server's answer says so before its first byte;
// Reject tells the party nothing (the file stays where it is); Cancel stops an upload or a download. The transfers
// belong to the connection: a reconnection ends those under way. The name of a file a party offers at url, as its offer
// carries it: the last part of the address's path, decoded; "file" without one. Only ever a sender's name
// (FTAdapter::safeFileName).
QString offeredFileName(const QUrl& url);
// The size the message's file sharing gives for the file at url; -1 when it gives none.
qint64 offeredFileSize(const QXmppMessage& message, const QUrl& url);

class FileDomain : public Domain
{
    Q_OBJECT
public:
    explicit FileDomain(DomainHost& connection);
    ~FileDomain() override;

    QList<Vorn::Backend::Request::Kind> kinds() const override;
    void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    void fillSignIn(Vorn::Backend::SignInResult& result) override;
    void onServicesDiscovered() override;
    bool waitsForServices(Vorn::Backend::Request::Kind kind) const override
    {
        return kind == Vorn::Backend::Request::OfferFile;
    }
    void onSignedIn() override { m_SignedIn = true; }

    // Makes the network access of the domains made afterwards (the fuzzer's file servers); an
    // empty function: the real network.
    using NetworkMaker = std::function<QNetworkAccessManager*(QObject* parent)>;

    // The most a file whose offer told no size may bring; tests set a smaller bound.
    static constexpr qint64 UnsizedDownloadLimit = qint64(512) * 1024 * 1024;

private:
    // Tests set the network maker and the bound (tests/support/xmpp_test_tuning.h).
    friend struct TestTuning;
    static NetworkMaker& networkMaker();
    static qint64 s_UnsizedDownloadLimit;

    struct Transfer
    {
        Vorn::Backend::FileTransferRecord record;
        QUrl url; // where the file is (or goes)
        QString path; // the user's file, for an upload
        QString mediaType; // of the user's file
        QPointer<QNetworkReply> reply;
    };

    void offer(int id, const QVariantMap& payload);
    void answer(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload);
    void upload(const QString& id, const QXmppHttpUploadSlotIq& slot);
    // The new offer's id.
    QString offerToUser(const QXmppMessage& message, const QUrl& url, qint64 size);
    void onMessage(const QXmppMessage& message);
    void onSlot(const QString& id, const QDomElement& answer);
    void onServiceInfo(const QString& jid, const QXmppDiscoveryIq& info);
    void download(const QString& id);
    // Changes the transfer and tells the client; false when it is gone.
    bool change(const QString& id, int state, qint64 transferred = -1, int rejectReason = 0);
    // Events the user's own request brings follow its answer, from the event loop.
    void later(const std::function<void()>& event);

    QNetworkAccessManager* m_Network; // a child
    QString m_UploadService; // its JID, an item of the user's own server
    qint64 m_SizeLimit = -1; // none told
    bool m_SignedIn = false;
    QHash<QString, Transfer> m_Transfers; // by id
};

} // namespace Xmpp
} // namespace Vorn
