#pragma once

#include <QDomElement>
#include <QPointer>

#include <QXmppClient.h>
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

// A claim first among a client's extensions for as long as this lives: a claim calls into its
// owner, which it must not outlive.
class InstalledClaim
{
public:
    InstalledClaim(QXmppClient& client, StanzaClaim::Claim claim)
        : m_Client(&client)
        , m_Claim(new StanzaClaim(std::move(claim)))
    {
        client.insertExtension(0, m_Claim);
    }
    ~InstalledClaim()
    {
        // The client deletes its extensions, on leaving or with itself.
        if (m_Claim && m_Client)
            m_Client->removeExtension(m_Claim);
        delete m_Claim.data();
    }
    InstalledClaim(const InstalledClaim&) = delete;
    InstalledClaim& operator=(const InstalledClaim&) = delete;

private:
    QPointer<QXmppClient> m_Client;
    QPointer<StanzaClaim> m_Claim;
};

} // namespace Xmpp
} // namespace Vorn
