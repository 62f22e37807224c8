/*
 * Holds the web settings by name and writes them to an engine's settings object as Qt properties.
 * Values set before apply() wait in m_Values and are written together when it receives an object;
 * later changes go straight through as well. Passing null to apply() ends that forwarding but
 * keeps the values.
 */
#include "libqml/items/webview/qdeclarative_web_settings.h"

#include "zu/core/logging/logging.h"

QDeclarativeWebSettings::QDeclarativeWebSettings(QObject* parent)
    : QObject(parent)
{
    // The web engine's own defaults.
    m_Values = {{QStringLiteral("autoLoadImages"), true}, {QStringLiteral("javascriptEnabled"), true},
        {QStringLiteral("javascriptCanOpenWindows"), false}, {QStringLiteral("javascriptCanAccessClipboard"), false},
        {QStringLiteral("linksIncludedInFocusChain"), true}, {QStringLiteral("printElementBackgrounds"), true},
        {QStringLiteral("localStorageEnabled"), true}, {QStringLiteral("localContentCanAccessRemoteUrls"), false}};
}

void QDeclarativeWebSettings::setPluginsEnabled(bool on)
{
    if (on)
        ZU_LOG_WARNING << "Web plug-ins stay off";
}

void QDeclarativeWebSettings::apply(QObject* engineSettings)
{
    m_EngineSettings = engineSettings;
    if (!engineSettings)
        return;
    for (auto it = m_Values.cbegin(); it != m_Values.cend(); ++it)
        engineSettings->setProperty(it.key().toLatin1().constData(), it.value());
    // Plug-ins have no entry in m_Values, so they are switched off explicitly.
    engineSettings->setProperty("pluginsEnabled", false);
}

bool QDeclarativeWebSettings::value(const char* name) const
{
    return m_Values.value(QString::fromLatin1(name)).toBool();
}

void QDeclarativeWebSettings::setValue(const char* name, bool on)
{
    const QString key = QString::fromLatin1(name);
    // A name not yet in the map reads as false, so setting it to false stores and emits nothing.
    if (m_Values.value(key).toBool() == on)
        return;
    m_Values.insert(key, on);
    if (m_EngineSettings)
        m_EngineSettings->setProperty(name, on);
    emit changed();
}
