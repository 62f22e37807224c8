#pragma once

#include "vorn/media_engine/call_debug_info_base.h"

namespace Vorn {
namespace MediaEngine {
namespace WebRTC {

// The debug information of a call carried by the WebRTC engine (video calls in this service).
class CallDebugInfo : public CallDebugInfoBase
{
    Q_OBJECT
public:
    CallDebugInfo(const Call& call, QObject* parent);

    QString engine() const override { return QStringLiteral("webrtc"); }
};

} // namespace WebRTC
} // namespace MediaEngine
} // namespace Vorn
