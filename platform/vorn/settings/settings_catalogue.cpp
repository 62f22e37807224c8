/*
 * Flattens the typed setting constants into one list of uniform entries, so that code can walk the
 * keys without knowing their value types. The value type of each constant selects an overload that
 * wraps its default in a QVariant, and a small template joins that with the name and store. No
 * settings file is opened here: the entries describe keys, not stored values. The list is written
 * by hand, so a constant added to the catalogue appears in it only once it has a line here too.
 */
#include "vorn/settings/settings_catalogue.h"

namespace Vorn {

namespace {

// The overloads are chosen at compile time from the key's value type; a key of a type without an
// overload does not compile. This one yields a QVariant of type bool, so ShowOfflineContacts gives
// true rather than 1.
QVariant defaultVariant(const BoolSetting& key)
{
    return key.defaultValue;
}

// Keeps the number as an int: DefaultCallAction gives 4, and a default of 0, as for MainWindowX,
// is still a valid QVariant.
QVariant defaultVariant(const IntSetting& key)
{
    return key.defaultValue;
}

QVariant defaultVariant(const TextSetting& key)
{
    // The null test keeps "no default" apart from an empty one, which defaultOf() alone would blur
    // because it turns null into an empty text. ContactListSort, with null, gives an invalid
    // QVariant; LastActiveView, with "", gives a valid one holding an empty string.
    return key.defaultValue ? QVariant(defaultOf(key)) : QVariant();
}

template <typename T> SettingsCatalogue::Entry entry(const SettingKey<T>& key)
{
    // The values fill Entry's members by position, so their order must follow its declaration. The
    // default is the catalogue's own; a fallback that some reader passes to readSetting() does not
    // show here.
    return {key.key(), key.store, defaultVariant(key)};
}

} // namespace

QList<SettingsCatalogue::Entry> SettingsCatalogue::entries()
{
    using C = SettingsCatalogue;
    // Built anew on each call and returned by value, so a caller may change its copy freely.
    // Neither a missing nor a repeated line is detected, by the compiler or at run time.
    return {
        entry(C::ContactListSort),
        entry(C::ShowOfflineContacts),
        entry(C::ShowProfilePhotos),
        entry(C::ShowPresenceStatus),
        entry(C::AlwaysOnTop),
        entry(C::OwnPresenceExpanded),
        entry(C::LastActiveView),
        entry(C::TimelineFilterFlag),
        entry(C::DefaultCallAction),
        entry(C::ConfirmRemoveContact),
        entry(C::ConfirmRemoveGroup),
        entry(C::OutlookSearchEnabled),
        entry(C::LdapSearchEnabled),
        entry(C::OutlookCalendarEnabled),
        entry(C::ConfirmDeleteChatRoom),
        entry(C::ConfirmDeleteChatHistory),
        entry(C::DefaultRingDevice),
        entry(C::TeamTelephonyAlwaysOnTop),
        entry(C::ShowTeamTelephonyWindow),
        entry(C::BringTeamTelephonyToFront),
        entry(C::OpenTeamTelephonyWhenRings),
        entry(C::ConfirmCloseTeamTelephony),
        entry(C::PlayTeamTelephonyAlert),
        entry(C::IncomingCallSoundEnabled),
        entry(C::IncomingMessageSoundEnabled),
        entry(C::ContactOnlineSoundEnabled),
        entry(C::DefaultRinger),
        entry(C::DefaultTeamTelephonyRinger),
        entry(C::LocationDontAskAgain),
        entry(C::LocationAccepted),
        entry(C::LocationLastIpAddress),
        entry(C::LocationManuallyPublished),
        entry(C::LocationLastManualLocation),
        entry(C::LocationLastTimeZone),
        entry(C::AudioSaveDirectory),
        entry(C::VideoCaptureResolution),
        entry(C::VideoCaptureDevice),
        entry(C::AudioDuringCallDevice),
        entry(C::AudioRecordingDevice),
        entry(C::AudioWithoutCallDevice),
        entry(C::MyRoomDialInNumber),
        entry(C::MyRoomHostPin),
        entry(C::MyRoomPin1),
        entry(C::MyRoomPin2),
        entry(C::XmppConnectedAccount),
        entry(C::XmppConnectedUntil),
        entry(C::ActiveLanguage),
        entry(C::ActiveTheme),
        entry(C::LoginUsername),
        entry(C::LoginDisplayName),
        entry(C::LoginConfiguration),
        entry(C::AutoLogin),
        entry(C::SavePassword),
        entry(C::LastLoginAddress),
        entry(C::LoggingEnabled),
        entry(C::XmppLoggingEnabled),
        entry(C::AdvancedLoggingEnabled),
        entry(C::ApiProviderAllowConnectors),
        entry(C::ApiConnectionNoConfirmation),
        entry(C::ApiConnectionAcceptByDefault),
        entry(C::SimplifiedSslHandling),
        entry(C::MainWindowX),
        entry(C::MainWindowY),
        entry(C::MainWindowWidth),
        entry(C::MainWindowHeight),
        entry(C::MediaVolumeLevel),
        entry(C::ProxyType),
        entry(C::ProxyHttpServer),
        entry(C::ProxyHttpPort),
        entry(C::ProxyHttpsServer),
        entry(C::ProxyHttpsPort),
        entry(C::AutomaticGainControl),
        entry(C::DefaultTheme),
        entry(C::HelpFile),
        entry(C::ForgotPasswordUrl),
        entry(C::PresetLoginAddress),
        entry(C::MaxToolTipLength),
        entry(C::ChatMaxMessageLength),
        entry(C::ConfigurationKey),
        entry(C::LogoX),
        entry(C::LogoY),
        entry(C::ComboCss),
        entry(C::LoginComboCss),
        entry(C::FilterComboCss),
        entry(C::NumberComboCss),
        entry(C::CommWindowNumberComboCss),
        entry(C::PresenceRulesDialogCss),
    };
}

} // namespace Vorn
