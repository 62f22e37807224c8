#pragma once

class QQuickItem;
class QQuickWidget;

namespace QML {

// The widget that shows the item's scene, or null while the item is in no scene or its scene is
// not shown by a QQuickWidget. Scene coordinates are that widget's coordinates.
QQuickWidget* hostingView(const QQuickItem* item);

} // namespace QML
