#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Vorn {
namespace History {

// One entry of the user's communications history as the service keeps it: a chat, a call log or
// a voice mail.
struct Record
{
    enum Type {
        Chat = 0,
        Call = 1,
        VoiceMail = 2,
    };

    Type type = Chat;
    // The service's id of the entry, unique per user; what the program names when it asks about it.
    QString id;
    QString address; // the other party's IM address or number
    QString name; // the other party's name as the service knows it; may be empty
    QDateTime time;
    bool incoming = true;
    bool missed = false; // a call that nobody answered
    bool unread = false; // not yet seen: a new chat, a missed call, a new voice mail
    bool video = false;
    bool fax = false; // a voice-mail entry that holds a fax
    int duration = 0; // seconds
    // The recording of a voice mail as the service stores it (a file name of its own, see
    // Sim::VoiceMailMediaDomain); empty when the entry has none.
    QString media;
    // Came as a live event of a session (a call that ended, a message that came): what the user
    // did. The program keeps it even when a later list of the service no longer names it; the
    // service never sets it.
    bool local = false;
};

} // namespace History
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::History::Record)
Q_DECLARE_METATYPE(QList<Vorn::History::Record>)
