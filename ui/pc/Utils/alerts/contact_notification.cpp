/*
 * Follows one boolean role of the contact list model and calls play() when a contact's value
 * changes to one that accept() approves. The model's signals lead to scan(), which compares the
 * rows with m_LastValues; a removal is handled apart, in rowsRemoved(). ContactPlayer supplies
 * play() with a sound, and ContactOnlinePlayer chooses the role and accepts only true.
 */
#include "Utils/alerts/contact_notification.h"

#include "vorn/contacts/contacts.h"
#include "vorn/models/roles.h"

#include <QAbstractItemModel>

namespace Utils {
namespace ContactNotification {

NotificationBase::NotificationBase(Vorn::Contacts::Contacts* contacts, int role, QObject* parent)
    : QObject(parent)
    , m_Role(role)
    , m_Contacts(contacts)
{
    if (!contacts)
        return;
    m_Model = contacts->getModel(Vorn::Contacts::Contacts::ListContacts);
    connect(m_Model, &QAbstractItemModel::rowsInserted, this, &NotificationBase::rowsInserted);
    // Connected to the signal before the removal because rowsRemoved() still has to read the
    // contact ids from the rows.
    connect(m_Model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &NotificationBase::rowsRemoved);
    connect(m_Model, &QAbstractItemModel::dataChanged, this, &NotificationBase::dataChanged);
}

void NotificationBase::recordAll()
{
    // An empty model gives the range 0 to -1, which scan() passes over.
    if (m_Model)
        scan(0, m_Model->rowCount() - 1, false);
}

void NotificationBase::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (!parent.isValid())
        scan(start, end, true);
}

void NotificationBase::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.parent().isValid())
        scan(topLeft.row(), bottomRight.row(), true);
}

void NotificationBase::rowsRemoved(const QModelIndex& parent, int start, int end)
{
    if (!m_Model || parent.isValid())
        return;
    for (int row = qMax(0, start); row <= end && row < m_Model->rowCount(); ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        // Forgotten, so a contact that is added again later is compared as a new one.
        m_LastValues.remove(index.data(Vorn::Models::ContactIdRole).toInt());
        if (accept(false))
            play(m_Contacts ? m_Contacts->getContact(index.data(Vorn::Models::ContactIdRole).toInt()) : nullptr);
    }
}

void NotificationBase::scan(int first, int last, bool announce)
{
    if (!m_Model)
        return;
    bool announced = false;
    for (int row = qMax(0, first); row <= last && row < m_Model->rowCount(); ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        const QVariant watched = index.data(m_Role);
        if (!watched.isValid())
            continue;
        const bool value = watched.toBool();
        const int id = index.data(Vorn::Models::ContactIdRole).toInt();
        // An unknown contact counts as false: one that first appears offline changes nothing,
        // while one that first appears online is recorded and may be announced.
        if (value == m_LastValues.value(id, false))
            continue;
        m_LastValues.insert(id, value);
        // One sound for one update, however many contacts it changed.
        if (announce && !announced && accept(value)) {
            announced = true;
            play(m_Contacts ? m_Contacts->getContact(id) : nullptr);
        }
    }
}

ContactPlayer::ContactPlayer(
    const Vorn::BoolSetting& key, const QString& file, int role, Vorn::Contacts::Contacts* contacts, QObject* parent)
    : NotificationBase(contacts, role, parent)
    , m_Player(key, file, nullptr)
{
    // Contacts already online at this point are recorded silently, so they do not sound at the
    // next update.
    recordAll();
}

void ContactPlayer::play(Vorn::Contacts::IContact*)
{
    m_Player.play();
}

ContactOnlinePlayer::ContactOnlinePlayer(Vorn::Contacts::Contacts* contacts, QObject* parent)
    : ContactPlayer(Vorn::SettingsCatalogue::ContactOnlineSoundEnabled, Sounds::SoundFiles::ContactOnline,
        Vorn::Models::ContactOnlineRole, contacts, parent)
{
}

} // namespace ContactNotification
} // namespace Utils
