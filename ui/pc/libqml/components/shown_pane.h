#pragma once

#include "libqml/components/panes/pane_name.h"

#include <QObject>
#include <QString>

namespace QML {
namespace Panes {
class PaneRouter;
}

// Which pane the main window's scene shows (its "activeView" state): none until the scene starts
// on the pane the user had last (the contact list where that is gone), then each pane the scene or
// a command switches to. The router hears of every switch.
class ShownPane : public QObject
{
    Q_OBJECT

public:
    ShownPane(Panes::PaneRouter* router, QObject* parent);

    Panes::Pane pane() const { return m_Pane; }
    // The scene's state name; empty before the start.
    QString name() const { return Panes::paneName(m_Pane); }
    // The scene is loaded and opens on that pane, which nothing was seen of yet.
    void start(Panes::Pane lastPane);
    // The pane of that state name; the pane shown already is not switched to again, and an unknown
    // name is logged and left.
    void show(const QString& name);

signals:
    void changed();

private:
    Panes::PaneRouter* m_Router;
    Panes::Pane m_Pane = Panes::Pane::NoView;
};

} // namespace QML
