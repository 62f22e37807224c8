#pragma once

#include <QPixmap>

class QQmlComponent;

// The picture a drag shows: an instance of delegate (created in the component's own context) drawn
// at its own size on a transparent background. Null without a delegate, when the delegate is not
// an item or has no area.
QPixmap renderDragPicture(QQmlComponent* delegate);
