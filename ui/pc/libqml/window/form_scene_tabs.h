#pragma once

#include <QObject>

class QQuickWidget;

namespace QML {

// Tab and Shift+Tab through a Qt Quick scene that stands among widgets (a QQuickWidget in a form).
// Entering it by Tab goes to its first stop (by Shift+Tab to its last); past its last stop (before
// its first, going back), or at once in a scene without stops, the keys go on to the form's next
// widget as between widgets, where the scene alone would go round inside itself. A text field that
// keeps Tab for itself keeps it. Parented to the scene.
class FormSceneTabs : public QObject
{
public:
    explicit FormSceneTabs(QQuickWidget* scene);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the key moved the focus.
    bool onTab(bool forward);
    void leave(bool forward);

    QQuickWidget* m_Scene;
};

} // namespace QML
