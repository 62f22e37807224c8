#pragma once

#include "libqml/window/qml_window.h"
#include "vorn/utils/shared_pointer.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QVariant>

class QAbstractItemModel;

namespace Vorn {
namespace Actions {
class ActionData;
class Provider;
class Source;
} // namespace Actions
namespace Configuration {
class Config;
}
namespace Contacts {
class ContactSynchronizer;
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
namespace Search {
class SyncSearch;
}
} // namespace Controllers
} // namespace Vorn

namespace Models {
class ContactCardFieldsModel;
class RingerModel;
} // namespace Models

namespace Providers {
class Factory;
}

namespace QML {

// The window that shows one contact, edits it, or adds a new (or a search result's) contact to the
// list. A stored contact is shown itself; any other gets a temporary copy of the card's own, which
// the card deletes with itself and which the Add Contact action adds (contactAdded() follows).
//
// Changes to a stored contact only ask the service (saved fields, the directory's information,
// deletion); the card shows them when the service reports back, and says so when it refuses. The
// temporary contact is the card's own and changes at once. The directory synchronisation fills a
// contact being added, or offers to import the directory's information into a stored one.
class ContactCard : public Window
{
    Q_OBJECT
    Q_PROPERTY(bool addMode READ addMode NOTIFY addModeChanged)
    Q_PROPERTY(bool editMode READ editMode WRITE setEditMode NOTIFY editModeChanged)
    Q_PROPERTY(bool readOnlyMode READ readOnlyMode NOTIFY contactChanged)
    Q_PROPERTY(bool xmppEnabled READ xmppEnabled CONSTANT)
    Q_PROPERTY(bool syncingPossible READ syncingPossible NOTIFY syncingPossibleChanged)
    Q_PROPERTY(
        bool importFromDirectoryPossible READ importFromDirectoryPossible NOTIFY importFromDirectoryPossibleChanged)
    Q_PROPERTY(QAbstractItemModel* actionsProvider READ actionsProvider CONSTANT)
    Q_PROPERTY(QAbstractItemModel* fieldsModel READ fieldsModel CONSTANT)
    Q_PROPERTY(Vorn::Contacts::IContact* contact READ contact NOTIFY contactChanged)

public:
    static const char* const SceneUrl;

    // contact may be null (a new contact); the search controller may be null.
    ContactCard(bool conference, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
        Vorn::Contacts::IContact* contact, const Vorn::Configuration::Config* config, Providers::Factory* factory,
        Vorn::Controllers::Search::SyncSearch* searchController, bool alwaysOnTop, QWidget* parent = nullptr);
    ~ContactCard() override;

    bool activate();

    bool addMode() const { return m_AddMode; }
    void setAddMode(bool addMode);
    bool editMode() const { return m_EditMode; }
    void setEditMode(bool editMode);
    bool readOnlyMode() const;
    bool xmppEnabled() const;
    bool syncingPossible() const { return m_SyncingPossible; }
    bool importFromDirectoryPossible() const { return m_ImportFromDirectoryPossible; }
    bool isConference() const { return m_Conference; }
    QAbstractItemModel* actionsProvider() const;
    QAbstractItemModel* fieldsModel() const;
    Vorn::Contacts::IContact* contact() const;
    // Null when the card cannot synchronise.
    Vorn::Contacts::ContactSynchronizer* synchronizer() const { return m_Synchronizer; }

    QString helpContext() const override;
    QSize minimumWindowSize() const override;

    // The contact property a field (Models::FieldData::FieldType) shows.
    Q_INVOKABLE int propertyKey(int fieldType) const;
    // A field's text from the scene: into the temporary contact at once; for a stored contact it
    // waits for saveFields().
    Q_INVOKABLE void saveField(int fieldType, const QString& text);
    // Asks the service to store the fields saved since the last call; nothing when none changed.
    Q_INVOKABLE void saveFields();
    // Forgets the fields saved but not sent.
    Q_INVOKABLE void discardFields();
    // The star: asks the service to favour the stored contact, or not.
    Q_INVOKABLE void setFavourite(bool favourite);

    Q_INVOKABLE void showMessageBox(const QString& message, const QString& title);
    // The match question (add mode) or the import question.
    Q_INVOKABLE void importFromDirectory();
    // Refuses a second contact of the same IM address (bare, without case): says so and answers
    // true. An empty address never counts.
    Q_INVOKABLE bool checkIfContactExists();

public slots:
    void addContact();
    void deleteContact();
    void setWindowTitle();
    void contactActionTriggered(Vorn::Actions::ActionData& action, Vorn::Actions::Source& source);
    void trySyncing(int fieldType);
    void onSyncDone();
    void matchFoundDialogAnswered(bool accept);
    void clearContactJid();

signals:
    void addModeChanged();
    void editModeChanged();
    void syncingPossibleChanged();
    void importFromDirectoryPossibleChanged();
    void contactAdded();
    void groupingsChanged();
    void contactChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    Vorn::Contacts::IContact* chooseContact(Vorn::Contacts::IContact* given);
    void commitNewContact();
    void setSyncingPossible(bool possible);
    void setImportFromDirectoryPossible(bool possible);
    // The directory's information onto the card's contact: at once for the temporary one, through
    // the service for a stored one.
    void applyDirectoryProperties(const QMap<int, QVariant>& properties);
    bool isAutomaticSync() const;
    bool alwaysOnTop() const;
    // Boxes the card opened close with it.
    void closeWithCard(QWidget* box);
    // The service refused to store a change of the contact with that id, or to remove it.
    void onChangeFailed(int contactId, bool removal);
    void onContactRemoved(Vorn::Contacts::IContact* removed);

    const bool m_Conference;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    const Vorn::Configuration::Config* m_Config;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Vorn::Contacts::IContact> m_Contact;
    // The temporary contact the card made; a child of the card, never a contact of the platform's.
    QPointer<Vorn::Contacts::IContact> m_OwnContact;
    bool m_AddMode = false;
    bool m_EditMode = false;
    bool m_SyncingPossible = false;
    bool m_ImportFromDirectoryPossible = false;
    bool m_AddRequested = false;
    bool m_DeleteRequested = false;
    QList<int> m_AcceptedActions;
    Vorn::Actions::Provider* m_ActionsProvider = nullptr;
    Models::ContactCardFieldsModel* m_FieldsModel = nullptr;
    Models::RingerModel* m_RingerModel = nullptr; // the scene's "ringerModel"
    Vorn::Contacts::ContactSynchronizer* m_Synchronizer = nullptr;
    QMap<int, QVariant> m_Edits; // property key to text, saved but not sent
};

} // namespace QML
