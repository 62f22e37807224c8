#include "vorn/xmpp/kept_messages.h"

#include "zu/core/logging/logging.h"

#include <utility>

namespace Vorn {
namespace Xmpp {

void KeptMessages::keep(const QList<ReceivedMessage>& messages)
{
    int taken = 0;
    for (const ReceivedMessage& message : messages) {
        const int size = message.stanza.toString(-1).size();
        // The rest go too, so that what is kept has no gaps.
        if (m_Messages.size() >= m_MaxMessages || size > m_MaxCharacters - m_Characters)
            break;
        m_Messages.append(message);
        m_Characters += size;
        ++taken;
    }
    const int dropped = int(messages.size()) - taken;
    if (dropped > 0)
        ZU_LOG_WARNING << dropped << " messages of failed sign-ins dropped: " << m_Messages.size()
                       << " are kept for the next sign-in already";
}

QList<ReceivedMessage> KeptMessages::take()
{
    m_Characters = 0;
    return std::exchange(m_Messages, {});
}

} // namespace Xmpp
} // namespace Vorn
