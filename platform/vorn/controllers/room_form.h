#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Vorn {
namespace Controllers {

// A room's configuration as the dialogs edit it: a form of fields, each named by its multi-user-chat
// key ("muc#roomconfig_roomname", ...), made from the service's terms ("name", "public", "history",
// ...) and read back into them. It knows no protocol: the back end makes what travels from those terms.
class RoomForm
{
public:
    static const char* const RoomName; // "muc#roomconfig_roomname"
    static const char* const Description;
    static const char* const PublicRoom;
    static const char* const PersistentRoom;
    static const char* const PasswordProtected;
    static const char* const Password;
    static const char* const MembersOnly;
    static const char* const MaxHistoryFetch;

    // A form to fill, or one the user submitted.
    enum Type { Form, Submit };

    class Field
    {
    public:
        // Hidden: a fixed value the form carries (its FORM_TYPE), not for the user to edit.
        enum Kind { Text, Secret, Boolean, Hidden };

        explicit Field(Kind kind = Text)
            : m_Kind(kind)
        {
        }
        Kind kind() const { return m_Kind; }
        QString key() const { return m_Key; }
        void setKey(const QString& key) { m_Key = key; }
        QVariant value() const { return m_Value; }
        void setValue(const QVariant& value) { m_Value = value; }

    private:
        Kind m_Kind;
        QString m_Key;
        QVariant m_Value;
    };

    explicit RoomForm(Type type = Form)
        : m_Type(type)
    {
    }

    // The form the service's configuration fills (of type Form): its FORM_TYPE, then a field for each
    // term it holds.
    static RoomForm of(const QVariantMap& configuration);
    // The configuration the form gives; terms the form lacks are left out.
    QVariantMap configuration() const;

    Type type() const { return m_Type; }
    void setType(Type type) { m_Type = type; }
    QList<Field>& fields() { return m_Fields; }
    const QList<Field>& fields() const { return m_Fields; }

private:
    Type m_Type;
    QList<Field> m_Fields;
};

} // namespace Controllers
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Controllers::RoomForm)
