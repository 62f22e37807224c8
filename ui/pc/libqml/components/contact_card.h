#pragma once

#include "libqml/window/qml_window.h"
#include "vorn/utils/shared_pointer.h"

#include <QPointer>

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
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
namespace Search {
class ContactSearch;
}
} // namespace Controllers
} // namespace Vorn

namespace Providers {
class Factory;
}

namespace QML {

// The window that shows one contact, or adds a new (or a search result's) contact to the list.
// A stored contact is shown itself; any other gets a temporary copy of the card's own, which the
// Add Contact action adds (contactAdded() follows).
//
// What it offers so far: the contact's name, its communication actions and Add; the fields, the
// directory synchronisation and deleting from the card are still to come.
class ContactCard : public Window
{
    Q_OBJECT
    Q_PROPERTY(bool addMode READ addMode NOTIFY addModeChanged)
    Q_PROPERTY(bool editMode READ editMode WRITE setEditMode NOTIFY editModeChanged)
    Q_PROPERTY(bool readOnlyMode READ readOnlyMode CONSTANT)
    Q_PROPERTY(QAbstractItemModel* actionsProvider READ actionsProvider CONSTANT)
    Q_PROPERTY(Vorn::Contacts::IContact* contact READ contact NOTIFY contactChanged)

public:
    static const char* const SceneUrl;
    // The contact property that marks a conference contact.
    static const int ConferenceProperty = 48;

    // contact may be null (a new contact); the search controller may be null.
    ContactCard(bool conference, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
        Vorn::Contacts::IContact* contact, const Vorn::Configuration::Config* config, Providers::Factory* factory,
        Vorn::Controllers::Search::ContactSearch* searchController, bool alwaysOnTop, QWidget* parent = nullptr);
    ~ContactCard() override;

    bool activate();

    bool addMode() const { return m_AddMode; }
    void setAddMode(bool addMode);
    bool editMode() const { return m_EditMode; }
    void setEditMode(bool editMode);
    bool readOnlyMode() const;
    bool isConference() const { return m_Conference; }
    QAbstractItemModel* actionsProvider() const;
    Vorn::Contacts::IContact* contact() const;

    QString helpContext() const override;
    QSize minimumWindowSize() const override;

public slots:
    void setWindowTitle();
    void contactActionTriggered(Vorn::Actions::ActionData& action, Vorn::Actions::Source& source);

signals:
    void addModeChanged();
    void editModeChanged();
    void contactAdded();
    void contactChanged();
    void groupingsChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    Vorn::Contacts::IContact* chooseContact(Vorn::Contacts::IContact* given);

    const bool m_Conference;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Contacts::IContact> m_Contact;
    bool m_AddMode = false;
    bool m_EditMode = false;
    QList<int> m_AcceptedActions;
    Vorn::Actions::Provider* m_ActionsProvider = nullptr;
};

} // namespace QML
