#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QAction;
class QMenu;

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

// The main window's "Call As:" choice: the executive the user's calls go out for, kept by the
// session's executive handler, or the user's own calls; and, where executives are configured, the
// model of the executives the scene lists.
class ExecutiveCallMenu : public QObject
{
    Q_OBJECT

public:
    ExecutiveCallMenu(Vorn::Sessions::SessionManagerBase* session, QObject* parent);

    // The contacts manager's model of the executives; null unless executives are configured.
    QAbstractItemModel* executivesModel() const { return m_Executives; }

    // The executive the user's calls go out for; null for the user's own calls or without a handler.
    QObject* executiveCallContact() const;
    // A new menu without parent that the scene fills with the executives (the action's data is
    // the contact id) just before it shows; "Myself" leads it, and the choice in force is checked.
    // Its choice goes to choose(); it goes with this object.
    QMenu* createMenu();

    // The contacts' sort order changed: the chosen executive's name is shown as the order names
    // contacts, so the selector reads it again (only where the session calls on behalf of others).
    void sortOrderChanged();

public slots:
    // The action of such a menu: its data is the id of the executive to call for.
    void choose(QAction* action);

signals:
    void executiveCallContactChanged();

private:
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QAbstractItemModel* m_Executives = nullptr;
};

} // namespace QML
