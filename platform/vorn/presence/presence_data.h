#pragma once

#include "vorn/utils/location_info.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

namespace Vorn {
namespace Presence {

// What a contact publishes about itself: its internal presence state, status text, location and
// picture.
//
// Internal states (State): the numbers the service sends and the program compares. Several numbers
// show alike (the presence helper's texts): 2 and 3 offline, 4 to 6 away, 7 and 10 available, 11
// and 16 to 19 busy, 12 and 13 meeting, 14 and 15 on a call. A contact is online in the states
// FirstOnline to LastOnline.
//
// For the user's own contact the writers only ask: the state, status text and picture change when
// the service reports them back (Presence::PresenceEndpoint). setLocation() keeps the location the
// session's location service publishes when told (LocationService::ownLocationChanged).
class PresenceData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int internalPresence READ getInternalPresence NOTIFY presenceStateChanged)
    Q_PROPERTY(QString statusText READ getStatusText WRITE setStatusText NOTIFY presenceStateChanged)
    Q_PROPERTY(bool online READ isOnline NOTIFY presenceStateChanged)
    Q_PROPERTY(QString location READ getLocation NOTIFY presenceStateChanged)
    Q_PROPERTY(QDateTime date READ getDate NOTIFY presenceStateChanged)
    Q_PROPERTY(QPixmap avatar READ getAvatar NOTIFY avatarChanged)

public:
    // "Other" names a number that shows as the first of its kind, where nothing in the program
    // tells them apart.
    enum State {
        Unknown = 0,
        Pending = 1,
        Offline = 2,
        OfflineOther = 3,
        Away = 4,
        AwayChosen = 5, // the availability menu's away
        AwayExtended = 6, // away for long
        AvailableOther = 7,
        Deskphone = 8,
        Mobile = 9,
        Available = 10,
        Busy = 11,
        Meeting = 12,
        MeetingOther = 13,
        OnCall = 14,
        OnCallOther = 15,
        BusyOther = 16,
        BusyChosen = 17, // the availability menu's busy
        BusyAlias = 18, // others' shows as BusyChosen
        DoNotDisturb = 19,
        LastState = 20, // the highest number the service accepts; it has no text
        FirstOnline = Away,
        LastOnline = DoNotDisturb,
    };
    Q_ENUM(State)

    // The largest picture sent to the service; a bigger one is scaled down, keeping its shape.
    static constexpr int AvatarSize = 96;

    explicit PresenceData(QObject* parent = nullptr);

    int getInternalPresence() const { return m_State; }
    QString getStatusText() const { return m_StatusText; }
    QString getLocation() const { return m_Location; }
    // When the contact published the location; for the user's own, what the clock read at the
    // location then (a local date and time).
    QDateTime getDate() const { return m_Date; }
    // That clock read now: the date moved on by the time since it was given (invalid without one).
    // The user's own location time goes on; what a contact published is getDate().
    Q_INVOKABLE QDateTime currentDate() const;
    bool isOnline() const { return isOnlineState(m_State); }
    static bool isOnlineState(int state) { return state >= FirstOnline && state <= LastOnline; }
    // Whether the service accepts the number as a state.
    static bool isValidState(int state) { return state >= Unknown && state <= LastState; }
    QPixmap getAvatar() const;
    QImage avatarImage() const { return m_Avatar; }

    // What the service reports; presenceStateChanged() only when something changed.
    void update(int state, const QString& statusText, const QString& location, const QDateTime& date);
    void updateAvatar(const QImage& avatar);

    // Asks the service to publish this state as the user's own (automatic: chosen by the program,
    // not by the user). Only the own contact's presence is heard (Presence::PresenceEndpoint);
    // the state changes when the service reports it back.
    Q_INVOKABLE void publishInternalPresence(int state, bool automatic);
    // Asks the service to publish the user's status text.
    void setStatusText(const QString& text);
    // Asks the service to show the picture of a local image file (a path or a "file:" URL) as the
    // user's own; an empty path clears it. False, and nothing asked, for anything that is not a
    // local file that loads as an image.
    Q_INVOKABLE bool setAvatarPath(const QString& path);
    // The picture of that path, scaled to AvatarSize; null when it is not a readable local image.
    static QImage loadAvatar(const QString& path);
    // The most data of a picture the service sends that is decoded (PresenceEndpoint).
    static constexpr int MaxServiceAvatarBytes = 1024 * 1024;

    // The user's location in force, and the one to publish next.
    Vorn::Utils::Location::Info getLocationInfo() const { return m_LocationInfo; }
    void setLocation(const Vorn::Utils::Location::Info& info);

signals:
    void presenceStateChanged();
    void avatarChanged();
    void publishRequested(int state, bool automatic);
    void statusTextRequested(const QString& text);
    // PNG data; empty clears the picture.
    void avatarRequested(const QByteArray& image);

private:
    int m_State = Unknown;
    QString m_StatusText;
    QString m_Location;
    QDateTime m_Date;
    // Since the date was given; a monotonic clock, whatever the system clock does meanwhile.
    QElapsedTimer m_DateAge;
    QImage m_Avatar;
    Vorn::Utils::Location::Info m_LocationInfo;
};

} // namespace Presence
} // namespace Vorn
