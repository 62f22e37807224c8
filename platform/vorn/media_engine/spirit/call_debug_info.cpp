#include "vorn/media_engine/spirit/call_debug_info.h"

namespace Vorn {
namespace MediaEngine {
namespace Spirit {

CallDebugInfo::CallDebugInfo(const Call& call, QObject* parent)
    : CallDebugInfoBase(call, parent)
{
}

} // namespace Spirit
} // namespace MediaEngine
} // namespace Vorn
