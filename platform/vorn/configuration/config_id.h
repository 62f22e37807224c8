#pragma once

namespace Vorn {
namespace Configuration {

// The provider configuration ids the program reads, named after what they switch on or carry.
// The numbers are the provider's and never change; a flag reads "true"/"false".
enum class Id : int {
    StartMinimised = 4, // the main window opens minimised at sign-in
    DefaultCallTypeChooser = 5,
    Presence = 6,
    // Rooms run on the conference bridge: its number stands in for a room's own, and a room's
    // owner moderates it.
    RoomsUseConferenceBridge = 61,
    MyRoom = 62, // the user's own conference room
    ProjectRooms = 63,
    // The bridge finds the conference by itself; the user's My Room values are then read-only.
    ConferenceBridgeAutoDetect = 68,
    ConferenceModeratorControls = 70,
    TestCall = 71,
    TestCallNumbers = 72, // text: (language code, number) pairs
    CallTransferType = 75, // text: "talk-first", "blind" or "full"
    CallPull = 79,
    ParkedCallRetrieval = 80,
    AudioCalls = 85, // calls carried by the program itself
    PlayingFileIntoCall = 86,
    VisualVoiceMail = 126,
    VoiceMailNumber = 128, // text; voice mail exists while it is not empty
    OfflineMessageIndicator = 132,
    // The buttons of the active communications area.
    TransferCallButton = 156,
    AddParticipantsButton = 157,
    CallParkButton = 158,
    XmppChatAndPresence = 361,
    CallFromPhone = 388, // calls placed through the user's desk phone
    Banner = 392,
    BannerUrl = 393, // text
    BannerHeight = 394, // number of pixels
    Location = 395,
    // The emergency address can be updated (menu command) even when sign-in does not verify it.
    EmergencyAddressUpdate = 419,
    Executives = 426, // the executive and assistant contacts
    CallCentreQueues = 427,
};

} // namespace Configuration
} // namespace Vorn
