#pragma once

// What the room tests of the XMPP back end share: requests and their answers, the occupants a
// connection heard, the platform's own session over the private server, and the peers' room stanzas.

#include "support/private_xmpp_server.h"
#include "support/xmpp_peer.h"
#include "xmpp_signing.h"

#include "vorn/backend/occupant_record.h"
#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/utils/credentials/user_credentials.h"
#include "zu/bytes.h"

#include <QXmppElement.h>
#include <QXmppIq.h>
#include <QXmppMessage.h>

#include <memory>

namespace XmppTest {

// A request's answer: the result, or the error it was refused with.
struct Answer
{
    bool answered = false;
    QVariant result;
    Vorn::Backend::RequestError error;
};

inline Answer ask(
    Signing& signing, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret = {})
{
    Answer answer;
    int error = 0;
    if (!signing.ask(kind, payload, &answer.result, &error, secret))
        return answer;
    answer.answered = error == 0;
    answer.error = Vorn::Backend::RequestError(Vorn::Backend::RequestError::Code(error));
    return answer;
}

inline QVariantMap jid(const QString& room)
{
    return {{QStringLiteral("jid"), room}};
}

// A room's configuration fields that protect it with the password: the secret alone does not on
// every server (ejabberd keeps such a room open).
inline QVariantMap passwordFields(const QString& password)
{
    return {{QStringLiteral("muc#roomconfig_passwordprotectedroom"), true},
        {QStringLiteral("muc#roomconfig_roomsecret"), password}};
}

// The last occupants list the connection heard for the room.
inline QList<Vorn::Backend::OccupantRecord> lastOccupants(const QSignalSpy& spy, const QString& room)
{
    for (int i = spy.size() - 1; i >= 0; --i) {
        if (spy.at(i).at(0).toString() == room)
            return spy.at(i).at(1).value<QList<Vorn::Backend::OccupantRecord>>();
    }
    return {};
}

// The platform's own session of a user, signed in as the program signs in: XMPP on (361).
class PlatformSession
{
    // Before the session, which uses them until it goes.
    QByteArray m_Xml;
    Vorn::Configuration::Config m_Config;
    Vorn::Utils::Credentials::UserCredentials m_Credentials;

public:
    PlatformSession(
        Vorn::Backend::Service* service, const PrivateXmppServer& server, const QString& user, const QString& password)
        : m_Xml("<configuration name=\"XMPP\"><value id=\"361\">true</value></configuration>")
        , m_Config(Zu::Bytes::Use(m_Xml.constData(), size_t(m_Xml.size())), QString())
    {
        Vorn::Utils::Credentials::CredentialsData data;
        data.setUsername(server.jid(user));
        data.setPassword(password);
        m_Credentials.setCredentials(Vorn::Utils::Credentials::IVQ, data);
        session = std::make_unique<Vorn::Sessions::SessionManager>(service, m_Credentials, &m_Config,
            QStringLiteral("xmpp://localhost:%1").arg(server.port()), nullptr,
            Vorn::Sessions::SessionManager::Options(), nullptr);
    }

    // Starts the session and waits until it is open.
    bool open()
    {
        QSignalSpy opened(session.get(), &Vorn::Sessions::SessionManager::opened);
        session->start();
        return opened.wait(Wait);
    }

    std::unique_ptr<Vorn::Sessions::SessionManager> session;
};

// The child element of a message with that name and namespace; null when it has none.
inline QXmppElement extensionOf(const QXmppMessage& message, const QString& name, const QString& xmlns)
{
    for (const QXmppElement& element : message.extensions()) {
        if (element.tagName() == name && element.attribute(QStringLiteral("xmlns")) == xmlns)
            return element;
    }
    return QXmppElement();
}

// The inviter a room names in its mediated invitation, or empty when the message is none.
inline QString mediatedInviter(const QXmppMessage& message)
{
    const QXmppElement x
        = extensionOf(message, QStringLiteral("x"), QStringLiteral("http://jabber.org/protocol/muc#user"));
    return x.firstChildElement(QStringLiteral("invite")).attribute(QStringLiteral("from"));
}

// A mediated invitation of address, sent to the room.
inline QXmppMessage mediatedInvitationTo(const QString& room, const QString& address)
{
    QXmppElement invite;
    invite.setTagName(QStringLiteral("invite"));
    invite.setAttribute(QStringLiteral("to"), address);
    QXmppElement x;
    x.setTagName(QStringLiteral("x"));
    x.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://jabber.org/protocol/muc#user"));
    x.appendChild(invite);
    QXmppMessage message;
    message.setTo(room);
    message.setType(QXmppMessage::Normal);
    message.setExtensions({x});
    return message;
}

// The owner's order that ends a room for everyone in it.
class DestroyRoomIq : public QXmppIq
{
public:
    explicit DestroyRoomIq(const QString& room)
        : QXmppIq(QXmppIq::Set)
    {
        setTo(room);
    }

protected:
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override
    {
        writer->writeStartElement(QStringLiteral("query"));
        writer->writeDefaultNamespace(QStringLiteral("http://jabber.org/protocol/muc#owner"));
        writer->writeEmptyElement(QStringLiteral("destroy"));
        writer->writeEndElement();
    }
};

} // namespace XmppTest
