#pragma once

#include "libqml/window/qml_view.h"

namespace QML {

// A short toast telling the user that the desktop is being shared; it closes itself after a few
// seconds and deletes itself when closed.
class WebcollabSharingNotification : public View
{
    Q_OBJECT
public:
    static constexpr int LifetimeMs = 3000;
    static const char* const SceneUrl;

    explicit WebcollabSharingNotification(QWidget* parent = nullptr);
    ~WebcollabSharingNotification() override;
};

} // namespace QML
