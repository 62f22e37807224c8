#pragma once

#include "vorn/backend/chat_record.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSaveFile;

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Requests {
class RequestChannel;
}
namespace Data {

// One file transfer of a one-to-one chat, to or from the user. What the user does with it (accept
// into a file, decline, cancel) is asked of the service; the state changes when the service
// reports them. A received file is written beside its destination as a temporary part and takes
// the destination's name only once complete; a transfer that ends otherwise leaves no part behind.
class FTAdapter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(QString fileName READ getFileName CONSTANT)
    Q_PROPERTY(qint64 size READ getSize CONSTANT)
    Q_PROPERTY(int state READ getState NOTIFY stateChanged)

public:
    // The back ends' numbers (Backend::FileTransferRecord); the chat page tells 1, 3, 12 (pending), 6
    // (running) and the ends apart.
    enum State {
        None = Backend::FileTransferRecord::None,
        Created = Backend::FileTransferRecord::Created,
        Offered = Backend::FileTransferRecord::Offered,
        Accepted = Backend::FileTransferRecord::Accepted,
        Connecting = Backend::FileTransferRecord::Connecting,
        Transferring = Backend::FileTransferRecord::Transferring,
        Sent = Backend::FileTransferRecord::Sent,
        Cancelled = Backend::FileTransferRecord::Cancelled,
        Failed = Backend::FileTransferRecord::Failed,
        TimedOut = Backend::FileTransferRecord::TimedOut,
        WaitingForUser = Backend::FileTransferRecord::WaitingForUser,
        Finishing = Backend::FileTransferRecord::Finishing,
        EncryptionMismatch = Backend::FileTransferRecord::EncryptionMismatch,
        Received = Backend::FileTransferRecord::Received,
    };
    Q_ENUM(State)

    enum RejectReason {
        NotRejected = Backend::FileTransferRecord::NotRejected,
        SizeTooLarge = Backend::FileTransferRecord::SizeTooLarge,
        ExtensionNotAllowed = Backend::FileTransferRecord::ExtensionNotAllowed,
        DeclinedByPeer = Backend::FileTransferRecord::DeclinedByPeer,
        InsecureAddress = Backend::FileTransferRecord::InsecureAddress,
    };
    Q_ENUM(RejectReason)

    enum Direction {
        Receiving = 0,
        Sending = 1,
    };

    // Whether the size (bytes) is over the provider's limit for that direction (ids 173, 174, in
    // kilobytes; none or 0: no limit).
    static bool isFileSizeTooLarge(const Vorn::Configuration::Config* config, qint64 size, bool outgoing);
    // The last part of a sender's file name, without any directory or a name that climbs out of
    // one (also one spelt in percent-encoding, however often), without control or
    // bidirectional-formatting characters (which could disguise its type), never hidden (no
    // leading dot), never a file the desktop runs or reads by its name (a launcher, an autorun
    // file: such a name gets ".txt" added) and at most MaxFileNameBytes long in UTF-8, its
    // extension kept; "file" when nothing usable is left.
    static QString safeFileName(const QString& offered);
    // Below the usual 255 of a file system, leaving room for the temporary part's suffix.
    static constexpr int MaxFileNameBytes = 200;
    // Where a file of that name (safeFileName's) goes in the folder: always inside it, also for a
    // name that begins with ':', which on its own is a path among the program's resources.
    static QString pathInFolder(const QString& folder, const QString& fileName);
    // Whether the state is one the transfer can still leave.
    static bool isPending(int state);

    // ownAddress: the user's, the sender of an outgoing transfer.
    FTAdapter(const Vorn::Backend::FileTransferRecord& record, const QString& ownAddress, QObject* parent = nullptr);
    ~FTAdapter() override;

    QString getId() const { return m_Record.id; }
    // Safe to show and to name a file with (safeFileName of the offered name).
    QString getFileName() const { return m_FileName; }
    // Where the file is on this computer; empty while an incoming file has no destination.
    QString getLocalPath() const { return m_LocalPath; }
    // Negative when the offer did not tell.
    qint64 getSize() const { return m_Record.size; }
    qint64 getTransferred() const { return m_Record.transferred; }
    int getPercent() const;
    QDateTime getTimeStamp() const { return m_Record.time; }
    State getState() const { return State(m_Record.state); }
    int getDirection() const { return m_Record.incoming ? Receiving : Sending; }
    QString getSenderId() const { return m_Record.incoming ? m_Record.address : m_OwnAddress; }
    QString getRemotePartyId() const { return m_Record.address; }
    int getSessionId() const { return m_Record.session; }
    // A transfer of this session, which the service still knows; not one read from the history.
    bool isUsable() const;
    bool isRejectedByExtension() const { return m_Record.rejectReason == ExtensionNotAllowed; }
    RejectReason getRejectReason() const { return RejectReason(m_Record.rejectReason); }
    const Vorn::Backend::FileTransferRecord& record() const { return m_Record; }

    // Platform side: the channel the transfer asks the service through (null: from the history),
    // where an outgoing file lies, the service's changes and the data of an incoming file.
    void attach(Vorn::Requests::RequestChannel* requests);
    void setLocalPath(const QString& path) { m_LocalPath = path; }
    // The most an incoming file may bring (the provider's limit, bytes; 0: none) besides its size.
    void setReceiveLimit(qint64 bytes) { m_ReceiveLimit = bytes; }
    void apply(const Vorn::Backend::FileTransferRecord& record);
    void receiveData(const QByteArray& chunk);

public slots:
    // Takes the offered file into path (a file, or a folder that gets the offered name).
    void accept(const QString& path);
    void reject();
    // Stops the transfer: byUser false when a rule of the client's stops it (too large).
    void cancelTransfer(bool byUser = true);

signals:
    void stateChanged(Vorn::Data::FTAdapter::State state);
    void progressChanged(QString id, int percent, qint64 bytes);
    void transferRejected(Vorn::Data::FTAdapter::RejectReason reason);

private:
    void ask(int kind, const QVariantMap& payload);
    void discardPart();
    bool completeFile();

    Vorn::Backend::FileTransferRecord m_Record;
    QString m_OwnAddress;
    QString m_FileName;
    QString m_LocalPath;
    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    std::unique_ptr<QSaveFile> m_Part;
    bool m_CancelAsked = false;
    // An incoming file is held to what was offered: its size (when told), and the bytes counted as
    // they come.
    qint64 m_OfferedSize;
    qint64 m_Received = 0;
    bool m_Overrun = false; // brought more than allowed: cancelled, however the service ends it
    qint64 m_ReceiveLimit = 0;
};

} // namespace Data
} // namespace Vorn
