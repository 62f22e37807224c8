/*
 * Wraps the given elements in a configuration element and hands the Config built from it to the
 * session base.
 */
#pragma once

#include "vorn/configuration/config.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/bytes.h"

#include <QByteArray>
#include <QString>

// A session that only carries a configuration, made of "<value id=...>" elements.
class ConfiguredSession : public Vorn::Sessions::SessionManagerBase
{
public:
    explicit ConfiguredSession(const QString& values)
        : m_Xml(QStringLiteral("<configuration name=\"t\">%1</configuration>").arg(values).toUtf8())
        , m_Config(Zu::Bytes::Copy(m_Xml.constData(), size_t(m_Xml.size())), QString())
    {
        setConfig(&m_Config);
    }

private:
    // Must stay declared before m_Config, whose initialiser reads it: members are initialised in
    // declaration order.
    QByteArray m_Xml;
    Vorn::Configuration::Config m_Config;
};
