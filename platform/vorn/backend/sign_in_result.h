#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/backend/chat_record.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/history/record.h"
#include "vorn/backend/room_record.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace Vorn {
namespace Backend {

// What a client receives when the service accepts the user: everything it needs to start the
// session, gathered from every domain. It never holds the password.
struct SignInResult
{
    // session
    QString user; // the user name as the service spells it
    QString displayName;
    QStringList services; // of "sip", "xmpp", "ivq"
    QList<int> subSessionsDown; // Backend::SubSessionType values the service has down now
    QList<int> subSessionsStopped; // those of subSessionsDown that the user stopped (StopSubSession)
    QMap<int, QString> subSessionHosts; // the host each sub-session connects to, by its type
    // contacts and presence
    Vorn::Contacts::ContactRecord own; // id 0, with the user's own presence
    QList<Vorn::Contacts::ContactRecord> contacts;
    QStringList groups;
    // the user's own location as last published, where the network puts the connection, and the
    // user's picture (PNG data); each empty when there is none
    QVariantMap publishedLocation;
    QVariantMap networkLocation;
    QByteArray ownAvatar;
    // the presence service holds the user's chat and presence offline on purpose
    bool offlineMode = false;
    // history
    QList<Vorn::History::Record> history;
    int messageWaiting = 0; // voice messages not yet heard
    // chat rooms
    QList<RoomRecord> rooms;
    QList<RoomRecord> publicRooms; // rooms anyone may join
    RoomRecord myRoom; // the user's My Room; no jid without one
    bool myRoomGuests = false; // My Room admits guests through an invitation link
    // What a reconnection signs in with instead of the password (see SessionDomain); never logged.
    QString ticket;
    // call settings: the services the account has besides the supplementary services (which come
    // with "ivq")
    bool anywhere = false;
    bool simultaneousRing = false;
    // the account has a company directory to search
    bool directory = false;
    // the busy lamp: whether the account has it, and the monitored lines (BlfDomain::Line maps)
    bool busyLamp = false;
    QVariantList busyLampLines;
    // the calls under way
    QList<CallRecord> calls;
    // the chats under way and the file transfers not yet ended; whether the service carries files
    // (without, the session has no file transfers), and whether the user can send one now (without,
    // a chat offers no Send File; Connection::fileSendingChanged tells a later change)
    QList<ChatRecord> chats;
    QList<FileTransferRecord> fileTransfers;
    bool fileTransfer = true;
    bool fileSending = true;
    // the telephone service's codes: retrieving a parked call, pulling a call from another device
    QString retrieveCallParkCode;
    QString callPullCode;
    // the security classifications a call can take, in the service's order; none without the feature
    QStringList callClassifications;
    // presence requests waiting for an answer (maps of jid and name), and whether the account has
    // presence rules
    QVariantList presenceRequests;
    bool presenceRules = false;
    // the user is a call-centre agent
    bool callCentreAgent = false;

    bool hasService(const QString& service) const { return services.contains(service); }
};

} // namespace Backend
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Backend::SignInResult)
