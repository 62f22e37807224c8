#pragma once

#include "vorn/backend/webcollab/content_item.h"
#include "vorn/webcollab/dxv_errors.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Vorn {
namespace Webcollab {

// The desktop share of a communication session, as the communications windows ask it: its state,
// who presents, the presenter's frames and what the user does with it (accept or refuse an
// invitation, stop presenting, leave). The session owns it (CommunicationSession::getWebCollab()).
class WebcollabBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ getState NOTIFY stateChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY stateChanged)
    Q_PROPERTY(bool isFloorHolder READ isFloorHolder NOTIFY isFloorHolderChanged)
    Q_PROPERTY(bool mismatchedTags READ getMismatchedTags NOTIFY mismatchChanged)
    Q_PROPERTY(bool viewingShare READ isViewingShare NOTIFY stateChanged)
    Q_PROPERTY(bool olderShareRunning READ isOlderShareRunning NOTIFY stateChanged)
    Q_PROPERTY(bool isUsingNewLibrary READ isUsingNewLibrary CONSTANT)
    Q_PROPERTY(QString presenterName READ presenterName NOTIFY presenterChanged)
    Q_PROPERTY(QSize viewSize READ viewSize NOTIFY viewSizeChanged)

public:
    enum State {
        None = 0,
        Inviting = 1,
        Connecting = 2,
        Joining = 3,
        ConfirmingJoin = 4, // the user is asked to join
        Starting = 5,
        Sharing = 6, // above 5: the share runs; the user presents
        Presenting = 7, // someone else presents, the user does not watch yet
        SharePaused = 8, // the user's own share, paused
        ViewingShare = 9, // the user watches someone else's share
        Error = 10,
        Joined = 11, // in the share, nobody presents
        Reconnecting = 12,
    };
    Q_ENUM(State)

    using QObject::QObject;

    virtual int getState() const = 0;
    // The user started this share (owns it).
    virtual bool isOwner() const = 0;
    // The user presents: the floor is the user's.
    virtual bool isFloorHolder() const = 0;
    // The inviter's share component does not match this client's.
    virtual bool getMismatchedTags() const = 0;
    // The share library of the second back end carries it: frames come as images (frameChanged).
    virtual bool isUsingNewLibrary() const = 0;
    // Who presents now; empty while nobody does.
    virtual QString presenterName() const = 0;
    // The presenter's address at the service; empty while nobody presents.
    virtual QString presenterId() const = 0;
    // The addresses of who is in the share besides the user (the presenter among them).
    virtual QStringList participantAddresses() const { return {}; }
    // The presenter's latest frame; null before the first.
    virtual QImage currentFrame() const = 0;
    // What the first back end's viewer shows: the content under way, invalid for none.
    virtual ContentItem currentContent() const = 0;
    // The id of the content the share's group sees, as the floor holder chose it; empty for none.
    virtual QString activeContentId() const = 0;
    // The size the user's view gives the share (setViewSize).
    virtual QSize viewSize() const = 0;

    bool isViewingShare() const { return getState() == ViewingShare; }
    // Another share of the older library runs with a user: accepting this one ends it.
    virtual bool isOlderShareRunning() const { return false; }

public slots:
    // The user's answer to an invitation (state ConfirmingJoin); nothing otherwise.
    virtual void acceptParticipantSession() = 0;
    virtual void rejectParticipantSession() = 0;
    // The user stops presenting but stays in the share.
    virtual void stopShare() = 0;
    // The user leaves the share (and stops presenting).
    virtual void stop() = 0;
    // The view's size for the share (the second back end's view-size operation).
    virtual void setViewSize(const QSize& size) = 0;
    // Puts a participant (the chat address) out of the share; the share's owner or presenter only.
    virtual void removeParticipant(const QString& chatAddress) = 0;
    // The floor holder makes the content (its id) what the share's group sees.
    virtual void setActiveContent(const QString& contentId) = 0;
    // Asks the presenter's whole picture again, for a viewer that starts to show the share.
    virtual void requestBaseline() = 0;

signals:
    void stateChanged();
    void isFloorHolderChanged();
    void presenterChanged();
    void participantsChanged();
    void activeContentChanged();
    void viewSizeChanged();
    // The user was put out of the share.
    void kicked();
    void mismatchChanged();
    // A new frame of the presenter's desktop; it may be null or of size zero.
    void frameChanged(const QImage& frame);
    // The share ended for the user (left, refused, or the presenter stopped).
    void shareStopped();
    // The first back end's content came or went.
    void contentOpened(const Vorn::Webcollab::ContentItem& item);
    void contentClosed(const Vorn::Webcollab::ContentItem& item);
    // For the owner of a share: who joined or left, the room closes (in seconds) or closed.
    void notifyUserJoined(const QString name);
    void notifyUserLeft(const QString name);
    void roomIsClosing(unsigned seconds);
    void roomClosed();
    // The presenter changed (id, name); empty when nobody presents.
    void currentSharerChanged(const QString& id, const QString& name);
    // The second back end failed (type: DXVClient::ErrorType).
    void dxvError(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type);
};

} // namespace Webcollab
} // namespace Vorn
