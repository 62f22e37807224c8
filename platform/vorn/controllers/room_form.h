#pragma once

#include <QVariantMap>

#include <QXmppDataForm.h>

Q_DECLARE_METATYPE(QXmppDataForm)

namespace Vorn {
namespace Controllers {

// A room's configuration between the service's terms ("name", "public", "history", ...) and the
// multi-user-chat configuration form the dialogs edit.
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

    // The form the service's configuration fills (a form of type "form").
    static QXmppDataForm toDataForm(const QVariantMap& configuration);
    // The configuration a submitted form gives; keys the form lacks are left out.
    static QVariantMap fromDataForm(const QXmppDataForm& form);
};

} // namespace Controllers
} // namespace Vorn
