/*
 * Feeds one visible list from interchangeable sources: the user's contacts by groups, or a model
 * of search results that showList puts in their place. Whether a search is on is not stored but
 * read from the source now under the list. The actions work on the list's selection and send
 * requests to the contacts manager, while contact cards are left to whoever listens to
 * contactCardRequested. The manager may be null; the models then have no source and no request is
 * made. Questions and dialogs answer later through signals, so their handlers must cope with
 * objects that have gone in the meantime.
 */
#include "libqml/components/panes/contacts_pane.h"

#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "Utils/text/string_helper.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/panes/selectable_list.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/search_groups.h"
#include "vorn/presence/presence_data.h"
#include "zu/core/logging/logging.h"

#include <QItemSelectionModel>

namespace QML {
namespace Panes {

namespace {
// Contacts manager models: the user's contacts, the online ones, the favourites; groups model 1
// is the user's list by groups.
constexpr int OwnContactsModel = 3;
constexpr int OnlineContactsModel = 17;
constexpr int FavouritesModel = 4099;
constexpr int ContactListGroups = 1;
// The groups model's filter that leaves offline contacts out.
constexpr int OnlineOnlyFilter = 16;
// SelectionHandler item type of contact rows.
constexpr int ContactItems = 1;

// The source may be null, when there is no contacts manager. The given parent owns the proxy.
Vorn::Models::ContactGroupSortProxy* sortedGroups(QAbstractItemModel* source, QObject* parent)
{
    // The list starts in the order the user chose, before its first sort.
    auto* proxy = new Vorn::Models::ContactGroupSortProxy(parent);
    proxy->updatePrimarySortField();
    proxy->setSourceModel(source);
    proxy->sort(0, Qt::AscendingOrder);
    return proxy;
}
} // namespace

ContactsPane::ContactsPane(
    Vorn::Contacts::Contacts* manager, const Vorn::Configuration::Config* config, QObject* parent)
    : QObject(parent)
    , m_Contacts(manager)
{
    // The search chain runs from the user's contacts through this text filter into a search group,
    // and from there into the sorted proxy made below.
    m_OwnContactsFilter
        = new Vorn::Models::SearchFilter(manager ? manager->getModel(OwnContactsModel) : nullptr, true, this);
    m_OwnContactsFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_OwnSearchGroups = new Vorn::Models::SearchGroups(config, this);
    m_OwnContactsGroup = m_OwnSearchGroups->addSearchModel(m_OwnContactsFilter);
    // Has to follow addSearchModel: retranslate names the group only if it exists.
    retranslate();

    m_OwnSearchProxy = sortedGroups(m_OwnSearchGroups, this);
    m_ContactsProxy = sortedGroups(manager ? manager->getGroupsModel(ContactListGroups) : nullptr, this);

    m_OnlineContacts = manager ? manager->getModel(OnlineContactsModel) : nullptr;
    // onlineContactsCount reads the row count when asked, so rows coming and going are what
    // announce a new value.
    if (m_OnlineContacts) {
        ZU_CONNECT(
            m_OnlineContacts, &QAbstractItemModel::rowsInserted, this, &ContactsPane::onlineContactsCountChanged);
        ZU_CONNECT(m_OnlineContacts, &QAbstractItemModel::rowsRemoved, this, &ContactsPane::onlineContactsCountChanged);
    }

    // The list starts on the contacts by groups, so isSearching is false until showList changes
    // the source.
    m_ContactListModel = createSelectableList(m_ContactsProxy, ContactItems, this);
    m_Selection
        = new Utils::ContactSelectionHandler(m_ContactListModel, m_ContactListModel->selectionModel(), manager, this);

    m_FavouritesModel = manager ? manager->getModel(FavouritesModel) : nullptr;
}

QItemSelectionModel* ContactsPane::selectionModel() const
{
    return m_Selection->selectionModel();
}

bool ContactsPane::isSearching() const
{
    const QAbstractItemModel* shown = m_ContactListModel->sourceModel();
    // Any source other than the contacts proxy counts as a search; having no source at all does
    // not.
    return shown && shown != m_ContactsProxy;
}

int ContactsPane::onlineContactsCount() const
{
    return m_OnlineContacts ? m_OnlineContacts->rowCount() : 0;
}

void ContactsPane::setSearchText(const QString& text)
{
    // Only the matches change here; which list is visible is up to showList.
    m_OwnContactsFilter->setSearchText(text);
}

void ContactsPane::showList(QAbstractItemModel* source)
{
    // A null or unchanged source is ignored, which spares the list a needless reset and its
    // listeners a signal. Going from one search model to another does signal, though isSearching
    // stays true.
    if (!source || m_ContactListModel->sourceModel() == source)
        return;
    m_ContactListModel->setSourceModel(source);
    emit searchingChanged();
}

void ContactsPane::updatePrimarySortField()
{
    // The proxy that isn't on show is updated too, so that switching lists doesn't bring back the
    // old order.
    m_OwnSearchProxy->updatePrimarySortField();
    m_ContactsProxy->updatePrimarySortField();
}

void ContactsPane::setShowOfflineContacts(bool show)
{
    // The rows go away under the selection; the current row stays for the keyboard.
    if (QItemSelectionModel* selection = m_ContactListModel->selectionModel())
        selection->clearSelection();
    // 0 lifts the filter and shows everyone. The filter sits on the groups model below the sorting
    // proxy, so the proxy itself needs no change.
    if (m_Contacts)
        m_Contacts->getGroupsModel(ContactListGroups)->setFilter(show ? 0 : OnlineOnlyFilter);
}

void ContactsPane::clearSelection()
{
    m_Selection->clearSelection();
}

void ContactsPane::retranslate()
{
    if (m_OwnContactsGroup)
        m_OwnContactsGroup->setName(tr("Own Contacts"));
}

// Only puts the question: the contacts are removed in the messageAccepted handler, once the user
// agrees.
void ContactsPane::askToRemoveSelection(bool alwaysOnTop)
{
    const QList<Vorn::Contacts::IContact*> removable = m_Selection->selectionAsRemovableContacts();
    if (removable.isEmpty() || !m_Contacts)
        return;
    ZU_LOG_TRACE << "Selected count: " << removable.size();
    QList<int> ids;
    for (const Vorn::Contacts::IContact* contact : removable)
        ids << contact->getId();
    // The name appears only when a single contact is removable. With five rows selected of which
    // one is removable, the question names that one, because the count is taken from removable and
    // not from the selection.
    const QString text = removable.size() == 1
        ? tr("Are you sure you want to remove %1 from your contact list?")
              .arg(Utils::StringHelper::isolated(Providers::Factory::shortenedName(removable.first()->getUiName())))
        : tr("Are you sure you want to remove the selected contacts from your contact list?");
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(
        tr("Confirm Deletion"), text, alwaysOnTop, QDialogButtonBox::Yes | QDialogButtonBox::No, false, true);
    // The focus starts on No, so that removing takes a deliberate choice.
    box->setFocusButton(QDialogButtonBox::No);
    // The box is given no parent here, so it is closed by hand when the pane goes.
    ZU_CONNECT(this, &QObject::destroyed, box, &QWidget::close);
    // The contacts travel by id: any of them may be gone by the time the user answers.
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, [this, ids] {
        for (int id : ids) {
            // Each id is looked up again. For ids 4, 7 and 9 with 7 gone by now, 4 and 9 are still
            // requested.
            if (m_Contacts && m_Contacts->getContact(id))
                m_Contacts->requestRemoveContact(id);
        }
    });
}

void ContactsPane::removeSelectionOnKey(int key, bool alwaysOnTop)
{
    // Other keys are ignored, so a caller may pass on every key press.
    if (key == Qt::Key_Delete)
        askToRemoveSelection(alwaysOnTop);
}

// Takes each temporary contact of the selection in turn: one that resembles a listed contact gets
// a message, any other gets a card request. Two temporary contacts, one of them already listed,
// give one message and one card.
void ContactsPane::addSelectedContacts(bool alwaysOnTop)
{
    bool asked = false;
    for (QObject* object : m_Selection->selection()) {
        auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object);
        // Only someone not in the list yet can be added.
        if (!contact || !contact->isTemporary() || !m_Contacts)
            continue;
        // Set before the check for a similar contact, so that a message about an existing one also
        // counts and no empty request follows it.
        asked = true;
        if (const Vorn::Contacts::IContact* similar = m_Contacts->getSimilarContact(contact, false)) {
            Dialogs::MessageWindow::showInformation(tr("Contact Already Exists"),
                tr("This person is already in your contact list under display name %1")
                    .arg(Utils::StringHelper::isolated(similar->getUiName())),
                alwaysOnTop, 0, QDialogButtonBox::Ok, false);
        } else {
            emit contactCardRequested(contact);
        }
    }
    // With nothing to add, as when all selected contacts are already in the list, the card is
    // requested for no contact.
    if (!asked)
        emit contactCardRequested(nullptr);
}

