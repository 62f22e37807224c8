#pragma once

#include "libqml/components/call_debug_window_base.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QPointer>

namespace Vorn {
namespace MediaEngine {
class CallDebugInfoBase;
}
} // namespace Vorn

namespace QML {

// The debug window of one call: the debug information of the engine that carries the call (WebRTC
// or Spirit), shown by that engine's scene, with F5 reading the statistics again.
class CallDebugWindow : public CallDebugWindowBase
{
    Q_OBJECT
public:
    static const char* const WebRtcSceneUrl;
    static const char* const SpiritSceneUrl;

    CallDebugWindow(const Vorn::MediaEngine::Call& call, QWidget* parent);
    ~CallDebugWindow() override;

    // A new debug window for the call, without parent, not shown yet: the opener ties it to its
    // own lifetime and calls loadDebugQml(). Null without a call.
    static CallDebugWindow* create(const Vorn::MediaEngine::Call& call);

    bool loadDebugQml() override;

    bool isWebRtc() const { return m_WebRtc; }
    Vorn::MediaEngine::CallDebugInfoBase* debugInfo() const { return m_DebugInfo; }

private:
    Vorn::MediaEngine::CallDebugInfoBase* m_DebugInfo;
    bool m_WebRtc;
};

} // namespace QML
