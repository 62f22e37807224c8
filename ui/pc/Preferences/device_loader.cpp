/*
 * Watches its page as an event filter and asks the engine for its devices at the first Show event.
 */
#include "Preferences/device_loader.h"

#include "vorn/media_engine/call_controller_base.h"

#include <QEvent>
#include <QWidget>

namespace Preferences {

DeviceLoader::DeviceLoader(QWidget* page, Vorn::MediaEngine::CallControllerBase* engine)
    : QObject(page)
    , m_Engine(engine)
{
    page->installEventFilter(this);
}

bool DeviceLoader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Removed before loading, so no later show reads the devices again.
        watched->removeEventFilter(this);
        if (m_Engine)
            m_Engine->loadDevices();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Preferences
