#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/sim/domain.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>

namespace Vorn {
namespace Sim {

// How the chat domain and its transfers know a party: trimmed, in lower case.
QString chatAddressKey(const QString& address);
// A fixture's list of parties, each so known; empty entries left out.
QStringList chatAddressKeys(const QJsonValue& value);

// The chat domain's file transfers: the user's offers in a one-to-one chat (the party accepts after
// a second, or declines), the offers parties make to the user, each transfer's steps of data to its
// end, and the fixture's offers that come after the first sign-in. The chat domain owns it, finds
// the chat a transfer runs in, and documents the fixture members it reads ("declineFiles",
// "offers", "offerTimeoutMs", "stepMs", "chunk").
class ChatFileTransfers
{
public:
    // The party offers the user a file in the chat with it, which the chat domain finds or starts;
    // the transfer's id.
    using OfferToUser = std::function<QString(
        const QString& user, const QString& from, const QString& fileName, qint64 size, const QString& fromName)>;

    // What an account's fixture says of its transfers.
    struct Settings
    {
        struct Offer
        {
            QString from;
            QString name;
            QString file;
            qint64 size = 0;
            int afterMs = 30000;
            int everyMs = 0;
        };
        QSet<QString> declineFiles; // by lower-case address
        QList<Offer> offers;
        int offerTimeoutMs = 120000;
        int stepMs = 100;
        int chunk = 65536;
    };

    ChatFileTransfers(DomainHost& host, OfferToUser offerToUser);

    // Reads the transfer members of an account's "chat" section; false with the reason when broken.
    static bool readSettings(const QString& user, const QJsonObject& section, Settings& settings, QString* error);
    void setSettings(const QString& user, const Settings& settings);

    // OfferFile in the one-to-one chat; AcceptFileTransfer, RejectFileTransfer, CancelFileTransfer.
    Domain::Answer offerFromUser(const QString& user, const ChatRecord& chat, const Request& request);
    Domain::Answer answer(const QString& user, const Request& request);
    // A party offers the user a file in the chat (contents as ChatDomain::offerFile); its id.
    QString offerToUser(
        const QString& user, const ChatRecord& chat, const QString& fileName, qint64 size, const QByteArray& contents);
    // The first sign-in starts the fixture's offers.
    void userSignedIn(const QString& user);

    bool fail(const QString& user, const QString& id);
    // The service stops the transfer as too large (Cancelled, SizeTooLarge), as a back end's bound does.
    bool stopAsTooLarge(const QString& user, const QString& id);
    bool timeOut(const QString& user, const QString& id);
    // Every transfer of the user, in the order they began.
    QList<FileTransferRecord> transfers(const QString& user) const;
    // Those not ended yet, for the sign-in result.
    QList<FileTransferRecord> pending(const QString& user) const;

private:
    struct Transfer
    {
        FileTransferRecord record;
        QByteArray contents; // of an incoming file
        bool madeUp = false; // contents made up to the offered size
    };
    struct Account
    {
        Settings settings;
        QHash<QString, Transfer> transfers; // by id
        bool started = false;
    };

    Account* account(const QString& user);
    const Account* account(const QString& user) const;
    void later(int ms, const std::function<void()>& step) const;
    // Changes the transfer and tells the user; false when it is gone.
    bool change(const QString& user, const QString& id, const std::function<void(FileTransferRecord&)>& apply);
    // The accepted transfer moves on, one step of data at a time, to its end.
    void run(const QString& user, const QString& id);
    void step(const QString& user, const QString& id);
    void scheduleOffer(const QString& user, const Settings::Offer& offer, int afterMs);

    DomainHost& m_Host;
    OfferToUser m_OfferToUser;
    QHash<QString, Account> m_Accounts; // by account user
    int m_LastTransfer = 0;
};

} // namespace Sim
} // namespace Vorn
