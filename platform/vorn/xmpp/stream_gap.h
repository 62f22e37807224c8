#pragma once

#include <QDateTime>
#include <QHash>
#include <QQueue>
#include <QSet>
#include <QString>

#include <utility>

namespace Vorn {
namespace Xmpp {

// What a lost stream may have taken with it, kept for the account's reconnections in the run (see
// ChatCatchUp, ChatSending): how far the user's archive on the server has been read (ArchiveCatchUp
// goes on from the mark), the user's one-to-one messages the server has not been seen to take, and
// the chat messages shown so far, so that one handed over again (by the archive, by the server's
// offline store) shows once.
class StreamGap
{
public:
    // How many shown messages are remembered: the newest.
    static constexpr int MaxShown = 4000;

    // A message of the user's that went out on a stream which ended before the server answered
    // what came after it.
    struct Unconfirmed
    {
        int session = 0;
        QString address; // bare, lower case
        QString text;
    };

    // A new sign-in of the user, at that time: nothing of an earlier session is made good.
    void reset(const QDateTime& signingIn);
    // True for the first connection after reset() that asks: what the archive holds then is the
    // user's history, not a gap.
    bool takeFirstConnection() { return std::exchange(m_FirstConnection, false); }
    // When the user signed in: without a mark, a reconnection reads the archive from then on.
    const QDateTime& signedInAt() const { return m_SignedInAt; }

    // Whether the archive has been read up to some point in this run; the mark is the id of the
    // last message read there, empty when the archive held nothing then.
    bool hasMark() const { return m_Marked; }
    const QString& mark() const { return m_Mark; }
    void setMark(const QString& id);
    void forgetMark();

    void addUnconfirmed(const QString& id, const Unconfirmed& message) { m_Unconfirmed.insert(id, message); }
    // False when it was not waiting.
    bool confirm(const QString& id) { return m_Unconfirmed.remove(id) > 0; }
    const QHash<QString, Unconfirmed>& unconfirmed() const { return m_Unconfirmed; }

    // False when the message of that sender (bare JID) with that id has been shown before in the
    // run; else it counts as shown from now on. A message without an id is always new.
    bool firstShowing(const QString& from, const QString& id);

private:
    bool m_FirstConnection = true;
    QDateTime m_SignedInAt;
    bool m_Marked = false;
    QString m_Mark;
    QHash<QString, Unconfirmed> m_Unconfirmed; // by message id
    QSet<QString> m_Shown;
    QQueue<QString> m_ShownOrder; // oldest first
};

} // namespace Xmpp
} // namespace Vorn
