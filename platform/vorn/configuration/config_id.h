#pragma once

namespace Vorn {
namespace Configuration {

// The provider configuration ids the program reads, named after what they switch on or carry.
// The numbers are the provider's and never change; a flag reads "true"/"false".
enum class Id : int {
    // The session only edits the user's call settings: no main window, no contacts.
    CallSettingsOnly = 0,
    StartMinimised = 4, // the main window opens minimised at sign-in
    DefaultCallTypeChooser = 5,
    Presence = 6,
    PresenceRules = 15, // the presence rules window, with XMPP
    // The main window's left-pane buttons: the default view's name, then each button's position
    // (1 first; 0 or unset: the next free one).
    DefaultView = 16,
    ContactsButtonPosition = 17,
    RoomsButtonPosition = 18,
    HistoryButtonPosition = 19,
    DialpadButtonPosition = 20,
    DirectoryButtonPosition = 21,
    WebButtonPosition = 22,
    // text: "automatic" applies a single directory match to a contact being added without asking.
    ContactSyncMode = 23,
    // Which contact-card fields show (24 to 40) and which may be edited (42 to 58), in pairs that
    // Models::FieldData lists; 41 shows the collaboration room.
    ContactFieldsFirst = 24,
    CollaborationRoomField = 41,
    ContactFieldsLast = 58,
    // Rooms run on the conference bridge: its number stands in for a room's own, and a room's
    // owner moderates it.
    RoomsUseConferenceBridge = 61,
    MyRoom = 62, // the user's own conference room
    ProjectRooms = 63,
    RoomCreation = 64, // with 63: the user may create rooms ("Add Room")
    RoomHistoryLength = 65, // number: the most messages a room keeps for those who join
    // The bridge finds the conference by itself; the user's My Room values are then read-only.
    ConferenceBridgeAutoDetect = 68,
    ConferenceModeratorControls = 70,
    TestCall = 71,
    TestCallNumbers = 72, // text: (language code, number) pairs
    CallTransfer = 74, // the user may transfer calls (also by drag and drop)
    CallTransferType = 75, // text: "talk-first", "blind" or "full"
    CallRecording = 77, // calls may be recorded (as the session's record mode allows)
    CallPull = 79,
    ParkedCallRetrieval = 80,
    // The communications window of every outgoing communication shows as soon as it is made.
    ShowOutgoingCommsWindow = 81,
    AudioCalls = 85, // calls carried by the program itself
    VideoCalls = 100,
    PlayingFileIntoCall = 86,
    VisualVoiceMail = 126,
    VoiceMailNumber = 128, // text; voice mail exists while it is not empty
    LocalCommsHistory = 129, // the communications history database ("comms.db") is used
    ChatProtocols = 131, // text: the chat protocols offered ("xmpp", "im", ...)
    OfflineMessageIndicator = 132,
    ChatLinksOff = 139, // addresses in chat messages stay text
    // The buttons of the active communications area.
    TransferCallButton = 156,
    AddParticipantsButton = 157,
    CallParkButton = 158,
    Directory = 151, // the enterprise directory and its left-pane button
    TeamTelephony = 153, // the busy-lamp window of the monitored colleagues' lines
    TeamTelephonyCallerTooltip = 154, // a ringing colleague's tool tip names the caller
    TeamTelephonyPickup = 155, // the user may pick up a ringing colleague's call
    EmergencyCalls = 159, // the account can place emergency calls
    EmergencyCallsChecked = 160, // the banner says so when the account cannot
    ProhibitedFileExtensions = 172, // text: the file types never sent, separated by "," or ";"
    MaxOutgoingFileSize = 173, // number: the largest file the user may send, in kilobytes; 0: no limit
    MaxIncomingFileSize = 174, // number: the largest file the user may receive, in kilobytes; 0: no limit
    OutlookContactSearch = 180, // the directory search includes the Outlook address book
    LdapSearch = 181, // the directory search includes the corporate directory (LDAP)
    // ours: the corporate directory as an LDAP URL ("ldap://host:port/<base DN>"), and whether it
    // wants the user's LDAP credentials to bind with
    LdapServer = 182,
    LdapAuthenticationRequired = 183,
    SearchDelay = 184, // milliseconds from the last keystroke to the directory searches
    SearchMinimumLength = 185, // characters a term needs before the directories are searched
    // Call settings are offered with 191, 192 and 371 all set and at least one of the pages
    // 193 to 201 set.
    ServerCallServices = 191,
    CallSettingsWindow = 192,
    CallSettingsFirstPage = 193,
    CallSettingsLastPage = 201,
    WebCollaboration = 295,
    // The history tabs' positions, as the buttons'.
    ChatTabPosition = 208,
    CallsTabPosition = 209,
    VoiceMailTabPosition = 210,
    // Several desktop shares may run at once; otherwise a new share ends the running one.
    MultipleDesktopShares = 296,
    // Desktop sharing is the provider's own: no web collaboration credentials to enter.
    ProviderDesktopShare = 300,
    AddinsInterface = 302, // external applications (add-ins) may connect; their list in the preferences
    XmppChatAndPresence = 361,
    CallSettingsAllowed = 371,
    IvqProfilePath = 377, // text: the service interface's profile path; no password notice without it
    ClickToCall = 387, // the program may handle "callto:" links
    CallFromPhone = 388, // calls placed through the user's desk phone
    OutlookCalendar = 391, // presence follows the Outlook calendar (with presence, id 6)
    Banner = 392,
    BannerUrl = 393, // text
    BannerHeight = 394, // number of pixels
    Location = 395,
    // The emergency-calling disclaimer: "disabled" (it can only be acknowledged), "exit" (refusing it
    // ends the program) or anything else; and the page opened when the user refuses it (text).
    DisclaimerMode = 397,
    DisclaimerDeclinedAddress = 398,
    // The main window's call-settings button (master switch) and the entries of its menu.
    CallSettingsButton = 399,
    CallSettingsMenuEntry = 400, // the menu ends with "Call Settings..."
    AnywhereMenu = 401,
    SimultaneousRingMenu = 402,
    RemoteOfficeMenu = 403,
    CallForwardingMenu = 404,
    ForwardAlwaysOption = 405,
    ForwardBusyOption = 406,
    ForwardNoAnswerOption = 407,
    ForwardNotReachableOption = 408,
    DoNotDisturbEntry = 409,
    HideNumberEntry = 410,
    // The emergency address can be updated (menu command) even when sign-in does not verify it.
    WebButton = 411, // the left pane's web-link button and its pane
    // text, our platform's: the web links of that pane as JSON (see Services::WebButtonHandler).
    WebButtonLinks = 412,
    // The emergency address is verified on the external service when the session opens.
    EmergencyAddressCheck = 418,
    EmergencyAddressUpdate = 419,
    EmergencyAddressService = 420, // text: the web page where the user updates the emergency address
    EmergencyAddressVerification = 421, // without it neither 418 nor 419 makes a verification
    // Our platform's: with 422 on and 424 naming who moderates (not empty), moderators lead the
    // participant lists of conferences and rooms.
    ModeratorsFirst = 422,
    ModeratorRoles = 424, // text
    Executives = 426, // the executive and assistant contacts
    CallCentreQueues = 427,
};

} // namespace Configuration
} // namespace Vorn