void ContactsPane::setSelectionInGroup(int groupId, bool member)
{
    if (!m_Contacts)
        return;
    // Sends one request per contact, to join the group when member is true and to leave it when
    // false. Selected objects that aren't contacts are skipped.
    for (QObject* object : m_Selection->selection()) {
        if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(object))
            m_Contacts->requestGroupMembership(contact->getId(), groupId, member);
    }
}

void ContactsPane::showAddGroupDialog(bool alwaysOnTop)
{
    // The dialog is kept and reused, and its signals are connected only when it is built;
    // connecting on each call would add the same group several times.
    if (!m_GroupNameDialog) {
        m_GroupNameDialog = new Widgets::GroupNameInput(QString(), alwaysOnTop, nullptr);
        ZU_CONNECT(m_GroupNameDialog, QOverload<const QString&>::of(&Widgets::InputWidget::accepted), this,
            &ContactsPane::addGroup);
        // The dialog has no parent widget, so the pane's end has to close it.
        ZU_CONNECT(this, &QObject::destroyed, m_GroupNameDialog, &QWidget::close);
    }
    m_GroupNameDialog->showAndActivate();
}

void ContactsPane::addGroup(const QString& name)
{
    if (m_Contacts)
        m_Contacts->requestAddGroup(name);
}

