#pragma once

#include "vorn/backend/connection_times.h"

namespace Vorn {

// The back ends' connection times in the signed-in user's own settings, so that they outlast the
// run. One account is kept: the store names it with its time and answers nothing for another one.
class UserConnectionTimes : public Backend::ConnectionTimes
{
public:
    // Invalid also where the stored time does not read as a time or lies in the future.
    QDateTime lastKnown(const QString& account) const override;
    // An earlier time than the one kept does not replace it.
    void note(const QString& account, const QDateTime& at) override;
};

} // namespace Vorn
