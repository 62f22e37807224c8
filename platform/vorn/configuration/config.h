#pragma once

#include "vorn/configuration/config_id.h"
#include "zu/bytes.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace Vorn {
namespace Configuration {

// A provider configuration, parsed from its deciphered XML:
//
//   <configuration name="Zarn Demo">
//     <value id="85">true</value>
//     <value id="75">full</value>
//   </configuration>
//
// The root element must be "configuration" with a non-empty "name" attribute; otherwise the
// configuration is invalid: getName() is empty and it holds no values. Each "value" child gives
// the text for its "id" (a decimal number, 0 or more); the text is kept exactly as written,
// white space included, so "true"/"false", numbers and addresses convert at the call site. The
// first value of an id counts; values without a valid id and other elements are ignored.
class Config
{
public:
    // The bytes are parsed here and not kept. path: the file the configuration came from, or
    // empty.
    Config(const Zu::Bytes& xml, const QString& path);
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    QString getName() const { return m_Name; }
    QString path() const { return m_Path; }
    // The text of the id as a QString variant; an invalid QVariant (false, "", 0) for an id the
    // configuration does not set.
    QVariant value(int id) const;
    QVariant value(Id id) const { return value(int(id)); }
    // The named ids, converted: an id the configuration does not set reads false, "" or 0.
    bool flag(Id id) const { return value(id).toBool(); }
    QString text(Id id) const { return value(id).toString(); }
    int number(Id id) const { return value(id).toInt(); }

private:
    QString m_Name;
    QString m_Path;
    QHash<int, QString> m_Values;
};

// A flag of a configuration that may be missing (no session, no configuration): false then.
inline bool flag(const Config* config, Id id)
{
    return config && config->flag(id);
}

} // namespace Configuration
} // namespace Vorn
