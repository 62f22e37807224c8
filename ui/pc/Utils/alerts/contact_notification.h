#pragma once

#include "Utils/sounds/sounds_player.h"
#include "vorn/utils/shared_pointer.h"

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
} // namespace Vorn

namespace Utils {
namespace ContactNotification {

// Watches a boolean role of the user's contact list and announces a contact whose value changes,
// once per model update, when accept() says the new value is worth it.
class NotificationBase : public QObject
{
    Q_OBJECT
public:
    NotificationBase(Vorn::Contacts::Contacts* contacts, int role, QObject* parent);

protected:
    virtual void play(Vorn::Contacts::IContact* contact) = 0;
    virtual bool accept(bool value) const = 0;

    // Records the rows' values; only a later scan announces (a constructor must not reach the
    // subclass through play() or accept()).
    void recordAll();

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end);
    void rowsRemoved(const QModelIndex& parent, int start, int end);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    void scan(int first, int last, bool announce);

    int m_Role;
    QHash<int, bool> m_LastValues; // by contact id
    QPointer<QAbstractItemModel> m_Model;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
};

// Plays a sound for each announcement, while its setting is on.
class ContactPlayer : public NotificationBase
{
    Q_OBJECT
public:
    ContactPlayer(const Vorn::BoolSetting& key, const QString& file, int role, Vorn::Contacts::Contacts* contacts,
        QObject* parent);

    const Sounds::SettingsBoolPlayer& player() const { return m_Player; }

protected:
    void play(Vorn::Contacts::IContact* contact) override;

private:
    Sounds::SettingsBoolPlayer m_Player;
};

// A contact of the user's list comes online.
class ContactOnlinePlayer : public ContactPlayer
{
    Q_OBJECT
public:
    ContactOnlinePlayer(Vorn::Contacts::Contacts* contacts, QObject* parent);

protected:
    bool accept(bool value) const override { return value; }
};

} // namespace ContactNotification
} // namespace Utils
