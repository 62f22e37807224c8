#pragma once

#include "vorn/actions/enabler.h"

#include <QString>

namespace Vorn {
namespace Actions {

// The codes the telephone service answers to: the number that retrieves a parked call and the
// number that pulls the user's call over from another device. A call placed to one of them is
// that service, not a party. Empty while the account offers none.
class CallServicesEnabler : public Enabler
{
    Q_OBJECT
public:
    CallServicesEnabler(const QString& retrieveCallParkCode, const QString& callPullCode, QObject* parent = nullptr);

    QString getRetrieveCallParkCode() const { return m_RetrieveCallParkCode; }
    QString getCallPullCode() const { return m_CallPullCode; }

private:
    QString m_RetrieveCallParkCode;
    QString m_CallPullCode;
};

} // namespace Actions
} // namespace Vorn