void ContactsPane::setServiceReachable(bool reachable)
{
    if (m_GroupNameDialog)
        m_GroupNameDialog->setAcceptEnabled(reachable);
}

namespace {
// Looks the user up as contact id 0. The result is null without a manager, contact or presence,
// and both photo methods then stop.
Vorn::Presence::PresenceData* ownPresence(Vorn::Contacts::Contacts* manager)
{
    Vorn::Contacts::IContact* own = manager ? manager->getContact(0) : nullptr;
    return own ? own->getPresence() : nullptr;
}
} // namespace

void ContactsPane::changeOwnPhoto(QWidget* owner)
{
    ZU_LOG_INFO << "Change profile photo";
    Vorn::Presence::PresenceData* presence = ownPresence(m_Contacts);
    if (!presence)
        return;
    ZU_LOG_INFO << "Contact obj ok.";
    // open() at the end returns at once, so the new photo is set by the handler and not by this
    // method.
    auto* dialog = new Dialogs::FileDialog(owner, Dialogs::FileDialog::OpenImage, QString());
    // A guarded receiver: the presence may be gone when the choice arrives.
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, presence,
        [presence](const QString& path) { presence->setAvatarPath(path); });
    // Deletion is deferred because the dialog is still emitting the signal at this point.
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, dialog, &QObject::deleteLater);
    dialog->open();
}

void ContactsPane::clearOwnPhoto()
{
    ZU_LOG_INFO << "Clear profile photo";
    Vorn::Presence::PresenceData* presence = ownPresence(m_Contacts);
    if (!presence)
        return;
    ZU_LOG_INFO << "Contact obj ok.";
    // Uses the same setter as a new photo, with a null path in place of a file.
    presence->setAvatarPath(QString());
}

} // namespace Panes
} // namespace QML
