#pragma once

#include <QMetaType>
#include <QObject>

namespace Vorn {
namespace Controllers {

// The call services the server keeps for an account, by the server's own numbers.
class SupplementaryService
{
    Q_GADGET
public:
    enum Id {
        CallForwardAlways = 0,
        CallForwardBusy = 2,
        CallForwardNotReachable = 3,
        CallForwardNoAnswer = 4,
        HideNumber = 11,
        DoNotDisturb = 18,
        RemoteOffice = 19,
    };
    Q_ENUM(Id)

    // Every id above, ascending.
    static QList<Id> all()
    {
        return {CallForwardAlways, CallForwardBusy, CallForwardNotReachable, CallForwardNoAnswer, HideNumber,
            DoNotDisturb, RemoteOffice};
    }
    static bool isKnown(int id) { return all().contains(Id(id)); }
};

} // namespace Controllers
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Controllers::SupplementaryService::Id)
