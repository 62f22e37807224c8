#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Webcollab {

// The desktop share of a communication session, as the communications windows ask it. No session
// carries a share in this client (getWebCollab() is null); the windows ask through this interface.
class WebcollabBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ getState NOTIFY stateChanged)

public:
    enum State {
        None = 0,
        Inviting = 1,
        Connecting = 2,
        Joining = 3,
        ConfirmingJoin = 4, // the user is asked to join
        Starting = 5,
        Sharing = 6, // above 5: the share runs
        Presenting = 7,
        Paused = 8,
        ViewingShare = 9,
        Error = 10,
    };
    Q_ENUM(State)

    using QObject::QObject;

    virtual int getState() const = 0;
    virtual bool isOwner() const = 0;
    virtual bool isFloorHolder() const = 0;
    virtual bool getMismatchedTags() const = 0;

signals:
    void stateChanged();
    void isFloorHolderChanged();
    void kicked();
    void mismatchChanged();
};

} // namespace Webcollab
} // namespace Vorn
