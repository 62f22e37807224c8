#pragma once

#include "vorn/backend/presence/picture_decoder.h"
#include "vorn/backend/presence_state.h"
#include "vorn/backend/utils/location_info.h"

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
// Internal states (State): the numbers the service sends and the program compares, the back ends'
// (Backend::PresenceState, which says which show alike).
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
    enum State {
        Unknown = Backend::PresenceState::Unknown,
        Pending = Backend::PresenceState::Pending,
        Offline = Backend::PresenceState::Offline,
        OfflineOther = Backend::PresenceState::OfflineOther,
        Away = Backend::PresenceState::Away,
        AwayChosen = Backend::PresenceState::AwayChosen,
        AwayExtended = Backend::PresenceState::AwayExtended,
        AvailableOther = Backend::PresenceState::AvailableOther,
        Deskphone = Backend::PresenceState::Deskphone,
        Mobile = Backend::PresenceState::Mobile,
        Available = Backend::PresenceState::Available,
        Busy = Backend::PresenceState::Busy,
        Meeting = Backend::PresenceState::Meeting,
        MeetingOther = Backend::PresenceState::MeetingOther,
        OnCall = Backend::PresenceState::OnCall,
        OnCallOther = Backend::PresenceState::OnCallOther,
        BusyOther = Backend::PresenceState::BusyOther,
        BusyChosen = Backend::PresenceState::BusyChosen,
        BusyAlias = Backend::PresenceState::BusyAlias,
        DoNotDisturb = Backend::PresenceState::DoNotDisturb,
        LastState = Backend::PresenceState::LastState,
        FirstOnline = Backend::PresenceState::FirstOnline,
        LastOnline = Backend::PresenceState::LastOnline,
    };
    Q_ENUM(State)

    static constexpr int AvatarSize = PictureDecoder::AvatarSize;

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
    static bool isOnlineState(int state) { return Backend::PresenceState::isOnline(state); }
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
