/*
 * Turns the JSON objects of a fixture into contact and history records, checking members on the
 * way and stopping at the first one it refuses. The reason then goes to the caller's error text,
 * if there is one, and the result is null, so no half-read record gets out. A contact's texts land
 * in one property map, filled by readTexts() from the object itself and from its nested address
 * and numbers. Optional members that are missing get defaults.
 */
#include "vorn/sim/fixture_records.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/presence_state.h"

#include <QJsonArray>

#include <utility>

namespace Vorn {
namespace Sim {

namespace {

using Contacts::ExecutiveModes;
using Contacts::Properties;

// Returns false in each case, so that readTexts() can return the call directly. The functions with
// an optional result write "fail(...), std::nullopt" instead: the comma operator runs the call
// first, then yields the null result.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Texts of the object into the record's properties; false when one is not a text.
bool readTexts(const QJsonObject& object, const QList<QPair<const char*, int>>& members,
    QMap<int, QVariant>& properties, const QString& where, QString* error)
{
    for (const auto& member : members) {
        const QJsonValue value = object.value(QLatin1String(member.first));
        // A missing member is fine, but a JSON null is not undefined and is refused below as not a
        // text.
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return fail(error, QStringLiteral("%1: \"%2\" is not a text").arg(where, QLatin1String(member.first)));
        // An empty text is left out of the map, so it reads the same as a missing member.
        if (!value.toString().isEmpty())
            properties.insert(member.second, value.toString());
    }
    return true;
}

} // namespace

int presenceStateFromJson(const QJsonValue& value)
{
    // A number has to be a valid state as it stands; otherwise it gives -1, like an unknown name.
    if (value.isDouble())
        return Backend::PresenceState::isValid(value.toInt()) ? value.toInt() : -1;
    static const QHash<QString, int> names {
        {QStringLiteral("unknown"), Backend::PresenceState::Unknown},
        {QStringLiteral("pending"), Backend::PresenceState::Pending},
        {QStringLiteral("offline"), Backend::PresenceState::Offline},
        {QStringLiteral("away"), Backend::PresenceState::Away},
        {QStringLiteral("available"), Backend::PresenceState::Available},
        {QStringLiteral("busy"), Backend::PresenceState::Busy},
        {QStringLiteral("meeting"), Backend::PresenceState::Meeting},
        {QStringLiteral("call"), Backend::PresenceState::OnCall},
        {QStringLiteral("mobile"), Backend::PresenceState::Mobile},
        {QStringLiteral("deskphone"), Backend::PresenceState::Deskphone},
    };
    // Case does not matter, so "Busy" works like "busy". A value that is not a text turns into an
    // empty one, which is no key of the table, and gives -1.
    return names.value(value.toString().toLower(), -1);
}

std::optional<Contacts::ContactRecord> contactFromJson(const QJsonObject& object, int id, QString* error)
{
    Contacts::ContactRecord record;
    // The contact's own id goes before the one the caller offers. An "id" that is not a number
    // reads as 0 and is refused below instead of falling back to the caller's.
    record.id = object.contains(QLatin1String("id")) ? object.value(QLatin1String("id")).toInt() : id;
    const QString where = QStringLiteral("contact %1").arg(record.id);
    if (record.id <= 0)
        return fail(error, QStringLiteral("a contact with an id below 1")), std::nullopt;
    // On the left the fixture's member name, on the right the property it fills.
    if (!readTexts(object,
            {{"name", Properties::DisplayName}, {"firstName", Properties::FirstName},
                {"lastName", Properties::LastName}, {"im", Properties::ImAddress}, {"email", Properties::Email},
                {"title", Properties::Title}, {"department", Properties::Department}, {"web", Properties::WebAddress},
                {"roomChat", Properties::MyRoomChatAddress}},
            record.properties, where, error))
        return std::nullopt;
    const QJsonValue address = object.value(QLatin1String("address"));
    // Only a present member of the wrong type is an error. A missing address turns into an empty
    // object below, in which readTexts() finds nothing and succeeds; the numbers work the same
    // way.
    if (!address.isUndefined() && !address.isObject())
        return fail(error, where + QStringLiteral(": \"address\" is not an object")), std::nullopt;
    if (!readTexts(address.toObject(),
            {{"street", Properties::Street}, {"city", Properties::City}, {"postalCode", Properties::PostalCode},
                {"country", Properties::Country}},
            record.properties, where, error))
        return std::nullopt;
    const QJsonValue numbers = object.value(QLatin1String("numbers"));
    if (!numbers.isUndefined() && !numbers.isObject())
        return fail(error, where + QStringLiteral(": \"numbers\" is not an object")), std::nullopt;
    if (!readTexts(numbers.toObject(),
            {{"work", Properties::WorkPhone}, {"mobile", Properties::MobilePhone}, {"home", Properties::PersonalPhone},
                {"extension", Properties::Extension}},
            record.properties, where, error))
        return std::nullopt;
    const QJsonValue groups = object.value(QLatin1String("groups"));
    if (!groups.isUndefined() && !groups.isArray())
        return fail(error, where + QStringLiteral(": \"groups\" is not a list")), std::nullopt;
    for (const QJsonValue& group : groups.toArray())
        record.groups.append(group.toString());
    record.favourite = object.value(QLatin1String("favourite")).toBool();
    record.executive = object.value(QLatin1String("executive")).toBool();
    // Pairs each member name with the field it sets, so that both modes pass through the same
    // checks. The pointers lead into the local record, which outlives the loop.
    const std::pair<const char*, ExecutiveModes::Mode*> modes[]
        = {{"executiveNameMode", &record.executiveModes.name}, {"executiveNumberMode", &record.executiveModes.number}};
    for (const auto& [key, mode] : modes) {
        const QString text = object.value(QLatin1String(key)).toString().toLower();
        // A missing member matches neither name, fails the contains() test too, and leaves the
        // record's default mode. Any other value that is present is refused.
        if (text == QLatin1String("originator"))
            *mode = ExecutiveModes::Originator;
        else if (text == QLatin1String("executive"))
            *mode = ExecutiveModes::Executive;
        else if (object.contains(QLatin1String(key)))
            return fail(error,
                       where
                           + QStringLiteral(": \"%1\" is neither \"originator\" nor \"executive\"")
                                 .arg(QLatin1String(key))),
                   std::nullopt;
    }
    const QJsonValue presence = object.value(QLatin1String("presence"));
    // No "presence" means offline, while one that is present but not understood gives -1 and fails
    // the contact.
    record.presenceState
        = presence.isUndefined() ? int(Backend::PresenceState::Offline) : presenceStateFromJson(presence);
    if (record.presenceState < 0)
        return fail(error, where + QStringLiteral(": unknown \"presence\"")), std::nullopt;
    record.statusText = object.value(QLatin1String("status")).toString();
    record.location = object.value(QLatin1String("location")).toString();
    return record;
}

std::optional<History::Record> historyFromJson(const QJsonObject& object, QString* error)
{
    static const QHash<QString, History::Record::Type> types {{QStringLiteral("chat"), History::Record::Chat},
        {QStringLiteral("call"), History::Record::Call}, {QStringLiteral("voicemail"), History::Record::VoiceMail}};
    const QString type = object.value(QLatin1String("type")).toString();
    // A missing type reads as an empty text, which is not in the table, so an entry has to name
    // its type.
    if (!types.contains(type))
        return fail(error, QStringLiteral("a history entry of unknown type \"%1\"").arg(type)), std::nullopt;
    History::Record record;
    record.type = types.value(type);
    record.id = object.value(QLatin1String("id")).toString();
    record.address = object.value(QLatin1String("address")).toString();
    record.name = object.value(QLatin1String("name")).toString();
    record.time = QDateTime::fromString(object.value(QLatin1String("time")).toString(), Qt::ISODate);
    // A missing or unreadable time ends up invalid and is refused; type and time are the two
    // members a history entry cannot do without.
    if (!record.time.isValid())
        return fail(error, QStringLiteral("a history entry without a valid \"time\"")), std::nullopt;
    // Incoming unless the fixture says otherwise.
    record.incoming = object.value(QLatin1String("incoming")).toBool(true);
    record.missed = object.value(QLatin1String("missed")).toBool();
    // Needs missed to be read first, as it is the default: {"missed": true} alone gives an unread
    // entry, and adding "unread": false makes it a read one.
    record.unread = object.value(QLatin1String("unread")).toBool(record.missed);
    record.video = object.value(QLatin1String("video")).toBool();
    // Only a voice mail can be a fax; on a chat or call the member is ignored.
    record.fax = record.type == History::Record::VoiceMail && object.value(QLatin1String("fax")).toBool();
    record.duration = object.value(QLatin1String("duration")).toInt();
    record.media = object.value(QLatin1String("media")).toString();
    return record;
}

} // namespace Sim
} // namespace Vorn
