#include "Providers/config_xml.h"

#include "vorn/configuration/config.h"

namespace Providers {

namespace {

// Exact and case-sensitive; anything else, the empty text included, is no transfer.
int callTransferTypeFromText(const QString& text)
{
    if (text == QLatin1String("talk-first"))
        return QML::ConfigXML::TalkFirstCT;
    if (text == QLatin1String("blind"))
        return QML::ConfigXML::BlindCT;
    if (text == QLatin1String("full"))
        return QML::ConfigXML::FullCT;
    return QML::ConfigXML::NoCT;
}

} // namespace

ConfigXML::ConfigXML(Vorn::Configuration::Config* config, QObject* parent)
    : QML::ConfigXML(parent)
{
    if (!config)
        return;
    m_PlayingFileIntoCall = config->value(86).toBool();
    m_CallTransferType = callTransferTypeFromText(config->value(75).toString());
    m_OfflineMsgIndicatorEnabled = config->value(132).toBool();
    m_ConferenceBridgeAutoDetect = config->value(68).toBool();
    m_RoomsUseQDM = config->value(61).toBool();
    m_ConferenceModeratorControls = config->value(70).toBool();
    m_PresenceEnabled = config->value(6).toBool();
    m_LocationEnabled = config->value(395).toBool();
    m_ProjectRoomsEnabled = config->value(63).toBool();
    m_VoiceMailEnabled = !config->value(128).toString().isEmpty();
    m_VisualVoiceMailEnabled = config->value(126).toBool();
    m_BannerEnabled = config->value(392).toBool();
    m_BannerUrl = config->value(393).toString();
    m_BannerHeight = config->value(394).toInt();
}

} // namespace Providers
