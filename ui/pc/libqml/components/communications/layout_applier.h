#pragma once

#include "libqml/components/communications/communications_layout.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class QBoxLayout;
class QWidget;

namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {

class Window;

namespace Communications {

class PaneViews;

// The communications window's layout pass: reads the session and the window into a LayoutInput,
// has decideLayout() plan it, and applies the plan to the panes, the two boxes and the window. Keeps
// the window's panel flags (which the scenes fold and open) and whether the window left the
// maximized state, which a later resize lays out again.
class LayoutApplier : public QObject
{
    Q_OBJECT

public:
    LayoutApplier(
        Window* window, const PaneViews* views, Vorn::Controllers::CommunicationSession* session, QObject* parent);

    bool videoPanelVisible() const { return m_VideoPanelVisible; }
    void setVideoPanelVisible(bool visible);
    bool sharePanelVisible() const { return m_SharePanelVisible; }
    void setSharePanelVisible(bool visible);
    bool leftPaneVisible() const { return m_LeftPaneVisible; }
    void setLeftPaneVisible(bool visible);

    // Minimum size of a box: widgets hidden to the window count as nothing; views give their
    // preferred minimum when set. -1 x -1 without a box.
    QSize boxMinimumSize(QBoxLayout* layout) const;

    // The window's state changed: leaving the maximized state asks for a pass after the next resize.
    void onWindowStateChanged(bool maximized);
    // The window took a size: the pass that a restore asked for runs once it is smaller than the screen.
    void onResized(const QSize& size);

public slots:
    // The layout pass; nothing without a session.
    void run();

signals:
    void videoPanelVisibleChanged(bool visible);
    void sharePanelVisibleChanged(bool visible);
    void leftPaneVisibleChanged(bool visible);

private:
    LayoutInput input() const;
    void apply(const LayoutPlan& plan);
    void applyPaneLimits(const LayoutPlan& plan);
    void placePanes(const LayoutPlan& plan);
    void placeSeparators(const LayoutPlan& plan);
    void applyHeaders(const LayoutPlan& plan);
    void adaptWindowSize(const LayoutPlan& plan);
    QWidget* pane(Area area) const;

    Window* m_Window;
    const PaneViews* m_Views;
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    bool m_VideoPanelVisible = true;
    bool m_SharePanelVisible = false;
    bool m_LeftPaneVisible = false;
    bool m_WasMaximized = false;
    bool m_RelayoutAfterRestore = false;
};

} // namespace Communications
} // namespace QML
