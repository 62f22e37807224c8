#pragma once

#include "Widgets/window.h"
#include "vorn/controllers/room_form.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/utils/shared_pointer.h"

#include <QRegExp>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QRegExpValidator;

namespace Vorn {
namespace Contacts {
class Contacts;
}
} // namespace Vorn

namespace Models {
namespace Chat {
class RoomMembersModel;
}
} // namespace Models

namespace Dialogs {

// Creates a chat room or edits one: its name, private or public, whether newcomers see recent
// history, and (editing) which members to remove. Create or Save writes the choices into the room's
// configuration form and emits it as a submission; any other close cancels.
class ConfigureRoom : public Widgets::Window
{
    Q_OBJECT
public:
    ConfigureRoom(const QString& roomJid, const Vorn::Controllers::RoomForm& configuration, bool createMode,
        int historyCount, const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, QWidget* parent);

    // Appends the room's members to the list (editing only).
    void setMembers(const QStringList& jids);

    QString roomJid() const { return m_RoomJid; }
    bool isCreateMode() const { return m_CreateMode; }
    Models::Chat::RoomMembersModel* membersModel() const { return m_Members; }
    QString helpContext() const override;

public slots:
    void accepted();
    void enableCreateIfValidName();
    void removeClicked();
    void privateStatusChanged(bool isPrivate);
    void onXmppSessionStateChanged(const Vorn::Sessions::SubSession* session, Vorn::Sessions::SubSession::State state);
    void enableCreate();
    void disableCreate();

signals:
    void roomConfigAccepted(const QString& jid, const Vorn::Controllers::RoomForm& configuration, bool createMode);
    void roomConfigCanceled(const QString& jid);
    void removeParticipants(const QString& roomJid, const QStringList& jids);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The members list is a Tab stop only while it has rows.
    void updateMembersFocus();
    void buildForm();
    void retranslate();
    void fillFromForm();

    QString m_RoomJid;
    Vorn::Controllers::RoomForm m_Configuration;
    bool m_CreateMode;
    bool m_XmppConnected = true;
    bool m_Accepted = false;
    bool m_CancelSent = false;
    int m_HistoryCount;
    QRegExp m_ControlCharacters;
    QRegExpValidator* m_NameValidator;
    Models::Chat::RoomMembersModel* m_Members;

    QLabel* m_NameLabel;
    QLineEdit* m_NameEdit;
    QRadioButton* m_PrivateRoom;
    QRadioButton* m_PublicRoom;
    QCheckBox* m_EnableHistory;
    QWidget* m_MembersWidget;
    QLabel* m_RemoveLabel;
    QListView* m_MembersList;
    QPushButton* m_RemoveButton;
    QPushButton* m_CreateButton;
    QPushButton* m_EditButton;
    QPushButton* m_CancelButton;
};

} // namespace Dialogs
