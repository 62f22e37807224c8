/*
 * Sorts chat rooms into two kinds by how their address begins, ignoring case.
 */
#include "vorn/services/xmpp/xmpp_jid_validator.h"

namespace Vorn {
namespace Services {
namespace Xmpp {

int XmppJidValidator::getRoomType(const QString& roomJidOrUserPart)
{
    const QString userPart = roomJidOrUserPart.section(QLatin1Char('@'), 0, 0);
    return userPart.startsWith(privateGroupChatPrefix(), Qt::CaseInsensitive) ? PrivateGroupChat : NamedRoom;
}

QString XmppJidValidator::privateGroupChatPrefix()
{
    return QStringLiteral("private-");
}

} // namespace Xmpp
} // namespace Services
} // namespace Vorn
