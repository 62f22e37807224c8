#pragma once

#include <QObject>

namespace Vorn {
namespace Contacts {

// The keys of a contact's properties. Callers pass them as numbers, QML by name.
class Properties
{
    Q_GADGET
public:
    enum Key {
        DisplayName = 1,
        Uri = 2,
        GroupId = 4,
        FirstName = 5,
        LastName = 7,
        Email = 9,
        Title = 10,
        Location = 11,
        Department = 12,
        WebAddress = 13,
        Street = 14,
        PostalCode = 15,
        City = 17,
        Country = 19,
        WorkPhone = 20, // the number that calls to the contact use
        MobilePhone = 21,
        PersonalPhone = 22,
        Extension = 23,
        TransferAddress = 25, // where a transfer to the contact goes when it is not its callable number
        ImAddress = 34, // the contact's XMPP address (jid)
        Conference = 48, // true for a conference contact (a bridge to dial into)
        ConferenceNumber = 49,
        ConferenceId = 50,
        ConferencePin = 51,
        // The contact's My Room (the user's own only).
        MyRoomConferenceNumber = 52, // the bridge's number, used where 53 is empty
        MyRoomDialInNumber = 53,
        MyRoomConferenceId = 54,
        MyRoomSecurityPin = 55,
        MyRoomModeratorPin = 56,
        MyRoomWebCollaboration = 57, // the web-collaboration address
        MyRoomChatAddress = 58, // the room's chat address
        MyRoomName = 59, // empty when the contact has no room
    };
    Q_ENUM(Key)

    // The keys that hold telephone numbers, the number calls use first.
    static QList<int> phoneKeys() { return {WorkPhone, MobilePhone, PersonalPhone, Extension}; }
};

} // namespace Contacts
} // namespace Vorn
