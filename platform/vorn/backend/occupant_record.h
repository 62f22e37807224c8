#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace Vorn {
namespace Backend {

// Someone in a chat room as the service reports it.
struct OccupantRecord
{
    // Affiliations by the numbers the participants model uses.
    enum Affiliation {
        GuestPending = 1, // a guest of the user's My Room who waits to be let in
        Guest = 3, // a guest let in
        Member = 4,
        Moderator = 5,
        Owner = 6,
    };

    QString address; // the occupant's IM address
    QString name; // the nickname in the room
    int affiliation = Member;

    bool operator==(const OccupantRecord& other) const
    {
        return address == other.address && name == other.name && affiliation == other.affiliation;
    }
};

} // namespace Backend
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Backend::OccupantRecord)
Q_DECLARE_METATYPE(QList<Vorn::Backend::OccupantRecord>)
