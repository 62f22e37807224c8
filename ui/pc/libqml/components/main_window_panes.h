#pragma once

#include <QItemSelection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QSortFilterProxyModel;

namespace Utils {
class ActiveSelectionHandler;
class ContactSelectionHandler;
class SelectionHandlerBase;
class TimelineSelectionHandler;
} // namespace Utils

namespace Vorn {
namespace Actions {
class Source;
class SourceComposite;
} // namespace Actions
namespace Contacts {
class IContact;
}
namespace Models {
class ContactGroupSortProxy;
class SearchFilter;
class SelectionHandler;
} // namespace Models
} // namespace Vorn

namespace QML {

// The main window's panes as the search field and the lists drive them: which list the contact pane
// shows for the search text and the pane, the search text reaching the filters, keyboard steps in the
// lists, and the action sources that the lists' selections make.
//
// The main window owns it, gives it the models it built and forwards its QML slots here. The search
// text is always taken as typed, never as a pattern.
class MainWindowPanes : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextUpdated)
    Q_PROPERTY(QString currentView READ currentView NOTIFY currentViewChanged)

public:
    // What the panes drive; the main window owns all of it. Optional members may stay null, and
    // whatever goes away first counts as null from then on.
    struct Models
    {
        QPointer<Vorn::Models::SelectionHandler> contactListModel; // the list the contact pane shows
        QPointer<Vorn::Models::ContactGroupSortProxy> contactsProxy; // the grouped contact list
        QPointer<Vorn::Models::ContactGroupSortProxy> ownSearchProxy; // own contacts, then directory results
        QPointer<Vorn::Models::SearchFilter> ownContactsFilter;
        QPointer<Vorn::Models::ContactGroupSortProxy> directoryProxy; // optional
        QPointer<QAbstractItemModel> directoryGroups; // optional
        QPointer<QSortFilterProxyModel> chatRoomsFilter; // optional
        QPointer<Utils::ContactSelectionHandler> contactSelection;
        QPointer<Utils::ActiveSelectionHandler> activeSelection;
        QPointer<Utils::TimelineSelectionHandler> timelineSelection; // optional
        QPointer<Vorn::Contacts::IContact> dialledNumberContact; // optional
        // Where the sources go; without them the panes keep their own.
        QPointer<Vorn::Actions::SourceComposite> contactSources;
        QPointer<Vorn::Actions::SourceComposite> activeSources;
    };

    // The property of the dialled-number contact that holds what a call to it dials.
    static const int kDialledAddressProperty = 20;

    MainWindowPanes(const Models& models, QObject* parent);

    bool isSearching() const;
    QString searchText() const { return m_SearchText; }
    QString currentView() const { return m_CurrentView; }

    // The sources of the main actions: the selected contacts and history entries, or the dialled
    // number; and the selected active communications.
    QList<Vorn::Actions::Source*> contactSources() const;
    QList<Vorn::Actions::Source*> activeSources() const;

    // The dial pad's text as last edited.
    QString dialpadText() const { return m_DialpadText; }

public slots:
    // Every edit of the search field.
    void searchTextChanged(const QString& text, bool clearSelection = true);
    // Every edit of the dial pad outside a call: a valid number is what the default call dials.
    void dialpadTextChanged(const QString& text);
    // The pane now shown ("contactsView", "directoryView", "roomsView", ...): the selections are
    // cleared and the search applies to the new pane; the dial pad gets its last number back.
    void setCurrentView(const QString& view);
    // A keyboard step in the contact list, else the history, else the active communications.
    void moveSelection(bool up, bool contact = true, bool timeline = false);

    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void roomsSelectionChanged(int selectedIndex);

signals:
    void searchingChanged();
    void searchTextUpdated();
    void currentViewChanged();
    // The hover card should go (the search text changed).
    void hideContactMouseOver();
    // The dial pad is shown again and should show this text.
    void dialpadTextRestored(const QString& text);

private:
    using SourceList = QList<Vorn::Actions::Source*>;

    static SourceList collectSources(const QItemSelection& selection, int role);
    // Takes removed out of the composite and adds what added holds that it does not, as one change.
    static void changeSources(
        Vorn::Actions::SourceComposite* composite, const SourceList& removed, const SourceList& added);
    static void clearSelectionOf(Utils::SelectionHandlerBase* handler);
    void resetContactSources();
    void resetActiveSources();
    QAbstractItemModel* chooseContactListSource() const;

    Models m_Models;
    QString m_SearchText;
    QString m_DialpadText;
    QString m_CurrentView = QStringLiteral("contactsView");
    // Guarded: the main window's composites may go before the panes do.
    QPointer<Vorn::Actions::SourceComposite> m_ContactSources;
    QPointer<Vorn::Actions::SourceComposite> m_ActiveSources;
};

} // namespace QML
