/*
 * Looks the type up in Qt's enum metadata, where valueToKey() returns null for unlisted values.
 */
#include "libqml/window/event_name.h"

#include <QMetaEnum>

namespace QML {

QString eventTypeName(QEvent::Type type)
{
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

} // namespace QML
