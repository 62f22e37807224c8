#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/sim/domain.h"

#include <QHash>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

// The media engine's statistics of the calls under way, as the calls domain answers
// FetchCallDebugInfo and SetCallDebugValue: made up for the call's engine and the time it has been
// connected, with the values the user set kept per call until it ends.
class CallDebugValues
{
public:
    // The call's values, after setting one for SetCallDebugValue ("name", "value": Refused for a
    // name the engine does not report or a value of the wrong type).
    Domain::Answer answer(const Request& request, const CallRecord& call);
    // The call ended: its values go.
    void forget(int session) { m_Changed.remove(session); }

private:
    QHash<int, QVariantMap> m_Changed; // by session: the values the user set
};

} // namespace Sim
} // namespace Vorn
