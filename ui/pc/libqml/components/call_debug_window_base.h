#pragma once

#include "libqml/window/qml_window.h"

namespace QML {

// A window that shows the live statistics of one call's media engine ("Call debug"). It deletes
// itself when closed; loadDebugQml() shows it once its scene loaded.
class CallDebugWindowBase : public Window
{
    Q_OBJECT
public:
    explicit CallDebugWindowBase(QWidget* parent = nullptr);
    ~CallDebugWindowBase() override;

    // Loads the scene and shows the window; false (and hidden) when the scene does not load.
    virtual bool loadDebugQml() = 0;
};

} // namespace QML
