#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace Vorn {
namespace Presence {

// What a contact publishes about itself: its internal presence state, status text and location.
//
// Internal states, by number (the presence helper names them): 0 unknown, 1 pending, 2 and 3
// offline, 4 to 6 away, 7 and 10 available, 8 deskphone, 9 mobile, 11 and 16 to 19 busy, 12 and 13
// meeting, 14 and 15 on a call. A contact is online in the states 4 to 19.
class PresenceData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int internalPresence READ getInternalPresence NOTIFY presenceStateChanged)
    Q_PROPERTY(QString statusText READ getStatusText NOTIFY presenceStateChanged)
    Q_PROPERTY(bool online READ isOnline NOTIFY presenceStateChanged)
    Q_PROPERTY(QString location READ getLocation NOTIFY presenceStateChanged)
    Q_PROPERTY(QDateTime date READ getDate NOTIFY presenceStateChanged)

public:
    enum State {
        Unknown = 0,
        Pending = 1,
        Offline = 2,
        Away = 4,
        Available = 10,
        Busy = 11,
        Meeting = 12,
        OnCall = 14,
    };
    Q_ENUM(State)

    explicit PresenceData(QObject* parent = nullptr);

    int getInternalPresence() const { return m_State; }
    QString getStatusText() const { return m_StatusText; }
    QString getLocation() const { return m_Location; }
    // When the contact published the location.
    QDateTime getDate() const { return m_Date; }
    bool isOnline() const { return isOnlineState(m_State); }
    static bool isOnlineState(int state) { return state >= 4 && state <= 19; }

    // What the service reports; presenceStateChanged() only when something changed.
    void update(int state, const QString& statusText, const QString& location, const QDateTime& date);

    // Asks the service to publish this state as the user's own (automatic: chosen by the program,
    // not by the user). Only the own contact's presence is heard (Presence::PresenceEndpoint);
    // the state changes when the service reports it back.
    Q_INVOKABLE void publishInternalPresence(int state, bool automatic);

signals:
    void presenceStateChanged();
    void publishRequested(int state, bool automatic);

private:
    int m_State = Unknown;
    QString m_StatusText;
    QString m_Location;
    QDateTime m_Date;
};

} // namespace Presence
} // namespace Vorn
