#pragma once

#include <QDomElement>

#include <QXmppClientExtension.h>

#include <functional>

namespace Vorn {
namespace Xmpp {

// Lets its owner take the presences and messages it alone handles (a room's) before the client's
// other handlers see them. Installed first among the client's extensions.
class StanzaClaim : public QXmppClientExtension
{
    Q_OBJECT
public:
    // True when the stanza was handled and nobody else is to see it.
    using Claim = std::function<bool(const QDomElement& stanza)>;

    explicit StanzaClaim(Claim claim)
        : m_Claim(std::move(claim))
    {
    }

    bool handleStanza(const QDomElement& stanza) override
    {
        return stanza.tagName() != QLatin1String("iq") && m_Claim(stanza);
    }

private:
    Claim m_Claim;
};

} // namespace Xmpp
} // namespace Vorn
