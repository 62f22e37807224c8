#pragma once

#include "vorn/settings/settings.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <type_traits>

namespace Vorn {

// One catalogued settings key: its name as stored, its store and what it reads while nothing is
// stored. T is the value's type: bool, int or QString. A text default is a C string, null for
// "no default" (it reads as an empty text).
template <typename T> struct SettingKey
{
    using Value = T;
    using Default = std::conditional_t<std::is_same<T, QString>::value, const char*, T>;

    const char* name;
    Settings::StoreType store;
    Default defaultValue;

    QString key() const { return QLatin1String(name); }
};

using BoolSetting = SettingKey<bool>;
using IntSetting = SettingKey<int>;
using TextSetting = SettingKey<QString>;

// Every settings key the program reads or writes, each once with its store and default.
struct SettingsCatalogue
{
    // The signed-in user's own settings.
    static constexpr TextSetting ContactListSort {"contactlist/sort", Settings::User, nullptr}; // "first name" or not
    static constexpr BoolSetting ShowOfflineContacts {"contactlist/showOfflineContacts", Settings::User, true};
    static constexpr BoolSetting ShowProfilePhotos {"contactlist/showProfilePhotos", Settings::User, true};
    static constexpr BoolSetting ShowPresenceStatus {"contactlist/showPresenceStatus", Settings::User, false};
    static constexpr BoolSetting AlwaysOnTop {"mainWindow/alwaysontop", Settings::User, false};
    static constexpr BoolSetting OwnPresenceExpanded {"mainWindow/ownPresenceExpanded", Settings::User, false};
    // The configuration name of the main window's last view ("contacts", "history", ...).
    static constexpr TextSetting LastActiveView {"mainWindow/leftpane", Settings::User, ""};
    // The configuration name of the last history tab ("calls", "chat", "voicemail").
    static constexpr TextSetting TimelineFilterFlag {"timeline/filterFlag", Settings::User, nullptr};
    // The platform action id of the default call type; 4 is Call.
    static constexpr IntSetting DefaultCallAction {"settings/defaultCallAction", Settings::User, 4};
    // Whether to ask before removing a contact or a group.
    static constexpr BoolSetting ConfirmRemoveContact {"settings/confirmations/removeContact", Settings::User, true};
    static constexpr BoolSetting ConfirmRemoveGroup {"settings/confirmations/removeGroup", Settings::User, true};
    // The user's answers about the Outlook features; whether a key is stored tells whether to ask.
    static constexpr BoolSetting OutlookSearchEnabled {"settings/outlook_search_enabled", Settings::User, false};
    static constexpr BoolSetting LdapSearchEnabled {"settings/ldap_search_enabled", Settings::User, true};
    static constexpr BoolSetting OutlookCalendarEnabled {"settings/outlook_calendar_enabled", Settings::User, false};
    // Ask before a chat room is destroyed.
    static constexpr BoolSetting ConfirmDeleteChatRoom {"settings/confirmations/deleteChatRoom", Settings::User, true};
    static constexpr BoolSetting ConfirmDeleteChatHistory {
        "settings/confirmations/historyRecord", Settings::User, true};
    // The device that rings for incoming calls ("PC", "MOBILE", "DESKPHONE", "ALL", any case); the
    // preferences clear it when the user no longer wants to be told.
    static constexpr TextSetting DefaultRingDevice {"settings/actions/defaultRingDevice", Settings::User, nullptr};
    // The busy-lamp (team telephony) window: pinned on top, shown (false once the user closed it),
    // raised or opened when a monitored line rings, whether to ask before closing, the ring alert.
    static constexpr BoolSetting TeamTelephonyAlwaysOnTop {
        "settings/teamTelephonyWindowAlwaysOnTop", Settings::User, true};
    static constexpr BoolSetting ShowTeamTelephonyWindow {"settings/showTeamTelephonyWindow", Settings::User, true};
    static constexpr BoolSetting BringTeamTelephonyToFront {
        "settings/bringTeamTelephonyWindowToFrontWhenRings", Settings::User, true};
    static constexpr BoolSetting OpenTeamTelephonyWhenRings {
        "settings/openTeamTelephonyWindowWhenLineRings", Settings::User, true};
    static constexpr BoolSetting ConfirmCloseTeamTelephony {"settings/closeTeamTelephonyWindow", Settings::User, true};
    static constexpr BoolSetting PlayTeamTelephonyAlert {"settings/playTeamTelephonyAlert", Settings::User, true};
    // The sounds: which alerts play, and the ring signals as file paths (empty: the ring-signal list's
    // default, which its first reader stores).
    static constexpr BoolSetting IncomingCallSoundEnabled {"settings/sounds/incomingCallEnabled", Settings::User, true};
    static constexpr BoolSetting IncomingMessageSoundEnabled {
        "settings/sounds/incomingMessageEnabled", Settings::User, true};
    static constexpr BoolSetting ContactOnlineSoundEnabled {
        "settings/sounds/contactOnlineEnabled", Settings::User, true};
    static constexpr TextSetting DefaultRinger {"settings/sounds/defaultRinger", Settings::User, nullptr};
    static constexpr TextSetting DefaultTeamTelephonyRinger {
        "settings/sounds/defaultTeamTelephony", Settings::User, nullptr};
    // Location publishing: the user's answers and what was published last. "accepted" reads false
    // when deciding whether to ask and true when deciding whether to publish.
    static constexpr BoolSetting LocationDontAskAgain {"presence/location_publish/dontAskAgain", Settings::User, false};
    static constexpr BoolSetting LocationAccepted {"presence/location_publish/accepted", Settings::User, false};
    static constexpr TextSetting LocationLastIpAddress {
        "presence/location_publish/last_received_ip_address", Settings::User, nullptr};
    static constexpr BoolSetting LocationManuallyPublished {
        "presence/location_publish/manually_published", Settings::User, false};
    static constexpr TextSetting LocationLastManualLocation {
        "presence/location_publish/last_published_manual_location", Settings::User, nullptr};
    static constexpr TextSetting LocationLastTimeZone {
        "presence/location_publish/last_published_timezone", Settings::User, nullptr};
    // The media engine: where call recordings go (empty: written on first use), the capture
    // resolution (a profile level, 0 for the video handler's default) and the preferred camera.
    static constexpr TextSetting AudioSaveDirectory {"settings/audio/saveDirectory", Settings::User, nullptr};
    static constexpr IntSetting VideoCaptureResolution {"settings/video/captureresolution", Settings::User, 0};
    static constexpr TextSetting VideoCaptureDevice {"settings/video/capturedevice", Settings::User, nullptr};
    // The audio devices the user chose (device ids, stored as bytes; empty: the default): for calls,
    // for recording, and for ringing while no call is up.
    static constexpr TextSetting AudioDuringCallDevice {"settings/audio/duringacalldevice", Settings::User, nullptr};
    static constexpr TextSetting AudioRecordingDevice {"settings/audio/recordingdevice", Settings::User, nullptr};
    static constexpr TextSetting AudioWithoutCallDevice {"settings/audio/withoutacalldevice", Settings::User, nullptr};
    // The user's My Room dial-in number. Its PINs are secrets, kept in the secret store under these
    // names; older versions left them here in the clear, where they are read once and removed.
    static constexpr TextSetting MyRoomDialInNumber {"security/myRoomDialInNumber", Settings::User, ""};
    static constexpr TextSetting MyRoomHostPin {"security/myRoomHostPin", Settings::User, ""};
    static constexpr TextSetting MyRoomPin1 {"security/myRoomPin1", Settings::User, ""};
    static constexpr TextSetting MyRoomPin2 {"security/myRoomPin2", Settings::User, ""};
    // The XMPP account this program last knew connected, and until when (ISO 8601, UTC): what the
    // server kept for the user since then is all it can have kept (UserConnectionTimes).
    static constexpr TextSetting XmppConnectedAccount {"xmpp/connectedAccount", Settings::User, nullptr};
    static constexpr TextSetting XmppConnectedUntil {"xmpp/connectedUntil", Settings::User, nullptr};

