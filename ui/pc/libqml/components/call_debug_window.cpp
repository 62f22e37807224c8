/*
 * Shows the debug figures of one call: picks the debug-info object and the QML scene by whether
 * the call's media handler is the WebRTC one, hands the object to the scene and shows the window
 * once the scene has loaded.
 */
#include "libqml/components/call_debug_window.h"

#include "libqml/window/qml_view.h"
#include "vorn/media_engine/spirit/call_debug_info.h"
#include "vorn/media_engine/webrtc/call_debug_info.h"
#include "vorn/media_engine/webrtc/media_handler.h"

#include <QQmlContext>

namespace QML {

namespace {

bool carriedByWebRtc(const Vorn::MediaEngine::Call& call)
{
    const Vorn::MediaEngine::CallBasePtr* raw = call.Raw();
    return raw && qobject_cast<Vorn::MediaEngine::WebRTC::MediaHandler*>(raw->getMediaHandler());
}

Vorn::MediaEngine::CallDebugInfoBase* debugInfoFor(const Vorn::MediaEngine::Call& call, bool webRtc, QObject* parent)
{
    if (webRtc)
        return new Vorn::MediaEngine::WebRTC::CallDebugInfo(call, parent);
    return new Vorn::MediaEngine::Spirit::CallDebugInfo(call, parent);
}

} // namespace

const char* const CallDebugWindow::WebRtcSceneUrl = "qrc:/windows/CallDebug/CallDebugInfoWebRTC.qml";
const char* const CallDebugWindow::SpiritSceneUrl = "qrc:/windows/CallDebug/CallDebugInfoSpirit.qml";

// The kind is worked out twice because m_DebugInfo is declared, and so initialised, before
// m_WebRtc, whose value cannot be read yet at that point.
CallDebugWindow::CallDebugWindow(const Vorn::MediaEngine::Call& call, QWidget* parent)
    : CallDebugWindowBase(parent)
    , m_DebugInfo(debugInfoFor(call, carriedByWebRtc(call), this))
    , m_WebRtc(carriedByWebRtc(call))
{
}

CallDebugWindow::~CallDebugWindow() = default;

CallDebugWindow* CallDebugWindow::create(const Vorn::MediaEngine::Call& call)
{
    return call.Raw() ? new CallDebugWindow(call, nullptr) : nullptr;
}

bool CallDebugWindow::loadDebugQml()
{
    // Set before loading, so that the scene's bindings find debugInfo when they are first
    // evaluated.
    view()->viewContext()->setContextProperty(QStringLiteral("debugInfo"), m_DebugInfo);
    if (!loadQML(QString::fromLatin1(m_WebRtc ? WebRtcSceneUrl : SpiritSceneUrl)))
        return false;
    show();
    return true;
}

} // namespace QML
