#pragma once

#include "vorn/backend/request.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

namespace Vorn {
namespace Backend {
class Connection;
}
namespace Requests {
class RequestChannel;
}

namespace Contacts {

class IContact;

// What the list needs of the contacts manager that owns it (Contacts implements it).
class PresenceRequestsOwner
{
public:
    // A new empty temporary contact; -1 gives it a new (negative) id.
    virtual IContact* createContact(int id) = 0;
    // The session's requests; null without one.
    virtual Vorn::Requests::RequestChannel* requestChannel() const = 0;

protected:
    ~PresenceRequestsOwner() = default;
};

// The presence requests waiting for the user's answer: one temporary contact per asker (its IM
// address and the name it gave), in the order they arrived. The contacts manager's model of kind
// PresenceRequests::ModelKind (132); role "contact" (326) holds the row's contact.
//
// The contact's acceptPresenceRequest(), declinePresenceRequest() and blockPresenceRequest() only
// ask the service; the row goes when the service reports the request answered. A refusal leaves
// the row and comes as answerFailed.
class PresenceRequests : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    static constexpr int ModelKind = 132;

    // owner is the parent as well: the list lives no longer than its owner.
    PresenceRequests(PresenceRequestsOwner* owner, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The contact of that (negative) id, or null.
    IContact* contact(int id) const;
    IContact* contactAt(int row) const { return m_Rows.value(row); }

    // The requests of a sign-in (maps of "jid" and "name"): those already listed stay the same
    // objects, those gone are removed, new ones appended.
    void load(const QVariantList& requests);
    // Follows the requests the connection reports.
    void attach(Vorn::Backend::Connection* connection);

signals:
    void countChanged();
    void answerFailed(Vorn::Backend::Request::Kind kind, const QString& jid, const Vorn::Backend::RequestError& error);

private:
    void add(const QVariantMap& request);
    void remove(const QString& jid);
    int indexOf(const QString& jid) const;
    void answer(IContact* contact, Vorn::Backend::Request::Kind kind);

    PresenceRequestsOwner* owner() const { return m_Alive ? m_Owner : nullptr; }

    PresenceRequestsOwner* m_Owner;
    QPointer<QObject> m_Alive; // the owner as an object
    QList<IContact*> m_Rows; // children of this list
};

} // namespace Contacts
} // namespace Vorn
