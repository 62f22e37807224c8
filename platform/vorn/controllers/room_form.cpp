/*
 * Translates between the service's room configuration, a map with short keys, and a form whose
 * fields bear the XMPP multi-user chat names. One table pairs each form variable with its key and
 * kind, and both directions walk it, so a field missing there is carried neither way.
 */
#include "vorn/controllers/room_form.h"

namespace Vorn {
namespace Controllers {

const char* const RoomForm::RoomName = "muc#roomconfig_roomname";
const char* const RoomForm::Description = "muc#roomconfig_roomdesc";
const char* const RoomForm::PublicRoom = "muc#roomconfig_publicroom";
const char* const RoomForm::PersistentRoom = "muc#roomconfig_persistentroom";
const char* const RoomForm::PasswordProtected = "muc#roomconfig_passwordprotectedroom";
const char* const RoomForm::Password = "muc#roomconfig_roomsecret";
const char* const RoomForm::MembersOnly = "muc#roomconfig_membersonly";
const char* const RoomForm::MaxHistoryFetch = "muc#maxhistoryfetch";

namespace {

// The service's term of each field and the field's kind.
const struct
{
    // Points to the RoomForm constant, hence the *field.var where the name itself is needed.
    const char* const* var;
    const char* key;
    RoomForm::Field::Kind kind;
} Fields[] = {
    {&RoomForm::RoomName, "name", RoomForm::Field::Text},
    {&RoomForm::Description, "description", RoomForm::Field::Text},
    {&RoomForm::PublicRoom, "public", RoomForm::Field::Boolean},
    {&RoomForm::PersistentRoom, "persistent", RoomForm::Field::Boolean},
    {&RoomForm::PasswordProtected, "passwordProtected", RoomForm::Field::Boolean},
    {&RoomForm::Password, "password", RoomForm::Field::Secret},
    {&RoomForm::MembersOnly, "membersOnly", RoomForm::Field::Boolean},
    {&RoomForm::MaxHistoryFetch, "history", RoomForm::Field::Text},
};

} // namespace

RoomForm RoomForm::of(const QVariantMap& configuration)
{
    RoomForm form(Form);
    // The hidden FORM_TYPE field tells the receiver what the form is for. configuration() leaves
    // it out, as no table row has that variable.
    Field type(Field::Hidden);
    type.setKey(QStringLiteral("FORM_TYPE"));
    type.setValue(QStringLiteral("http://jabber.org/protocol/muc#roomconfig"));
    form.fields().append(type);
    for (const auto& field : Fields) {
        const QString key = QLatin1String(field.key);
        // A key that is absent makes no field, so the form claims no value the service did not
        // give.
        if (!configuration.contains(key))
            continue;
        Field entry(field.kind);
        entry.setKey(QLatin1String(*field.var));
        const QVariant value = configuration.value(key);
        // Kinds other than Boolean are held as text: a history of 20 becomes "20" here and the
        // number 20 again in configuration().
        entry.setValue(field.kind == Field::Boolean ? QVariant(value.toBool()) : QVariant(value.toString()));
        form.fields().append(entry);
    }
    return form;
}

QVariantMap RoomForm::configuration() const
{
    QVariantMap configuration;
    for (const Field& entry : m_Fields) {
        for (const auto& field : Fields) {
            // Fields without a table row are skipped. If a variable occurs twice, the later field
            // wins, since insert() replaces the value.
            if (entry.key() != QLatin1String(*field.var))
                continue;
            const QString key = QLatin1String(field.key);
            if (field.kind == Field::Boolean)
                configuration.insert(key, entry.value().toBool());
            else if (key == QLatin1String("history"))
                configuration.insert(key, entry.value().toInt());
            else
                configuration.insert(key, entry.value().toString());
        }
    }
    return configuration;
}

} // namespace Controllers
} // namespace Vorn
