#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Actions {
class CallServicesEnabler;
}
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace Utils {

// The texts by which a communication session is shown in lists and windows: its title (the party,
// room or special call), its status tip (what goes on in it) and the text of a call state. Keeps
// nothing but the contacts manager and the call-services enabler, and may be asked at any time.
class CommunicationSessionUiHelper : public QObject
{
    Q_OBJECT
public:
    CommunicationSessionUiHelper(Vorn::Contacts::Contacts* contacts, QObject* parent);

    // With the enabler, calls to the parked-call retrieval and call pull codes are named as such.
    void setCallServicesEnabler(Vorn::Actions::CallServicesEnabler* enabler);

    // The title of a communication session; empty for anything else.
    Q_INVOKABLE QString getFormCommunicationTitle(QObject* commsSession) const;
    // What goes on in a communication session (sharing, a call, the last chat message); empty for
    // anything else.
    Q_INVOKABLE QString getCommunicationStatusTip(QObject* commsSession) const;
    // The text of a call state (MediaEngine::CallBasePtr::CallState).
    Q_INVOKABLE QString getCallStateText(int callState) const;

    // The party, room or special call the session is with; empty without a contacts manager.
    QString formCommunicationTitle(const Vorn::Controllers::CommunicationSession* session) const;

private:
    // "Ada's Room" for a My Room address, by the owner's name in the contact list (else the owner's
    // address); "My Room" for the user's own; empty for any other room.
    QString myRoomTitle(const QString& roomAddress) const;

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Actions::CallServicesEnabler> m_CallServices;
};

} // namespace Utils
