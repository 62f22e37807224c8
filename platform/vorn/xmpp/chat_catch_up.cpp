#include "vorn/xmpp/chat_catch_up.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/archive_catch_up.h"
#include "vorn/xmpp/chat_sending.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/stream_gap.h"

#include <QXmppClient.h>
#include <QXmppMamManager.h>
#include <QXmppMessage.h>

#include <utility>

namespace Vorn {
namespace Xmpp {

ChatCatchUp::ChatCatchUp(
    DomainHost& connection, QXmppMamManager& archive, ChatSending& sending, Show show, QObject* parent)
    : QObject(parent)
    , m_Connection(connection)
    , m_Archive(&archive)
    , m_Sending(sending)
    , m_Show(std::move(show))
{
}

bool ChatCatchUp::isAsking(const QString& queryId) const
{
    return m_Reader && m_Reader->isAsking(queryId);
}

void ChatCatchUp::onReceived(const QXmppMessage& message)
{
    // The archive's id of what this stream received: a later reconnection reads on from there. On
    // the first connection also before the archive told its end: a stream lost before that answer
    // would leave the reconnection to read from the sign-in's time, which the server rounds to the
    // second, and show again what an earlier session was given then.
    if ((m_CaughtUp || m_FirstConnection) && !message.stanzaId().isEmpty()
        && bareJidKey(message.stanzaIdBy()) == m_Connection.bareJid())
        m_Connection.account().gap.setMark(message.stanzaId());
}

void ChatCatchUp::onSignedIn(bool offered)
{
    if (!offered) {
        // Nothing tells whether the server took them: sent again, the party's client sees the id
        // twice. After what the server kept is handed over: a receipt among it spares the message.
        m_CaughtUp = true;
        QMetaObject::invokeMethod(
            this, [this] { m_Sending.sendUnconfirmed(); }, Qt::QueuedConnection);
        return;
    }
    if (!m_Reader)
        m_Reader = new ArchiveCatchUp(*m_Archive, m_Connection.iqRequests(), this);
    const QPointer<ChatCatchUp> guarded(this);
    StreamGap& gap = m_Connection.account().gap;
    m_FirstConnection = gap.takeFirstConnection();
    if (m_FirstConnection) {
        // What the archive holds now is the user's history, not a gap.
        m_Reader->findLast([guarded](bool ok, const QList<QXmppMessage>& messages, const QString& last) {
            Q_UNUSED(messages)
            if (!guarded || !guarded->m_Connection.xmppClient()->isConnected())
                return;
            if (ok)
                guarded->m_Connection.account().gap.setMark(last);
            guarded->m_CaughtUp = true;
        });
        return;
    }
    // Without a mark (lost before the archive told it), from the sign-in on; the server's clock
    // decides, so a clock far ahead of it misses what came first.
    m_Reader->readAfter(gap.mark(), gap.hasMark() ? QDateTime() : gap.signedInAt(),
        [guarded](bool ok, const QList<QXmppMessage>& messages, const QString& last) {
            if (guarded)
                guarded->onCaughtUp(ok, messages, last);
        });
}

void ChatCatchUp::onCaughtUp(bool ok, const QList<QXmppMessage>& messages, const QString& last)
{
    if (!m_Connection.xmppClient()->isConnected())
        return;
    Account& account = m_Connection.account();
    for (const QXmppMessage& message : messages) {
        const QString from = bareJidKey(message.from());
        if (from == m_Connection.bareJid()) {
            // The server took the user's message before the stream went.
            m_Sending.confirmArchived(message.id());
            continue;
        }
        const bool chatMessage = message.type() == QXmppMessage::Chat || message.type() == QXmppMessage::Normal;
        if (!chatMessage || message.body().trimmed().isEmpty() || !from.contains(QLatin1Char('@'))
            || !message.mucInvitationJid().isEmpty() || account.isGroupSession(account.findSession(from)))
            continue;
        m_Show(message, from, message.stamp().isValid() ? message.stamp().toUTC() : QDateTime::currentDateTimeUtc());
    }
    if (ok) {
        account.gap.setMark(last);
    } else {
        // A refused reading (an archive that no longer knows the mark): the next reconnection
        // reads from the sign-in on.
        account.gap.forgetMark();
    }
    m_CaughtUp = true;
    m_Sending.sendUnconfirmed();
}

} // namespace Xmpp
} // namespace Vorn
