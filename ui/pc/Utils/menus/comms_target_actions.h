#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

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
namespace Actions {

// The entries that hand one session's call to another communication under way (transfer) or join
// them (conference), and the executives an executive's call can be pushed to. Every entry is a
// child of the given parent and asks the platform when triggered; nothing is kept here.
class CommsTargetActions
{
public:
    enum Kind {
        Transfer = 3,
        Conference = 5,
    };

    CommsTargetActions(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Controllers::CommsSessionController* controller, bool xmpp);

    // The other sessions this session's call can go to; none without a call under way.
    QList<QAction*> targets(Vorn::Controllers::CommunicationSession* session, Kind kind, QWidget* parent) const;
    // Whether another session than this one holds a conference call.
    bool otherConferenceCall(const Vorn::Controllers::CommunicationSession* session) const;
    // What an entry calls the other session.
    static QString sessionName(const Vorn::Controllers::CommunicationSession* other);

private:
    QList<QAction*> executiveTargets(Vorn::Controllers::CommunicationSession* session, QWidget* parent) const;
    QString ownIdentity() const;

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Controllers::CommsSessionController> m_Controller;
    bool m_Xmpp;
};

} // namespace Actions
} // namespace Utils
