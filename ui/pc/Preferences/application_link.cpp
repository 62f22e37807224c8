/*
 * Finds the program's application object by its class name and connects signals to its slots by
 * signature, so that callers need no header of that class.
 */
#include "Preferences/application_link.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Preferences {

QObject* ApplicationLink::application()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("Application") ? app : nullptr;
}

bool ApplicationLink::connect(QObject* sender, const char* signal, const char* slot)
{
    QObject* app = application();
    // SLOT() prefixes the signature with a code digit.
    if (!app || !sender || !slot || app->metaObject()->indexOfSlot(slot + 1) < 0)
        return false;
    return QObject::connect(sender, signal, app, slot);
}

} // namespace Preferences
