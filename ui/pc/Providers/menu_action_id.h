#pragma once

namespace Providers {

// The application menu commands by their fixed ids. The ids stay plain ints wherever an action
// is looked up (MenuActionProvider::action), so each name converts to its number.
struct MenuActionId
{
    enum Id : int {
        About = 0,
        Preferences = 1,
        Queues = 2,
        CallSettings = 3,
        OpenApplication = 4,
        AddContact = 5,
        // Parked-call retrieval, through the program and through the desk phone.
        RetrieveParkedWithApplication = 6,
        RetrieveParkedWithPhone = 7,
        PullCall = 8,
        SortByFirstName = 9,
        SortByLastName = 10,
        ShowOfflineContacts = 11,
        ShowProfilePhotos = 12,
        ShowStatus = 13,
        SignOut = 14,
        Exit = 15,
        Help = 16,
        UpdateEmergencyAddress = 17,
        AlwaysOnTop = 18,
        CopyGuestJoinLink = 19,
        ResetGuestJoinLink = 20,
        TestCall = 21,
    };
    static constexpr int Last = TestCall;
};

} // namespace Providers
