/*
 * Links a page handler to its container by signal and slot name, so neither side needs a shared
 * base class.
 */
#include "Preferences/connect_save.h"

#include "zu/core/logging/logging.h"

#include <QMetaObject>
#include <QObject>

namespace Preferences {

void connectSave(QObject* handler, QObject* container)
{
    const QMetaObject* type = handler->metaObject();
    // Looked up first, because connecting a name the handler lacks fails at run time;
    // saveSettings() is not looked up, so each handler must have it.
    if (type->indexOfSignal("enableSave(bool)") >= 0)
        ZU_CONNECT(handler, SIGNAL(enableSave(bool)), container, SIGNAL(enableSave(bool)));
    ZU_CONNECT(container, SIGNAL(saveSettings()), handler, SLOT(saveSettings()));
    if (type->indexOfSlot("cancelSettings()") >= 0)
        ZU_CONNECT(container, SIGNAL(cancelSettings()), handler, SLOT(cancelSettings()));
}

} // namespace Preferences
