#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/backend/request.h"
#include "vorn/xmpp/room_occupants.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Xmpp {

struct MucMessage;

// A room the user is in or on the way into, as the rooms domain keeps it.
struct JoinedRoom
{
    QString jid;
    QString nick; // the user's in it
    QString password; // while joining only, for a second try under another nick
    bool joined = false;
    bool retried = false;
    bool chatOpen = false; // JoinRoom asked: the user's group chat runs
    bool rejoin = false; // going back in after a reconnection, unasked
    bool created = false; // made by CreateRoom and not configured since
    int startRequest = 0; // the StartChat that makes this private room
    QStringList invitees; // whom that chat invites once the room is open
    QList<int> joinRequests; // JoinRoom requests waiting for the room's answer
    int createRequest = 0;
    QString createName;
    QString subject;
    QString affiliation; // the user's
    RoomOccupants occupants;
    // The room tells what it kept after the user's own presence and before its subject.
    bool historyComing = false;

    // The user in the room, for the occupants' addresses; trusted: whether the room is believed.
    RoomOccupants::View view(const QString& userJid, bool trusted) const { return {jid, nick, userJid, trusted}; }
    // Why the room refused the user's join, by the condition of its error.
    Vorn::Backend::RequestError::Code refusalOf(const QString& condition) const;
    // Dates a message of the room as it arrives (now): a line of the room's history, said when its stamp says
    // (though never later than now), only while the history comes and with the room's own stamp; any other
    // stamp counts only near the arrival, as a one-to-one sender's does (MessageTimes), else the arrival is
    // the time. The subject, or a line without a stamp, ends the history.
    void date(MucMessage& message, const QDateTime& now);
    // A line said in the room, kept under an id the program makes: from the trusted room's archive id,
    // so that the same line read again stays one line, else new. What the room kept from before is
    // said by whoever had the nickname then: known by it alone.
    Vorn::Backend::ChatMessageRecord lineOf(
        const MucMessage& message, const RoomOccupants::View& view, int session) const;
};

} // namespace Xmpp
} // namespace Vorn
