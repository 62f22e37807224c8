#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWidget;

namespace QML {

// Tab and Shift+Tab through a window made of several Qt Quick scenes (a QQuickWidget each). Each
// scene keeps its own order; past its last stop (before its first, going back) the keys go on to the
// next shown scene that has one, in the order the scenes stand on screen (top to bottom, then left
// to right), round to the first. Ctrl+Tab and Ctrl+Shift+Tab go to the next scene at once, also
// from a text field that keeps Tab for itself. A stop is an item Tab reaches (activeFocusOnTab).
class SceneTabChain : public QObject
{
public:
    // Watches the scenes' keys; parented to the first scene's window.
    explicit SceneTabChain(const QList<QQuickWidget*>& scenes);

    // The scene's stops in its own Tab order.
    static QList<QQuickItem*> stops(QQuickWidget* scene);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the key moved the focus.
    bool onTab(QQuickWidget* scene, bool forward, bool leave);
    void enter(QQuickWidget* scene, bool forward);
    QList<QQuickWidget*> shownInOrder() const;

    QList<QPointer<QQuickWidget>> m_Scenes;
};

} // namespace QML
