#pragma once

// What the tests of the XMPP back end share.

#include "support/backend_signing.h"
#include "support/private_xmpp_server.h"
#include "support/xmpp_peer.h"
#include "vorn/backend/connection.h"
#include "vorn/xmpp/connection.h"
#include "vorn/xmpp/service.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QXmppClient.h>
#include <QXmppClientExtension.h>

#include <utility>

namespace XmppTest {

using Vorn::Backend::Connection;
using Vorn::Backend::SignInResult;

const int Wait = XmppPeer::Timeout;

using BackendTest::Signing;
using BackendTest::waitForSignal;

// The QXmpp client under a connection of the XMPP back end.
inline QXmppClient* xmppClientOf(const Connection& connection)
{
    const auto* xmpp = qobject_cast<const Vorn::Xmpp::Connection*>(&connection);
    return xmpp ? xmpp->xmppClient() : nullptr;
}

// The login address of the private server.
inline QString loginAddress(const PrivateXmppServer& server)
{
    return QStringLiteral("xmpp://%1:%2").arg(server.host()).arg(server.port());
}

// Holds what the server's services (its items: rooms, upload, ...) answer about themselves until
// release(), as a server busy with the first presence of a long roster does for seconds after the
// sign-in; then hands them to the client's other extensions in order, as QXmppClient would have.
// Inserted first among the client's extensions before the stream is up.
class ServiceAnswersHeld : public QXmppClientExtension
{
public:
    bool handleStanza(const QDomElement& stanza) override
    {
        if (m_Released || stanza.tagName() != QLatin1String("iq"))
            return false;
        const QString from = stanza.attribute(QStringLiteral("from"));
        const QDomElement query = stanza.firstChildElement(QStringLiteral("query"));
        if (from.isEmpty() || from.contains(QLatin1Char('@')) || !client() || from == client()->configuration().domain()
            || query.namespaceURI() != QLatin1String("http://jabber.org/protocol/disco#info"))
            return false;
        QDomDocument copy;
        copy.appendChild(copy.importNode(stanza, true));
        m_Held.append(copy);
        return true;
    }
    int held() const { return int(m_Held.size()); }
    void release()
    {
        m_Released = true;
        const QList<QDomDocument> held = std::exchange(m_Held, {});
        for (const QDomDocument& answer : held) {
            for (QXmppClientExtension* extension : client()->extensions()) {
                if (extension != this && extension->handleStanza(answer.documentElement()))
                    break;
            }
        }
    }

private:
    QList<QDomDocument> m_Held;
    bool m_Released = false;
};

} // namespace XmppTest
