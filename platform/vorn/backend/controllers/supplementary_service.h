#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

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

    // The server's name of the service ("Call Forwarding Always", ...).
    static QString name(Id id)
    {
        switch (id) {
        case CallForwardAlways:
            return QStringLiteral("Call Forwarding Always");
        case CallForwardBusy:
            return QStringLiteral("Call Forwarding Busy");
        case CallForwardNotReachable:
            return QStringLiteral("Call Forwarding Not Reachable");
        case CallForwardNoAnswer:
            return QStringLiteral("Call Forwarding No Answer");
        case HideNumber:
            return QStringLiteral("Calling Line ID Delivery Blocking");
        case DoNotDisturb:
            return QStringLiteral("Do Not Disturb");
        case RemoteOffice:
            return QStringLiteral("Remote Office");
        }
        return QString();
    }
    // The id of a name of name(); -1 for another text.
    static int idOfName(const QString& name)
    {
        for (Id id : all()) {
            if (SupplementaryService::name(id) == name)
                return id;
        }
        return -1;
    }
};

} // namespace Controllers
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Controllers::SupplementaryService::Id)
