/*
 * Stores the current pane and hands it to the router before emitting changed(), so listeners find
 * both already switched.
 */
#include "libqml/components/shown_pane.h"

#include "libqml/components/panes/pane_router.h"
#include "zu/core/logging/logging.h"

namespace QML {

ShownPane::ShownPane(Panes::PaneRouter* router, QObject* parent)
    : QObject(parent)
    , m_Router(router)
{
}

void ShownPane::start(Panes::Pane lastPane)
{
    m_Pane = lastPane == Panes::Pane::NoView ? Panes::Pane::ContactsView : lastPane;
    m_Router->startOn(m_Pane);
    emit changed();
}

void ShownPane::show(const QString& name)
{
    const Panes::Pane pane = Panes::paneFromName(name);
    if (pane == m_Pane)
        return; // the scene following the window
    // Comes after the equality test, so before start, while m_Pane is still NoView, an unknown
    // name returns without a warning.
    if (pane == Panes::Pane::NoView) {
        ZU_LOG_WARNING << "Unknown pane: " << name;
        return;
    }
    m_Pane = pane;
    m_Router->setCurrentPane(pane);
    emit changed();
}

} // namespace QML
