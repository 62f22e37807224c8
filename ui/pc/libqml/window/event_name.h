#pragma once

#include <QEvent>
#include <QString>

namespace QML {

// The name of an event type as Qt's meta-object knows it ("MouseMove"); the number for a type
// Qt does not name, such as a user type.
QString eventTypeName(QEvent::Type type);

} // namespace QML
