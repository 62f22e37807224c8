#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Services {

// What the server does with an incoming call while the user is in one presence state: nothing,
// forward it to a number (param), or ring silently. Numbers for C++, keys for QML.
class PresenceRulesData
{
    Q_GADGET
public:
    // The presence states a rule exists for, in the order they are listed.
    enum State {
        Available = 0,
        Away = 1,
        Busy = 2,
        Offline = 3,
    };
    Q_ENUM(State)

    enum Action {
        NoRules = 0,
        ForwardTo = 1, // param: the number or sip/sips/tel address
        SilentAlert = 2,
    };
    Q_ENUM(Action)

    static constexpr int StateCount = 4;

    // The presence id (Backend::PresenceState) of a rule's state; 0 (unknown) for other values.
    static int PresenceStateToIMPState(int state);
    // "available", "away", "busy", "offline"; -1 and empty for anything else.
    static int stateFromName(const QString& name);
    static QString stateName(int state);
    // "none", "forward", "silent"; -1 and empty for anything else.
    static int actionFromName(const QString& name);
    static QString actionName(int action);
    // Whether a rule would be accepted: a known state and action, and a forward with a number.
    static bool isValid(int state, int action, const QString& param);

    // How a rule travels between the service and the client.
    static QVariantMap toMap(int state, int action, const QString& param);
};

} // namespace Services
} // namespace Vorn
