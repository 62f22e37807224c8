#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vorn

namespace Utils {

class CommunicationSessionUiHelper;

// Drops of contacts and active communications on a row of the active-communications list: adds
// the dragged parties to the target (a conference or a group chat) or transfers the dragged call
// to it, asking the user first where a choice or a transfer is involved.
//
// Dragged ids are comma-separated contact ids; the session of an id is the controller's session
// with that contact. The target's own contact is never one of the dragged parties.
//
// A drag carries the ids (read with Contacts::parseContactIds: a malformed part is absent, never
// id 0) under "application/zarn.contact" or, from a row of the list,
// "application/zarn.activecomm.contact".
class ActiveCommsDragDropHandler : public QObject
{
    Q_OBJECT
public:
    ActiveCommsDragDropHandler(Vorn::Controllers::CommsSessionController* controller,
        Vorn::Contacts::Contacts* contacts, bool transferEnabled, QObject* parent);
    ~ActiveCommsDragDropHandler() override;

    // The text a drag carries: the active communications' ids first, then the contacts'.
    Q_INVOKABLE QString mergeSelections(const QString& actives, const QString& contacts) const;
    // Whether a drop of ids on session may happen; containsContacts when contacts are dragged.
    Q_INVOKABLE bool checkDropAllowed(
        Vorn::Controllers::CommunicationSession* session, const QString& ids, bool containsContacts) const;
    Q_INVOKABLE void handleDropOnActiveComm(
        Vorn::Controllers::CommunicationSession* session, const QString& ids, bool containsContacts);

public slots:
    // participants: the target's contact id, then the dragged ids.
    void transferButtonClicked(const QString& participants);
    void conferenceButtonClicked(const QString& participants);

private:
    Vorn::Controllers::CommunicationSession* sessionOf(int contactId) const;
    // The dragged ids without the target's own contact.
    static QList<int> draggedIds(const Vorn::Controllers::CommunicationSession* target, const QString& ids);
    bool sessionDropAllowed(const Vorn::Controllers::CommunicationSession* target,
        const Vorn::Controllers::CommunicationSession* dragged) const;
    bool partiesDropAllowed(const Vorn::Controllers::CommunicationSession* target, const QList<int>& ids) const;
    void addSeveral(Vorn::Controllers::CommunicationSession* target, const QList<int>& ids, bool containsContacts);
    void dropOne(Vorn::Controllers::CommunicationSession* target, int id);
    void createTransferOrConferenceDialog(Vorn::Controllers::CommunicationSession* target,
        Vorn::Controllers::CommunicationSession* dragged, int draggedId, const QString& draggedName,
        const QString& targetName, bool transfer, bool conference);

    QPointer<Vorn::Controllers::CommsSessionController> m_Controller;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    CommunicationSessionUiHelper* m_UiHelper;
    bool m_TransferEnabled;
};

} // namespace Utils
