/*
 * Turns a fixture's JSON list of locations into variant maps and answers small questions about
 * such lists and about payload values. readLocations gives up at the first bad entry, so a caller
 * gets either the complete list, with unique ids above 0, or none. locationIndex searches such a
 * list by id. No call changes anything a later call depends on.
 */
#include "vorn/sim/location_records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

std::optional<QVariantList> readLocations(const QJsonValue& value, const QString& where, QString* error)
{
    const auto fail = [&](const QString& reason) -> std::optional<QVariantList> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(where, reason);
        return std::nullopt;
    };
    if (!value.isArray())
        return fail(QStringLiteral("locations are not a list"));
    QVariantList locations;
    QSet<int> ids;
    int lastId = 0;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isObject())
            return fail(QStringLiteral("a location is not an object"));
        const QJsonObject object = entry.toObject();
        // A missing or non-integer id is counted on from the entry before, not from the highest id
        // so far: 5, 2, none gives 5, 2, 3. After 3, 2 the missing id becomes 3 and is refused as
        // a duplicate.
        const int id = object.value(QLatin1String("id")).toInt(lastId + 1);
        if (id <= 0 || ids.contains(id))
            return fail(QStringLiteral("location id %1 is not above 0 and unique").arg(id));
        ids.insert(id);
        lastId = id;
        locations.append(QVariantMap {{QStringLiteral("id"), id},
            {QStringLiteral("description"), object.value(QLatin1String("description")).toString()},
            {QStringLiteral("phoneNumber"), object.value(QLatin1String("phoneNumber")).toString()},
            {QStringLiteral("active"), object.value(QLatin1String("active")).toBool()}});
    }
    return locations;
}

int locationIndex(const QVariantList& locations, int id)
{
    for (int i = 0; i < locations.size(); ++i) {
        if (locations.at(i).toMap().value(QStringLiteral("id")).toInt() == id)
            return i;
    }
    return -1;
}

bool isRingable(const QString& number)
{
    // The single digit class in the middle makes one digit compulsory: "+49 170 1" matches, "+ ()"
    // does not.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9 ()/-]*[0-9][0-9 ()/-]*$"));
    static const QRegularExpression sip(QStringLiteral("^(sip:)?[^@\\s:]+@[^@\\s]+$"));
    const QString trimmed = number.trimmed();
    return phone.match(trimmed).hasMatch() || sip.match(trimmed).hasMatch();
}

bool isBool(const QVariant& value)
{
    return value.userType() == QMetaType::Bool;
}

} // namespace Sim
} // namespace Vorn
