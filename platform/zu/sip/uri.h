#pragma once

#include "zu/core/ref_countable.h"
#include "zu/core/refcounting/smart_ptr.h"

#include <QList>
#include <QPair>
#include <QString>

namespace Zu {
namespace Sip {

// A SIP address: scheme ":" [user "@"] host [":" port] *(";" name ["=" value]).
// Headers ("?...") are not supported. Counted: hold it in a UriPtr.
class Uri : public Core::RefCountable
{
public:
    using Parameter = QPair<QString, QString>;

    Uri(const QString& scheme, const QString& user, const QString& host, int port = 0);

    // Null for text that is not such an address: no scheme, no host, an empty user before "@",
    // a port outside 1..65535, an empty parameter name, headers or white space.
    // The scheme is kept in lower case; everything else as written.
    static Uri* parse(const QString& text);

    QString scheme() const { return m_Scheme; }
    QString user() const { return m_User; }
    QString host() const { return m_Host; }
    // 0 when the address names no port.
    int port() const { return m_Port; }
    // In the order written; a parameter without "=" has an empty value.
    QList<Parameter> parameters() const { return m_Parameters; }
    void addParameter(const QString& name, const QString& value = QString());

    QString toString(bool withParameters = true) const;

    // The name written before the address ("Ada" <sip:...>); null when none was given.
    QString displayName() const { return m_DisplayName; }
    void setDisplayName(const QString& name) { m_DisplayName = name; }

private:
    QString m_DisplayName;
    QString m_Scheme;
    QString m_User;
    QString m_Host;
    int m_Port;
    QList<Parameter> m_Parameters;
};

typedef Core::Refcounting::SmartPtr<Uri> UriPtr;

} // namespace Sip
} // namespace Zu

// The address as text; the parameters are written only when withParameters is set.
// An empty pointer gives an empty text.
QString UTQS(const Zu::Sip::UriPtr& uri, bool withParameters);
