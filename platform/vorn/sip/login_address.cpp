/*
 * Turns a typed login address into host, port, transport and watched lines, and writes the
 * registrar's part back as a SIP URI. parse() matches the whole text against one pattern, then
 * checks what the pattern lets through: IPv6 syntax, host labels, parameters, port range. The
 * first thing that does not fit makes the whole result nothing.
 */
#include "vorn/sip/login_address.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace Vorn::Sip {

namespace {

constexpr int DefaultPort = 5060;
constexpr int DefaultTlsPort = 5061;
constexpr int MaxPort = 65535;

std::optional<LoginAddress::Transport> transportNamed(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("udp"))
        return LoginAddress::Transport::Udp;
    if (lower == QLatin1String("tcp"))
        return LoginAddress::Transport::Tcp;
    if (lower == QLatin1String("tls"))
        return LoginAddress::Transport::Tls;
    return std::nullopt;
}

struct Parameters
{
    std::optional<LoginAddress::Transport> transport;
    QStringList watched;
};

// ";transport=tls;watch=bob,carol@example.org", each at most once, in any order.
std::optional<Parameters> parametersOf(const QString& text)
{
    // A user with at most one domain; an empty entry does not match, so "watch=" and "bob,,carol"
    // both fail.
    static const QRegularExpression line(QStringLiteral("^[A-Za-z0-9._+-]+(@[A-Za-z0-9.-]+)?$"));
    Parameters result;
    bool watchGiven = false;
    // The text starts with a semicolon, which would otherwise give an empty first part.
    for (const QString& parameter : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int equals = parameter.indexOf(QLatin1Char('='));
        const QString name = parameter.left(equals).toLower();
        const QString value = parameter.mid(equals + 1);
        // A second transport fails this condition, falls through to the last branch and is
        // refused; watch works the same way through its flag.
        if (name == QLatin1String("transport") && !result.transport) {
            result.transport = transportNamed(value);
            if (!result.transport)
                return std::nullopt;
        } else if (name == QLatin1String("watch") && !watchGiven) {
            watchGiven = true;
            for (const QString& watched : value.split(QLatin1Char(','))) {
                // Letter case does not make a line distinct: "bob,Bob" is refused. The size is
                // tested before appending, so the fiftieth line is still taken and the next one
                // fails.
                if (!line.match(watched).hasMatch() || result.watched.contains(watched, Qt::CaseInsensitive)
                    || result.watched.size() == LoginAddress::MaxWatched)
                    return std::nullopt;
                result.watched.append(watched);
            }
        } else {
            return std::nullopt;
        }
    }
    return result;
}

} // namespace

std::optional<LoginAddress> LoginAddress::parse(const QString& address)
{
    // scheme, host (a name, or an IPv6 address in brackets), port, parameters
    static const QRegularExpression form(QStringLiteral("^sip://(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9.-]+))"
                                                        "(?::([0-9]{1,5}))?((?:;[A-Za-z]+=[^;\\s]*)*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(address.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    LoginAddress result;
    const QString ipv6 = match.captured(1);
    if (!ipv6.isEmpty()) {
        const QHostAddress parsed(ipv6);
        if (parsed.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        result.host = ipv6;
    } else {
        result.host = match.captured(2).toLower();
        // Labels neither empty nor starting or ending with a hyphen.
        for (const QString& label : result.host.split(QLatin1Char('.'))) {
            // A trailing dot is refused too: "example.org." splits into "example", "org" and an
            // empty label.
            if (label.isEmpty() || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
                return std::nullopt;
        }
    }
    const std::optional<Parameters> parameters = parametersOf(match.captured(4));
    if (!parameters)
        return std::nullopt;
    if (parameters->transport)
        result.transport = *parameters->transport;
    result.watched = parameters->watched;
    if (!match.captured(3).isEmpty()) {
        result.port = match.captured(3).toInt();
        // The pattern allows five digits, so 0 and 70000 get this far; 99999 at most, the number
        // cannot overflow.
        if (result.port < 1 || result.port > MaxPort)
            return std::nullopt;
    } else {
        // Depends on the transport, which must be settled by now: with ";transport=tls" and no
        // port this gives 5061.
        result.port = result.transport == Transport::Tls ? DefaultTlsPort : DefaultPort;
    }
    return result;
}

QString LoginAddress::registrarUri() const
{
    // Indexed by the value of Transport, so the order must stay that of the enum.
    static const char* const names[] = {"udp", "tcp", "tls"};
    // Only an IPv6 host can contain a colon after parse(); without its brackets the port could not
    // be told from the address.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("sip:%1:%2;transport=%3").arg(shownHost).arg(port).arg(QLatin1String(names[int(transport)]));
}

} // namespace Vorn::Sip
