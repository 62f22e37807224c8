#pragma once

#include "Utils/selection/active_selection_handler.h"
#include "Utils/selection/contact_selection_handler.h"
#include "Utils/selection/timeline_selection_handler.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/contacts/icontact.h"

#include <QItemSelection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace QML {
namespace Panes {

// What the main actions act on, made from the lists' selections: the contact sources hold the
// selected contacts and history entries, or the dialled number; the active sources the selected
// active communications. A plain click in one list starts over; Ctrl builds a selection across
// the contact list and the active communications. Owns both composites.
class SelectionSources : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Vorn::Actions::ContactSourceComposite* contactSources READ contactSources CONSTANT)
    Q_PROPERTY(Vorn::Actions::ActiveCommsSourceComposite* activeSources READ activeSources CONSTANT)

public:
    // The selections the sources follow; any may be null, or go first.
    struct Lists
    {
        QPointer<Utils::ContactSelectionHandler> contacts;
        QPointer<Utils::ActiveSelectionHandler> active;
        QPointer<Utils::TimelineSelectionHandler> history;
        QPointer<Vorn::Contacts::IContact> dialledNumberContact;
    };

    // ownIdentity: the user's own name, which the active sources leave out of their contacts.
    SelectionSources(const Vorn::Configuration::Config* config, const QString& ownIdentity, QObject* parent);

    void setLists(const Lists& lists) { m_Lists = lists; }

    Vorn::Actions::ContactSourceComposite* contactSources() const { return m_ContactSources; }
    Vorn::Actions::ActiveCommsSourceComposite* activeSources() const { return m_ActiveSources; }

    // Adds source to the contact sources unless it is there already.
    void addContactSource(Vorn::Actions::Source* source);
    void resetContactSources();
    void resetActiveSources();

public slots:
    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void roomsSelectionChanged(int selectedIndex);

private:
    using SourceList = QList<Vorn::Actions::Source*>;

    static SourceList collectSources(const QItemSelection& selection, int role);
    // Takes removed out of the composite and adds what added holds that it does not, as one change.
    static void changeSources(
        Vorn::Actions::SourceComposite* composite, const SourceList& removed, const SourceList& added);
    static void clearSelectionOf(Utils::SelectionHandlerBase* handler);
    static bool isEmpty(const Utils::SelectionHandlerBase* handler);

    Lists m_Lists;
    Vorn::Actions::ContactSourceComposite* m_ContactSources = nullptr;
    Vorn::Actions::ActiveCommsSourceComposite* m_ActiveSources = nullptr;
};

} // namespace Panes
} // namespace QML
