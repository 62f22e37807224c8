/*
 * A list model of the people who ask to see the user's presence, with one contact per row, told
 * apart by address without regard to case. load() brings the rows in line with a full list, and
 * attach() lets the connection add and remove single ones. A contact's answer signal leads to
 * answer(), which sends it through the owner's request channel. Answering leaves the row in place;
 * it goes through remove().
 */
#include "vorn/contacts/presence_requests.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/roles.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QSet>

namespace Vorn {
namespace Contacts {

namespace {

const QString JidKey = QStringLiteral("jid");
const QString NameKey = QStringLiteral("name");

} // namespace

PresenceRequests::PresenceRequests(PresenceRequestsOwner* owner, QObject* parent)
    : QAbstractListModel(parent)
    , m_Owner(owner)
    , m_Alive(parent)
{
}

int PresenceRequests::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_Rows.size());
}

QVariant PresenceRequests::data(const QModelIndex& index, int role) const
{
    // Rejects an index of another model, one out of range and one with a parent, so the at() below
    // stays within the rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    IContact* contact = m_Rows.at(index.row());
    if (role == Vorn::Models::ContactObjectRole)
        return QVariant::fromValue<QObject*>(contact);
    if (role == Qt::DisplayRole)
        return contact->getUiName();
    return QVariant();
}

QHash<int, QByteArray> PresenceRequests::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {Vorn::Models::ContactObjectRole, "contact"}};
}

IContact* PresenceRequests::contact(int id) const
{
    for (IContact* contact : m_Rows) {
        if (contact->getId() == id)
            return contact;
    }
    return nullptr;
}

void PresenceRequests::load(const QVariantList& requests)
{
    // Lower-cased to match indexOf(), which also ignores case.
    QSet<QString> listed;
    for (const QVariant& request : requests)
        listed.insert(request.toMap().value(JidKey).toString().toLower());
    // Walks backwards because a removal shifts the rows after it. With rows A, B and C and B no
    // longer listed, C moves to row 1 after it was checked, and the loop goes on to row 0.
    for (int row = m_Rows.size() - 1; row >= 0; --row) {
        if (!listed.contains(m_Rows.at(row)->getJid().toLower()))
            remove(m_Rows.at(row)->getJid());
    }
    // add() skips addresses already shown, so those rows keep their contact objects.
    for (const QVariant& request : requests)
        add(request.toMap());
}

void PresenceRequests::attach(Vorn::Backend::Connection* connection)
{
    if (!connection)
        return;
    ZU_CONNECT(connection, &Vorn::Backend::Connection::presenceRequestAdded, this, &PresenceRequests::add);
    ZU_CONNECT(connection, &Vorn::Backend::Connection::presenceRequestRemoved, this, &PresenceRequests::remove);
}

void PresenceRequests::add(const QVariantMap& request)
{
    const QString jid = request.value(JidKey).toString();
    // Refusing a second row for an address is what lets remove() find its row by address alone.
    if (!owner() || jid.isEmpty() || indexOf(jid) >= 0)
        return;
    IContact* contact = owner()->createContact(-1);
    contact->setParent(this);
    contact->setJid(jid);
    // A request without a name gives a null value, which leaves the display name unset;
    // getUiName() then shows the address.
    contact->setPropertyValue(Properties::DisplayName, request.value(NameKey));
    // Connected before the row is inserted, so that the contact can be answered as soon as a view
    // shows it.
    connect(contact, &IContact::presenceRequestAnswered, this,
        [this, contact](int kind) { answer(contact, Vorn::Backend::Request::Kind(kind)); });
    const int row = m_Rows.size();
    // The new row's number is the old size; views need the notice before the list grows.
    beginInsertRows(QModelIndex(), row, row);
    m_Rows.append(contact);
    endInsertRows();
    emit countChanged();
}

void PresenceRequests::remove(const QString& jid)
{
    const int row = indexOf(jid);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    IContact* contact = m_Rows.takeAt(row);
    // The row is gone for the views before its contact is scheduled for deletion.
    endRemoveRows();
    // Whoever shows the row may still be in its click.
    contact->deleteLater();
    emit countChanged();
}

int PresenceRequests::indexOf(const QString& jid) const
{
    for (int row = 0; row < m_Rows.size(); ++row) {
        if (m_Rows.at(row)->getJid().compare(jid, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void PresenceRequests::answer(IContact* contact, Vorn::Backend::Request::Kind kind)
{
    Vorn::Requests::RequestChannel* channel = owner() ? owner()->requestChannel() : nullptr;
    // Copied because the contact may be deleted before the error handler runs.
    const QString jid = contact->getJid();
    if (!channel) {
        // Without a channel the failure is reported at once through the same signal as a refusal,
        // so listeners handle both alike.
        emit answerFailed(kind, jid, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Unavailable));
        return;
    }
    channel->send(kind, {{JidKey, jid}}, this, nullptr, [this, kind, jid](const Vorn::Backend::RequestError& error) {
        ZU_LOG(Zu::Core::Logging::Warning)
            << "Presence request answer refused: " << Vorn::Backend::Request::kindName(kind) << " " << int(error.code);
        emit answerFailed(kind, jid, error);
    });
}

} // namespace Contacts
} // namespace Vorn
