#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Vorn::Sip {

// Where a SIP sign-in registers, from the login address "sip://registrar[:port][;transport=tls]".
// The parameter watch (";watch=bob,carol@example.org") names the lines the user watches in the busy
// lamp: users of the account's domain, or addresses user@domain; at most MaxWatched, each once.
struct LoginAddress
{
    static constexpr int MaxWatched = 50;

    enum class Transport { Udp, Tcp, Tls };

    QString host; // a name or an IPv4 address, or an IPv6 address without its brackets
    int port = 0;
    Transport transport = Transport::Udp;
    QStringList watched; // as written, in order

    // Nothing for an address that names no registrar, or anything beside it (a user, a path, other
    // parameters, a parameter twice, a watched line that is not a user or an address): the sign-in
    // reports it rather than guess. Without a port, SIP's default for the
    // transport (5060, or 5061 over TLS).
    static std::optional<LoginAddress> parse(const QString& address);

    // The registrar as a SIP URI with its transport: "sip:host:port;transport=tls".
    QString registrarUri() const;
};

} // namespace Vorn::Sip
