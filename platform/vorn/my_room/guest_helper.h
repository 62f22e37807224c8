#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace Vorn {
namespace Controllers {
class CommunicationSession;
class CommsSessionController;
} // namespace Controllers

namespace MyRoom {

// The guests who wait at the door of the user's own My Room, counted over the controller's
// sessions: the main window's rooms button shows the count as a badge and the rooms list sets the
// My Room row in bold while any wait. One per communications-session controller, its child.
class GuestHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int myroomPendingGuestsCount READ pendingCount NOTIFY pendingCountChanged)
    // The badge's text: the count, "9+" above nine (the badge holds two characters).
    Q_PROPERTY(QString myroomPendingGuestsCountText READ pendingCountText NOTIFY pendingCountChanged)

public:
    explicit GuestHelper(Vorn::Controllers::CommsSessionController* controller);

    int pendingCount() const { return m_Total; }
    QString pendingCountText() const;

signals:
    void pendingCountChanged();

private:
    void watch(Vorn::Controllers::CommunicationSession* session);
    // The session's guests are counted anew (none unless it is the user's own My Room).
    void recount(Vorn::Controllers::CommunicationSession* session);
    void setCount(QObject* session, int count);

    // Waiting guests by session; a session leaves it as it is destroyed.
    QHash<QObject*, int> m_Counts;
    int m_Total = 0;
};

} // namespace MyRoom
} // namespace Vorn
