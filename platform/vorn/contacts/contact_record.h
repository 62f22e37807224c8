#pragma once

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Vorn {
namespace Contacts {

// One contact as the service keeps it in the user's list (the keys are Properties::Key).
struct ContactRecord
{
    int id = 0; // unique within the user's list; 0 is the user's own contact
    QMap<int, QVariant> properties;
    QStringList groups; // names of the user's groups the contact is in
    bool favourite = false;
    bool executive = false; // a contact the user may place calls on behalf of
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
