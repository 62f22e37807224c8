#pragma once

#include "vorn/actions/enabler.h"

namespace Vorn {
namespace Actions {

// Desktop sharing's state of health: whether its credentials were refused, or its service could not
// be reached. Each change is reported as enable(this).
class WebcollabEnabler : public Enabler
{
    Q_OBJECT
public:
    explicit WebcollabEnabler(QObject* parent = nullptr);

    bool hasAuthorizationFailed() const { return m_AuthorizationFailed; }
    bool hasConnectionFailed() const { return m_ConnectionFailed; }
    void setFailures(bool authorizationFailed, bool connectionFailed);

private:
    bool m_AuthorizationFailed = false;
    bool m_ConnectionFailed = false;
};

} // namespace Actions
} // namespace Vorn
