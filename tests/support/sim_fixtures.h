#pragma once

#include "vorn/configuration/config.h"
#include "vorn/sim/service.h"
#include "vorn/utils/credentials/user_credentials.h"
#include "zu/bytes.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

// What tests of the simulated service write again and again.
namespace SimFixtures {

// JSON written with single quotes, which the tests never need inside values.
inline QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// A fixture of one account, "x@example.net", with the given members after its user and password.
inline QByteArray oneAccount(const QByteArray& members)
{
    return "{\"format\": 1, \"accounts\": [{\"user\": \"x@example.net\", \"password\": \"p\", " + members + "}]}";
}

// A provider configuration of that name, with XMPP (id 361) on or off.
inline std::unique_ptr<Vorn::Configuration::Config> config(const QString& name, bool xmpp = true)
{
    const QByteArray xml = QStringLiteral("<configuration name=\"%1\"><value id=\"361\">%2</value></configuration>")
                               .arg(name, xmpp ? QStringLiteral("true") : QStringLiteral("false"))
                               .toUtf8();
    return std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Use(xml.constData(), size_t(xml.size())), QString());
}

// These values with the telephony ids the demo configuration sets added where they are unset: calls
// on this computer and through the desk phone, video, desktop shares, call pull, parked calls and the
// test call, so that the session offers those commands.
inline QMap<int, QString> withTelephony(QMap<int, QString> values)
{
    for (int id : {85, 388, 100, 295, 79, 80, 71})
        if (!values.contains(id))
            values.insert(id, QStringLiteral("true"));
    return values;
}

// A provider configuration of that name with these values by id (texts, escaped here).
inline std::unique_ptr<Vorn::Configuration::Config> config(const QString& name, const QMap<int, QString>& values)
{
    QString xml = QStringLiteral("<configuration name=\"%1\">").arg(name.toHtmlEscaped());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        xml += QStringLiteral("<value id=\"%1\">%2</value>").arg(it.key()).arg(it.value().toHtmlEscaped());
    xml += QLatin1String("</configuration>");
    const QByteArray bytes = xml.toUtf8();
    return std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Use(bytes.constData(), size_t(bytes.size())), QString());
}

// A user's sign-in credentials.
inline Vorn::Utils::Credentials::UserCredentials credentials(
    const QString& user, const QString& password, const QString& dmUrl = QString())
{
    Vorn::Utils::Credentials::CredentialsData data;
    data.setUsername(user);
    data.setPassword(password);
    data.setDmUrl(dmUrl);
    Vorn::Utils::Credentials::UserCredentials result;
    result.setCredentials(Vorn::Utils::Credentials::IVQ, data);
    return result;
}

// Whether any request of the service's log carries the text in its payload (a password must not).
inline bool logMentions(const Vorn::Sim::Service& service, const QString& text)
{
    for (const Vorn::Backend::Request& request : service.requestLog()) {
        for (const QVariant& value : request.payload) {
            if (value.toString().contains(text))
                return true;
        }
    }
    return false;
}

} // namespace SimFixtures
