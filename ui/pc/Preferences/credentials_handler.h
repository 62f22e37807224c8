#pragma once

#include "vorn/utils/credentials/user_credentials.h"

#include <QObject>
#include <QPointer>

class QLineEdit;
class Ui_preferencesForm;

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vorn

namespace Preferences {

class MyRoomPins;
namespace Widgets {
class ProtocolsWidget;
}

// The Credentials page, while a user is signed in: a row per credential type the credentials
// store offers (corporate directory and web collaboration editable, saved by their own Save at
// once; the protocols only shown), the user's My Room values and the device-management address.
// Passwords go only to the credentials store; the My Room PINs only to the secret store.
//
// A row's Save hands the directory's or web collaboration's credentials to the credentials manager,
// the session's LDAP search (its next search binds with them) and the web collaboration controller;
// OK has the manager keep them in the secret store, from which the next sessions take them.
class CredentialsHandler : public QObject
{
    Q_OBJECT
public:
    // form and container outlive the handler, a child of the container.
    CredentialsHandler(Ui_preferencesForm* form, Vorn::Sessions::SessionManagerBase* session, QObject* container);
    ~CredentialsHandler() override;

signals:
    void enableSave(bool enable);
    void modifyCredentials(const Vorn::Utils::Credentials::UserCredentials& newCredentials,
        const Vorn::Utils::Credentials::CredentialsData& oldCredentials, Vorn::Utils::Credentials::Type type);

public slots:
    void saveSettings();
    void updateWidgets();
    void changed();
    void saveCredentials(Vorn::Utils::Credentials::Type type, const Vorn::Utils::Credentials::CredentialsData& data);

private:
    void connectReceivers();
    void buildRows();
    void fillMyRoom();
    void setCredentialsNote();
    bool webCollaborationOffered() const;
    bool configFlag(int id) const;
    Widgets::ProtocolsWidget* groupOf(Vorn::Utils::Credentials::Type type) const;
    QLineEdit* pinEdit(int pin) const;
    // A property of the user's own contact as the service gave it (the room's numbers).
    QString serviceValue(int key) const;
    Vorn::Utils::Credentials::CredentialsManager* credentialsManager() const;

    Ui_preferencesForm* m_Form;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    bool m_NoDmUrl = false; // the installation presets no device-management address
    MyRoomPins* m_Pins;
    bool m_DialInFromService = false; // no dial-in number stored: the service's is shown
};

} // namespace Preferences
