#include "vorn/media_engine/webrtc/call_debug_info.h"

namespace Vorn {
namespace MediaEngine {
namespace WebRTC {

CallDebugInfo::CallDebugInfo(const Call& call, QObject* parent)
    : CallDebugInfoBase(call, parent)
{
}

} // namespace WebRTC
} // namespace MediaEngine
} // namespace Vorn
