#pragma once

#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/presence/presence_data.h"

#include <QStringList>

// Contact records for the contact and model tests.
namespace ContactRecords {

using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::Properties;
using Vorn::Presence::PresenceData;

inline ContactRecord make(int id, const QString& first, const QString& last, const QString& im = QString(),
    const QString& work = QString(), const QStringList& groups = {}, int presence = 2, bool favourite = false)
{
    ContactRecord record;
    record.id = id;
    record.properties.insert(Properties::FirstName, first);
    record.properties.insert(Properties::LastName, last);
    if (!im.isEmpty())
        record.properties.insert(Properties::ImAddress, im);
    if (!work.isEmpty())
        record.properties.insert(Properties::WorkPhone, work);
    record.groups = groups;
    record.presenceState = presence;
    record.favourite = favourite;
    return record;
}

inline ContactRecord own()
{
    ContactRecord record;
    record.properties.insert(Properties::DisplayName, QStringLiteral("Dana Demo"));
    record.properties.insert(Properties::ImAddress, QStringLiteral("dana@example.net"));
    record.presenceState = PresenceData::Available;
    return record;
}

// Six contacts in two groups: 1 Ada (Team, available, favourite), 2 Bert (Team, offline), 3 Cleo
// (Family, busy), 4 Dirk (no group, phone only), 5 Emil (Team and Family, away, executive),
// 6 Fay (no group, offline, favourite).
inline QList<ContactRecord> six()
{
    const QStringList team {QStringLiteral("Team")};
    const QStringList family {QStringLiteral("Family")};
    QList<ContactRecord> records {
        make(1, "Ada", "Lovelace", "ada@example.net", "+49 (30) 1234-5", team, 10, true),
        make(2, "Bert", "Zander", "bert@example.net", "+1 555 0100", team, 2),
        make(3, "Cleo", "Young", "cleo@example.net", QString(), family, 11),
        make(4, "Dirk", "Xu", QString(), "+44 20 7946 0000", {}, 2),
        make(5, "Emil", "Weber", "emil@example.net", "a.b 17", team + family, 4),
        make(6, "Fay", "Vance", "fay@example.net", QString(), {}, 2, true),
    };
    records[4].executive = true;
    return records;
}

} // namespace ContactRecords
