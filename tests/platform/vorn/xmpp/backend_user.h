#pragma once

#include "support/private_prosody.h"
#include "support/xmpp_peer.h"
#include "vorn/backend/connection.h"
#include "vorn/xmpp/service.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The signed-in user's side, as the session drives it: a connection of the XMPP back end.
class BackendUser
{
public:
    BackendUser(const PrivateProsody& server, const QString& password)
        : m_Server(server)
        , m_Password(password)
    {
    }

    // Signs in on a new connection of the service (again: as a reconnection would).
    bool signIn(const QString& user)
    {
        m_Connection.reset(
            m_Service.connectTo(QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()), nullptr));
        QSignalSpy connected(m_Connection.get(), &Vorn::Backend::Connection::connected);
        if (!connected.wait(XmppPeer::Timeout))
            return false;
        QSignalSpy signedIn(m_Connection.get(), &Vorn::Backend::Connection::signedIn);
        m_Connection->signIn(m_Server.jid(user), m_Password, QString(), false);
        if (!signedIn.wait(XmppPeer::Timeout))
            return false;
        result = signedIn.first().first().value<Vorn::Backend::SignInResult>();
        return true;
    }

    Vorn::Backend::Connection* operator->() const { return m_Connection.get(); }
    Vorn::Backend::Connection* connection() const { return m_Connection.get(); }
    Vorn::Xmpp::Service& service() { return m_Service; }

    // Sends the request and waits for its answer; an invalid result when refused (error: why).
    QVariant ask(
        Vorn::Backend::Request::Kind kind, const QVariantMap& payload, Vorn::Backend::RequestError* error = nullptr)
    {
        QSignalSpy answered(m_Connection.get(), &Vorn::Backend::Connection::answered);
        QSignalSpy refused(m_Connection.get(), &Vorn::Backend::Connection::refused);
        const int id = m_Connection->send(kind, payload);
        const auto find = [id](const QSignalSpy& spy) {
            for (const QList<QVariant>& arguments : spy) {
                if (arguments.first().toInt() == id)
                    return arguments.at(1);
            }
            return QVariant();
        };
        QElapsedTimer timer;
        timer.start();
        while (!find(answered).isValid() && !find(refused).isValid() && timer.elapsed() < XmppPeer::Timeout)
            QTest::qWait(5);
        if (error)
            *error = find(refused).value<Vorn::Backend::RequestError>();
        return find(answered);
    }

    int startChat(const QString& party)
    {
        return ask(Vorn::Backend::Request::StartChat, {{QStringLiteral("addresses"), QStringList {party}}}).toInt();
    }

    Vorn::Backend::SignInResult result;

private:
    const PrivateProsody& m_Server;
    const QString m_Password;
    Vorn::Xmpp::Service m_Service;
    std::unique_ptr<Vorn::Backend::Connection> m_Connection;
};
