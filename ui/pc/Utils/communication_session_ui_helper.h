#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QObject>
#include <QString>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace Utils {

// The texts by which a communication is shown: its title and the text of a call state.
class CommunicationSessionUiHelper : public QObject
{
    Q_OBJECT
public:
    CommunicationSessionUiHelper(Vorn::Contacts::Contacts* contacts, QObject* parent);

    // The title of a communication session; empty for anything else.
    Q_INVOKABLE QString getFormCommunicationTitle(QObject* commsSession) const;
    Q_INVOKABLE QString getCallStateText(int callState) const;
    // What a communication without a call is doing (chatting, sharing); empty for anything else.
    Q_INVOKABLE QString getCommunicationStatusTip(QObject* commsSession) const;

    // The party, room or conference the session is with; empty without a contacts manager.
    QString formCommunicationTitle(const Vorn::Controllers::CommunicationSession* session) const;

private:
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
};

} // namespace Utils
