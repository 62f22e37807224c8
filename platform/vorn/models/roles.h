#pragma once

#include <Qt>

namespace Vorn {
namespace Models {

// The roles every list shown in QML shares, with their names in roleNames().
enum Role {
    ContactIdRole = 295, // the row's contact id; not named for QML
    ContactOnlineRole = 313, // whether the row's contact is online; not named for QML
    ItemKindRole = Qt::UserRole + 60, // 316 "itemType": an ItemKind
    ContactObjectRole = 326, // "contact": the row's Contacts::IContact
    ParticipantObjectRole = 327, // "participant"
    ActiveSessionObjectRole = 348, // "session": the row's communication session
    TimelineEntryObjectRole = 350, // "timeline_entry": the row's TimelineEntry
    GroupObjectRole = Qt::UserRole + 200, // 456 "group": the row's Contacts::IGroup (its header or its group)
    GroupOrderRole, // 457 "groupOrder": the position of the row's group in its list
    SearchHitRole, // 458 "searchHitString": what the search text found in the row's contact
    IsSelectedRole, // 459 "isSelected": the row is selected (SelectionHandler)
    TimelineItemTypeRole, // 460 "timeline_itemtype": TimelineEntry::ItemType
    TimelineItemSubTypeRole, // 461 "timeline_itemsubtype": TimelineEntry::SubType
    TimestampRole, // 462 "timestamp"
    DisplayAddressRole, // 463 "display": the other party's address
    UserNameRole, // 464 "username": the other party's name as the service gave it
    IsMyRoomRole, // 465 "isMyRoom"
    IsAdHocRoomRole, // 466 "isAdHocRoom"
};

// The values of ItemKindRole.
enum ItemKind {
    HeaderItem = 0, // not selectable
    ContactItem = 1,
    ActiveCommunicationItem = 2,
    ParticipantItem = 3,
    TimelineItem = 4,
};

} // namespace Models
} // namespace Vorn
