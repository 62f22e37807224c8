#pragma once

#include "vorn/actions/enabler.h"

#include <QPointer>

namespace Vorn {
namespace Controllers {
class CommsSessionController;
}

namespace Actions {

// Whether a new communication may start: not while the controller holds limit() communications
// already. At the limit the actions that start one (Chat, Call, Call from Phone, Video Call) are
// disabled; going over it (an incoming communication) is announced by commsSessionsLimitExceeded.
class CommsSessionWatcherEnabler : public Enabler
{
    Q_OBJECT
public:
    // The platform's own choice, as many as a user can follow at once.
    static const int kDefaultLimit = 10;

    CommsSessionWatcherEnabler(Vorn::Controllers::CommsSessionController* controller, QObject* parent);

    int limit() const { return m_Limit; }
    void setLimit(int limit);
    int count() const;

signals:
    void commsSessionsLimitExceeded();

private:
    void update();

    QPointer<Vorn::Controllers::CommsSessionController> m_Controller;
    int m_Limit = kDefaultLimit;
};

} // namespace Actions
} // namespace Vorn
