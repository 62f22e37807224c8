/*
 * Finds the server's room service, reads the room lists through a RoomDirectory and remembers the
 * names they carry. The first fetch starts on discovery, and its lists are either emitted or
 * stored for fillSignIn, depending on whether onSignedIn came first. Later requests go through
 * list(), which needs the directory that discovery creates. Names are keyed by roomKey, so
 * lookups, renames and removals meet on the same entry.
 */
#include "vorn/xmpp/rooms_list.h"

#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/muc_stanzas.h"
#include "vorn/xmpp/service_discovery.h"
#include "zu/core/logging/logging.h"

#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

using Backend::RequestError;
using Backend::RoomRecord;

RoomsList::RoomsList(DomainHost& connection)
    : m_Connection(connection)
{
}

void RoomsList::onServicesDiscovered()
{
    const QString service = m_Connection.discovery().service(QStringLiteral("conference"), QStringLiteral("text"));
    if (service.isEmpty())
        ZU_LOG_INFO << "The XMPP server offers no room service";
    // Made even when the service is empty, so serviceKnown() means that discovery has finished,
    // not that the server offers rooms.
    m_Directory = std::make_unique<RoomDirectory>(m_Connection.iqRequests(), service);
    m_Directory->fetch([this](const QList<RoomRecord>& rooms, const QList<RoomRecord>& publicRooms, bool ok) {
        // A failure is only logged here: whatever lists came are still passed on, whereas list()
        // refuses its request.
        if (!ok)
            ZU_LOG_WARNING << "The XMPP server did not list the user's rooms";
        remember(rooms);
        remember(publicRooms);
        if (m_SignedIn) {
            emit m_Connection.roomsListed(rooms, publicRooms);
            return;
        }
        m_SignInRooms = rooms;
        m_SignInPublicRooms = publicRooms;
    });
}

void RoomsList::fillSignIn(Backend::SignInResult& result) const
{
    result.rooms = m_SignInRooms;
    result.publicRooms = m_SignInPublicRooms;
}

QString RoomsList::service() const
{
    return m_Directory ? m_Directory->service() : QString();
}

// Compares the whole domain without regard to case, so a subdomain of the service does not match.
// While the service is empty the result is false.
bool RoomsList::isOwnServiceRoom(const QString& roomJid) const
{
    const QString own = service();
    return !own.isEmpty() && QXmppUtils::jidToDomain(roomJid).compare(own, Qt::CaseInsensitive) == 0;
}

void RoomsList::list(int id)
{
    if (!m_Directory) {
        m_Connection.refuse(id, RequestError(RequestError::Unavailable));
        return;
    }
    m_Directory->fetch([this, id](const QList<RoomRecord>& rooms, const QList<RoomRecord>& publicRooms, bool ok) {
        if (!ok) {
            m_Connection.refuse(id, RequestError(RequestError::Unavailable, QStringLiteral("rooms not listed")));
            return;
        }
        remember(rooms);
        remember(publicRooms);
        m_Connection.answer(id,
            QVariantMap {{QStringLiteral("rooms"), QVariant::fromValue(rooms)},
                {QStringLiteral("publicRooms"), QVariant::fromValue(publicRooms)}});
    });
}

// Adds or overwrites and does not clear: a room missing from a later list keeps its name until
// forgetName.
void RoomsList::remember(const QList<RoomRecord>& rooms)
{
    for (const RoomRecord& record : rooms)
        m_Names.insert(roomKey(record.jid), record.name);
}

QString RoomsList::name(const QString& jid) const
{
    return m_Names.value(roomKey(jid), jid);
}

bool RoomsList::hasName(const QString& jid) const
{
    return m_Names.contains(roomKey(jid));
}

void RoomsList::setName(const QString& jid, const QString& name)
{
    m_Names.insert(roomKey(jid), name);
}

void RoomsList::forgetName(const QString& jid)
{
    m_Names.remove(roomKey(jid));
}

} // namespace Xmpp
} // namespace Vorn
