#pragma once

#include "Utils/selection/active_selection_handler.h"
#include "libqml/components/panes/pane_name.h"
#include "vorn/models/active_comms_filter.h"
#include "vorn/models/active_comms_model.h"
#include "vorn/models/selection_handler.h"

#include <QObject>

class QItemSelectionModel;

namespace QML {
namespace Panes {

// The active communications above the search field: the sessions, the filter that opens and
// closes the list, the list QML shows and its selection. The list's open state is the user's,
// except while the dial pad takes its room.
class ActiveCommsPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Vorn::Models::ActiveCommsModel* activeCommsModel READ activeCommsModel CONSTANT)
    Q_PROPERTY(Vorn::Models::ActiveCommsFilter* activeCommsFilter READ activeCommsFilter CONSTANT)
    Q_PROPERTY(Vorn::Models::SelectionHandler* activeModel READ activeModel CONSTANT)
    Q_PROPERTY(Utils::ActiveSelectionHandler* activeSelectionHandler READ activeSelectionHandler CONSTANT)

public:
    explicit ActiveCommsPane(QObject* parent);

    Vorn::Models::ActiveCommsModel* activeCommsModel() const { return m_Model; }
    Vorn::Models::ActiveCommsFilter* activeCommsFilter() const { return m_Filter; }
    Vorn::Models::SelectionHandler* activeModel() const { return m_ListModel; }
    Utils::ActiveSelectionHandler* activeSelectionHandler() const { return m_Selection; }
    QItemSelectionModel* selectionModel() const;
    // The open state the user chose last.
    bool isExpanded() const { return m_Open; }

public slots:
    // The user opened or closed the list.
    void setExpanded(bool open) { m_Open = open; }
    // The pane now shown: the dial pad closes the list, the others give it the user's state back.
    void followPane(QML::Panes::Pane pane);
    // Selects the session that waits for the user, when one comes first.
    void selectActiveSession();
    void clearSelection();

private:
    Vorn::Models::ActiveCommsModel* m_Model = nullptr;
    Vorn::Models::ActiveCommsFilter* m_Filter = nullptr;
    Vorn::Models::SelectionHandler* m_ListModel = nullptr;
    Utils::ActiveSelectionHandler* m_Selection = nullptr;
    bool m_Open = false;
};

} // namespace Panes
} // namespace QML