    // The data directory's settings, shared by every user of it.
    // A language code; some readers fall back to "en", the start-up chooses one itself.
    static constexpr TextSetting ActiveLanguage {"settings/language/active", Settings::Data, nullptr};
    // A theme name or a path into a theme; its readers fall back to the installation's default.
    static constexpr TextSetting ActiveTheme {"settings/themes/active", Settings::Data, nullptr};
    static constexpr TextSetting LoginUsername {"login/username", Settings::Data, ""};
    static constexpr TextSetting LoginDisplayName {"login/displayname", Settings::Data, nullptr};
    static constexpr TextSetting LoginConfiguration {"login/config", Settings::Data, nullptr};
    static constexpr BoolSetting AutoLogin {"login/autologin", Settings::Data, false};
    static constexpr BoolSetting SavePassword {"login/savepassword", Settings::Data, false};
    // The login address the user typed last.
    static constexpr TextSetting LastLoginAddress {"defaults/dm_config_file", Settings::Data, ""};
    static constexpr BoolSetting LoggingEnabled {"settings/loggingenabled", Settings::Data, false};
    static constexpr BoolSetting XmppLoggingEnabled {"settings/xmpploggingenabled", Settings::Data, false};
    static constexpr BoolSetting AdvancedLoggingEnabled {"settings/advloggingenabled", Settings::Data, false};
    // Add-ins: "all" lets third-party applications connect ("first-party" otherwise); whether their
    // connection requests are answered without asking, and then whether they are accepted.
    static constexpr TextSetting ApiProviderAllowConnectors {
        "settings/api_provider_allow_connectors", Settings::Data, ""};
    static constexpr BoolSetting ApiConnectionNoConfirmation {
        "settings/api_connection_no_confirmation", Settings::Data, false};
    static constexpr BoolSetting ApiConnectionAcceptByDefault {
        "settings/api_connection_accept_by_default", Settings::Data, false};
    static constexpr BoolSetting SimplifiedSslHandling {"settings/simplifiedSslHandling", Settings::Data, false};
    static constexpr IntSetting MainWindowX {"mainwindowpos/x", Settings::Data, 0};
    static constexpr IntSetting MainWindowY {"mainwindowpos/y", Settings::Data, 0};
    static constexpr IntSetting MainWindowWidth {"mainwindowsize/w", Settings::Data, 0};
    static constexpr IntSetting MainWindowHeight {"mainwindowsize/h", Settings::Data, 0};
    // The speaker volume, 0 to 100; its reader passes the audio handler's volume as fallback.
    static constexpr IntSetting MediaVolumeLevel {"mediaVolume/volumelevel", Settings::Data, 0};
    // The proxy the platform's HTTP requests take: 0 none, 1 the system's, 2 the servers below
    // (ports as text). Credentials are never stored with them.
    static constexpr IntSetting ProxyType {"proxy_settings/type", Settings::Proxy, 0};
    static constexpr TextSetting ProxyHttpServer {"proxy_settings/httpserver", Settings::Proxy, ""};
    static constexpr TextSetting ProxyHttpPort {"proxy_settings/httpport", Settings::Proxy, ""};
    static constexpr TextSetting ProxyHttpsServer {"proxy_settings/httpsserver", Settings::Proxy, ""};
    static constexpr TextSetting ProxyHttpsPort {"proxy_settings/httpsport", Settings::Proxy, ""};
    static constexpr BoolSetting AutomaticGainControl {"audioprocessing/agc_mode", Settings::Data, true};

