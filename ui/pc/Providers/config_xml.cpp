/*
 * Copies the session's configuration into plain members, which the getters in the header then
 * serve to QML. Most values are taken as they are; the call transfer type is translated from text
 * to a number, and voice mail is derived from another entry.
 */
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

ConfigXML::ConfigXML(const Vorn::Configuration::Config* config, QObject* parent)
    : QML::ConfigXML(parent)
{
    // Leaves the members at their initial values from the header, NoCT for the transfer type among
    // them.
    if (!config)
        return;
    using Vorn::Configuration::Id;
    m_PlayingFileIntoCall = config->flag(Id::PlayingFileIntoCall);
    m_CallTransferType = callTransferTypeFromText(config->text(Id::CallTransferType));
    m_OfflineMsgIndicatorEnabled = config->flag(Id::OfflineMessageIndicator);
    m_ConferenceBridgeAutoDetect = config->flag(Id::ConferenceBridgeAutoDetect);
    m_RoomsUseQDM = config->flag(Id::RoomsUseConferenceBridge);
    m_ConferenceModeratorControls = config->flag(Id::ConferenceModeratorControls);
    m_PresenceEnabled = config->flag(Id::Presence);
    m_LocationEnabled = config->flag(Id::Location);
    m_ProjectRoomsEnabled = config->flag(Id::ProjectRooms);
    // There is no flag for this one: a number such as \"500\" turns voice mail on, an empty text
    // turns it off.
    m_VoiceMailEnabled = !config->text(Id::VoiceMailNumber).isEmpty();
    m_VisualVoiceMailEnabled = config->flag(Id::VisualVoiceMail);
    m_BannerEnabled = config->flag(Id::Banner);
    m_BannerUrl = config->text(Id::BannerUrl);
    m_BannerHeight = config->number(Id::BannerHeight);
}

} // namespace Providers
