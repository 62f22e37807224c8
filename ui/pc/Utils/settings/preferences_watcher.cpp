#include "Utils/settings/preferences_watcher.h"

#include "zu/core/logging/logging.h"

#include <QDebug>

namespace Preferences {

Watcher* Watcher::create(QObject* parent)
{
    return new WatcherImpl(parent);
}

WatcherImpl::WatcherImpl(QObject* parent)
    : Watcher(parent)
{
    ZU_CONNECT(this, &WatcherImpl::scheduleChanged, this, &WatcherImpl::scheduledChange, Qt::QueuedConnection);
}

void WatcherImpl::changed()
{
    qDebug() << "settings updated";
    m_Pending = true;
    emit scheduleChanged();
}

void WatcherImpl::qualityDetectionEnabled()
{
    qDebug() << "Quality Detection Enabled";
    emit dynamicProfileEnabled();
}

void WatcherImpl::scheduledChange()
{
    // Every queued call but the first of a pass finds the flag already cleared.
    if (!m_Pending)
        return;
    m_Pending = false;
    emit preferencesChanged();
}

} // namespace Preferences
