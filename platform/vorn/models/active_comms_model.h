#pragma once

#include <QAbstractListModel>
#include <QList>

namespace Vorn {
namespace Models {

// The communications under way (calls, chats, conferences), one row each in the order they began:
// "itemType" ActiveCommunicationItem, "session" the communication session object, "display" its
// object name. The communications-session controller adds and removes them; a session that is
// destroyed leaves by itself.
class ActiveCommsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // One of the communications has a call under way.
    Q_PROPERTY(bool hasCall READ hasCall NOTIFY sessionsChanged)

public:
    explicit ActiveCommsModel(QObject* parent = nullptr);

    void addSession(QObject* session);
    void removeSession(QObject* session);
    const QList<QObject*>& sessions() const { return m_Sessions; }

    int count() const { return m_Sessions.size(); }
    bool hasCall() const;
    // The communication whose call the user is in (connected first, else held); null.
    QObject* activeCallSession() const;
    // The communication whose call is connected (what tones can go to); null, also while the only
    // call is held.
    QObject* connectedCallSession() const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    // A session came, went, or changed its state or its call's.
    void sessionsChanged();
    // Asks the active list to select the session that needs the user (a connected call first).
    void selectActiveSession();

private:
    QList<QObject*> m_Sessions;
};

} // namespace Models
} // namespace Vorn
