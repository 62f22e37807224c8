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
    const char* const* var;
    const char* key;
    QXmppDataForm::Field::Type type;
} Fields[] = {
    {&RoomForm::RoomName, "name", QXmppDataForm::Field::TextSingleField},
    {&RoomForm::Description, "description", QXmppDataForm::Field::TextSingleField},
    {&RoomForm::PublicRoom, "public", QXmppDataForm::Field::BooleanField},
    {&RoomForm::PersistentRoom, "persistent", QXmppDataForm::Field::BooleanField},
    {&RoomForm::PasswordProtected, "passwordProtected", QXmppDataForm::Field::BooleanField},
    {&RoomForm::Password, "password", QXmppDataForm::Field::TextPrivateField},
    {&RoomForm::MembersOnly, "membersOnly", QXmppDataForm::Field::BooleanField},
    {&RoomForm::MaxHistoryFetch, "history", QXmppDataForm::Field::TextSingleField},
};

} // namespace

QXmppDataForm RoomForm::toDataForm(const QVariantMap& configuration)
{
    QXmppDataForm form(QXmppDataForm::Form);
    form.setTitle(QStringLiteral("Room configuration"));
    QXmppDataForm::Field type(QXmppDataForm::Field::HiddenField);
    type.setKey(QStringLiteral("FORM_TYPE"));
    type.setValue(QStringLiteral("http://jabber.org/protocol/muc#roomconfig"));
    form.fields().append(type);
    for (const auto& field : Fields) {
        const QString key = QLatin1String(field.key);
        if (!configuration.contains(key))
            continue;
        QXmppDataForm::Field entry(field.type);
        entry.setKey(QLatin1String(*field.var));
        const QVariant value = configuration.value(key);
        entry.setValue(
            field.type == QXmppDataForm::Field::BooleanField ? QVariant(value.toBool()) : QVariant(value.toString()));
        form.fields().append(entry);
    }
    return form;
}

QVariantMap RoomForm::fromDataForm(const QXmppDataForm& form)
{
    QVariantMap configuration;
    for (const QXmppDataForm::Field& entry : form.fields()) {
        for (const auto& field : Fields) {
            if (entry.key() != QLatin1String(*field.var))
                continue;
            const QString key = QLatin1String(field.key);
            if (field.type == QXmppDataForm::Field::BooleanField)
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
