#pragma once

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Vorn {
namespace Contacts {

// How a call that rings in for an executive is shown to the user who answers for it: the name
// mode says whether the caller is named as calling for the executive (Originator) or as the
// caller alone (Executive); the number mode whether the caller's number is shown (Originator) or
// left out (Executive).
struct ExecutiveModes
{
    enum Mode { Originator = 0, Executive = 1 };
    Mode name = Originator;
    Mode number = Executive;

    bool operator==(const ExecutiveModes& other) const { return name == other.name && number == other.number; }
    bool operator!=(const ExecutiveModes& other) const { return !(*this == other); }
};

// One contact as the service keeps it in the user's list (the keys are Properties::Key).
struct ContactRecord
{
    int id = 0; // unique within the user's list; 0 is the user's own contact
    QMap<int, QVariant> properties;
    QStringList groups; // names of the user's groups the contact is in
    bool favourite = false;
    bool executive = false; // a contact the user may place calls on behalf of
    ExecutiveModes executiveModes; // for an executive: how calls for it are shown
    int presenceState = 0; // see Presence::PresenceData
    QString statusText;
    QString location;
    QDateTime locationDate;

    QString imAddress() const;
};

// Properties as a request payload carries them: the key in decimal to the value.
QVariantMap propertiesToVariantMap(const QMap<int, QVariant>& properties);
// Entries whose name is no number are left out.
QMap<int, QVariant> propertiesFromVariantMap(const QVariantMap& map);
// An IM address without its resource, in lower case: how two addresses are compared.
QString bareAddress(const QString& jid);

} // namespace Contacts
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Contacts::ContactRecord)
