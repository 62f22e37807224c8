/*
 * Splits a URI into scheme, user, host, port and parameters, and joins such parts back into text.
 * The parser cuts at the first colon, then at the last "@", then at semicolons; it returns null at
 * the first malformed piece and creates the object only once everything has passed. Turning it
 * back into text uses the stored parts alone, so the result can differ in form from what was
 * parsed.
 */
#include "zu/sip/uri.h"

#include <QRegularExpression>

namespace Zu {
namespace Sip {

namespace {

// Five digits at most keep toInt from overflowing; 99999 still fails the range test. The port may
// already be overwritten when this returns false.
bool isValidPort(const QString& text, int* port)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    *port = text.toInt();
    return *port >= 1 && *port <= 65535;
}

} // namespace

Uri::Uri(const QString& scheme, const QString& user, const QString& host, int port)
    : RefCountable("Zu::Sip::Uri")
    , m_Scheme(scheme)
    , m_User(user)
    , m_Host(host)
    , m_Port(port)
{
}

Uri* Uri::parse(const QString& text)
{
    static const QRegularExpression schemeExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    static const QRegularExpression forbidden(QStringLiteral("[\\s?]"));
    if (text.contains(forbidden))
        return nullptr;

    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return nullptr;
    const QString scheme = text.left(colon);
    if (!schemeExpression.match(scheme).hasMatch())
        return nullptr;

    // The user part may carry ";" parameters of its own, so the host starts after the last "@".
    QString rest = text.mid(colon + 1);
    QString user;
    const int at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        user = rest.left(at);
        if (user.isEmpty())
            return nullptr;
        rest = rest.mid(at + 1);
    }

    // Splitting yields at least one element even for empty text, so takeFirst always has one to
    // take.
    QStringList segments = rest.split(QLatin1Char(';'));
    const QString hostPort = segments.takeFirst();
    QString host = hostPort;
    QString portText;
    // A bracketed host contains colons itself, so the port is looked for only after the "]":
    // "[::1]:5060" gives host "[::1]" and port text "5060".
    if (hostPort.startsWith(QLatin1Char('['))) {
        const int close = hostPort.indexOf(QLatin1Char(']'));
        if (close < 0)
            return nullptr;
        host = hostPort.left(close + 1);
        const QString tail = hostPort.mid(close + 1);
        if (!tail.isEmpty()) {
            if (!tail.startsWith(QLatin1Char(':')))
                return nullptr;
            portText = tail.mid(1);
        }
    } else {
        const int portColon = hostPort.indexOf(QLatin1Char(':'));
        if (portColon >= 0) {
            host = hostPort.left(portColon);
            portText = hostPort.mid(portColon + 1);
        }
    }
    if (host.isEmpty() || host == QLatin1String("[]"))
        return nullptr;
    int port = 0;
    // The sizes differ only when something followed the host, so "host" keeps port 0 while "host:"
    // is refused for its empty port text.
    if (host.size() != hostPort.size() && !isValidPort(portText, &port))
        return nullptr;

    QList<Parameter> parameters;
    for (const QString& segment : qAsConst(segments)) {
        const int equals = segment.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? segment : segment.left(equals);
        if (name.isEmpty())
            return nullptr;
        parameters.append(Parameter(name, equals < 0 ? QString() : segment.mid(equals + 1)));
    }

    // Only the scheme is lowercased. The new object has a reference count of 0, so the first
    // SmartPtr to take it becomes its owner.
    Uri* uri = new Uri(scheme.toLower(), user, host, port);
    uri->m_Parameters = parameters;
    return uri;
}

void Uri::addParameter(const QString& name, const QString& value)
{
    m_Parameters.append(Parameter(name, value));
}

QString Uri::toString(bool withParameters) const
{
    QString text = m_Scheme + QLatin1Char(':');
    if (!m_User.isEmpty())
        text += m_User + QLatin1Char('@');
    text += m_Host;
    if (m_Port > 0)
        text += QLatin1Char(':') + QString::number(m_Port);
    if (withParameters) {
        for (const Parameter& parameter : m_Parameters) {
            text += QLatin1Char(';') + parameter.first;
            // A parameter with an empty value is written as a bare name, so a parsed ";a=" comes
            // back as ";a".
            if (!parameter.second.isEmpty())
                text += QLatin1Char('=') + parameter.second;
        }
    }
    return text;
}

} // namespace Sip
} // namespace Zu

QString UTQS(const Zu::Sip::UriPtr& uri, bool withParameters)
{
    // A null pointer gives a null string instead of being dereferenced.
    const Zu::Sip::Uri* raw = uri.Raw();
    return raw ? raw->toString(withParameters) : QString();
}
