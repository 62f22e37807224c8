#pragma once

#include "libqml/components/panes/active_comms_pane.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/dialpad_pane.h"
#include "libqml/components/panes/directory_pane.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/components/panes/pane_name.h"
#include "libqml/components/panes/rooms_pane.h"
#include "libqml/components/panes/selection_sources.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Utils {
namespace Search {
class SearchManager;
}
} // namespace Utils

namespace QML {
namespace Panes {

// What the search field, the dial pad and a change of pane do across the pane controllers: which
// list the contact pane shows for the search text and the pane, where the text goes (the rooms
// filter in the rooms pane; else the dialled number, the user's contacts and the directory), and
// what a new pane resets. The controllers are the window's; any may be missing.
class PaneRouter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentView READ currentView NOTIFY currentViewChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextUpdated)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchingChanged)

public:
    struct Controllers
    {
        QPointer<ContactsPane> contacts;
        QPointer<DirectoryPane> directory;
        QPointer<RoomsPane> rooms;
        QPointer<DialpadPane> dialpad;
        QPointer<ActiveCommsPane> activeComms;
        QPointer<HistoryPane> history;
        QPointer<SelectionSources> sources;
    };

    PaneRouter(const Controllers& controllers, QObject* parent);

    Pane currentPane() const { return m_Pane; }
    QString currentView() const { return paneName(m_Pane); }
    QString searchText() const { return m_SearchText; }
    bool isSearching() const;

    // The directory searches that follow the search text; may be null.
    void setSearchManager(Utils::Search::SearchManager* manager);
    // Re-sorts the lists that pane shows by the name part the user chose last.
    void sortListsOf(Pane pane);
    // The pane the window opens on: current from now, without what a change of pane does (nothing
    // was seen yet, so the calls are not marked visited).
    void startOn(Pane pane) { m_Pane = pane; }

public slots:
    // Every edit of the search field.
    void searchTextChanged(const QString& text, bool clearSelection = true);
    // Every edit of the dial pad outside a call.
    void dialpadTextChanged(const QString& text);
    // The pane now shown: the selections are cleared and the search applies to the new pane; the
    // dial pad gets its last number back.
    void setCurrentPane(QML::Panes::Pane pane);
    // A keyboard step in the contact list, else the history, else the active communications; false
    // at the list's end, where the keys go on to the next control.
    bool moveSelection(bool up, bool contact = true, bool timeline = false);

signals:
    void currentViewChanged();
    void searchTextUpdated();
    void searchingChanged();
    // The hover card should go (the search text changed).
    void hideContactMouseOver();
    // The dial pad is shown again and should show this text.
    void dialpadTextRestored(const QString& text);
    // A new pane: the session that waits for the user may be selected.
    void selectActiveSession();

private:
    QAbstractItemModel* chooseContactList() const;
    void addDialledNumberSource();

    Controllers m_Panes;
    QPointer<Utils::Search::SearchManager> m_SearchManager;
    Pane m_Pane = Pane::ContactsView;
    QString m_SearchText;
};

} // namespace Panes
} // namespace QML
