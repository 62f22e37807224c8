/*
 * Gives QML read access to a fixed set of configuration values through the getters of a base
 * class. The constructor fills the members and the getters only return them, so a later change in
 * the configuration shows up only in a newly built object.
 */
#pragma once

#include "libqml/utils/config_xml.h"

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace Providers {

// The session's configuration snapshot for QML: each value read once at construction; the
// configuration is not kept.
class ConfigXML : public QML::ConfigXML
{
    Q_OBJECT
public:
    // With a null configuration every value stays false, 0 or empty.
    ConfigXML(const Vorn::Configuration::Config* config, QObject* parent);

    bool playingFileIntoCall() const override { return m_PlayingFileIntoCall; }
    bool offlineMsgIndicatorEnabled() const override { return m_OfflineMsgIndicatorEnabled; }
    bool conferenceBridgeAutoDetect() const override { return m_ConferenceBridgeAutoDetect; }
    bool roomsUseQDM() const override { return m_RoomsUseQDM; }
    bool conferenceModeratorControls() const override { return m_ConferenceModeratorControls; }
    // One of the base class's transfer constants, already translated from the configured text.
    int callTransferType() const override { return m_CallTransferType; }
    bool presenceEnabled() const override { return m_PresenceEnabled; }
    bool locationEnabled() const override { return m_LocationEnabled; }
    bool projectRoomsEnabled() const override { return m_ProjectRoomsEnabled; }
    bool voiceMailEnabled() const override { return m_VoiceMailEnabled; }
    bool visualVoiceMailEnabled() const override { return m_VisualVoiceMailEnabled; }
    bool bannerEnabled() const override { return m_BannerEnabled; }
    QString bannerUrl() const override { return m_BannerUrl; }
    int bannerHeight() const override { return m_BannerHeight; }

private:
    // These initial values matter: the constructor returns early on a null configuration, and the
    // getters would otherwise read indeterminate memory.
    bool m_PlayingFileIntoCall = false;
    bool m_OfflineMsgIndicatorEnabled = false;
    bool m_ConferenceBridgeAutoDetect = false;
    bool m_RoomsUseQDM = false;
    bool m_ConferenceModeratorControls = false;
    qint32 m_CallTransferType = NoCT;
    bool m_PresenceEnabled = false;
    bool m_LocationEnabled = false;
    bool m_ProjectRoomsEnabled = false;
    bool m_VoiceMailEnabled = false;
    bool m_VisualVoiceMailEnabled = false;
    bool m_BannerEnabled = false;
    // Address and height are filled even when the banner flag is off, so a reader has to check
    // bannerEnabled() itself.
    QString m_BannerUrl;
    qint32 m_BannerHeight = 0;
};

} // namespace Providers