    // The installation's read-only settings.
    static constexpr TextSetting DefaultTheme {"defaults/theme", Settings::Installation, "default"};
    static constexpr TextSetting HelpFile {"defaults/help_file", Settings::Installation, nullptr};
    static constexpr TextSetting ForgotPasswordUrl {"defaults/forgot_password_url", Settings::Installation, nullptr};
    // A login address preset by the installation, Base64, maybe quoted.
    static constexpr TextSetting PresetLoginAddress {"dm/url", Settings::Installation, ""};
    // Characters; 0 or less: no limit.
    static constexpr IntSetting MaxToolTipLength {
        "widgets/cuttingLabel/maxTooltipTextLength", Settings::Installation, 0};
    // Characters a chat message may have; 0 or less: no limit.
    static constexpr IntSetting ChatMaxMessageLength {"chat/maxMessageLength", Settings::Installation, 0};
    // The provider configuration cipher's key, Base64; a user's copy of the file never holds it.
    static constexpr TextSetting ConfigurationKey {"security/configurationKey", Settings::Installation, nullptr};

    // The active theme's values.
    static constexpr IntSetting LogoX {"window/logo_x", Settings::Theme, 5};
    static constexpr IntSetting LogoY {"window/logo_y", Settings::Theme, 5};
    static constexpr TextSetting ComboCss {"qml/combo/css", Settings::Theme, ""};
    static constexpr TextSetting LoginComboCss {"qml/login_combo/css", Settings::Theme, ""};
    static constexpr TextSetting FilterComboCss {"qml/filter_combo/css", Settings::Theme, ""};
    static constexpr TextSetting NumberComboCss {"qml/number_combo/css", Settings::Theme, ""};
    static constexpr TextSetting CommWindowNumberComboCss {"qml/comm_win_number_combo/css", Settings::Theme, ""};
    static constexpr TextSetting PresenceRulesDialogCss {"qml/presence_rules_dialog/css", Settings::Theme, ""};

    // One line of the catalogue, whatever its type; the default is invalid for "no default".
    struct Entry
    {
        QString name;
        Settings::StoreType store;
        QVariant defaultValue;
    };
    // Every key above, in the order above.
    static QList<Entry> entries();
};

inline bool defaultOf(const BoolSetting& key)
{
    return key.defaultValue;
}

inline int defaultOf(const IntSetting& key)
{
    return key.defaultValue;
}

inline QString defaultOf(const TextSetting& key)
{
    return QString::fromLatin1(key.defaultValue);
}

// The stored value of a catalogued key, or its default. A reader whose own default differs from
// the catalogue's passes it as fallback.
template <typename T> T readSetting(const SettingKey<T>& key, const typename SettingKey<T>::Value& fallback)
{
    return Settings(key.store).value(key.key(), fallback).template value<T>();
}

template <typename T> T readSetting(const SettingKey<T>& key)
{
    return readSetting(key, defaultOf(key));
}

template <typename T> void writeSetting(const SettingKey<T>& key, const typename SettingKey<T>::Value& value)
{
    Settings(key.store).setValue(key.key(), value);
}

} // namespace Vorn
