#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Sessions {
class SessionManagerBase;
}

namespace Actions {

class CommsSessionWatcherEnabler;
class WebcollabEnabler;
class Provider;

// Hands out the actions providers of one signed-in session.
//
// Its providers ask the session's communications-session controller whether an action must be
// confirmed first (a second desktop share).
//
// The offer is the list of platform action ids the session can carry out, decided by the
// configuration it signed in with (offeredActions; every id without a session or configuration);
// a provider holds actions only of ids offered when it was created. setOfferedActions replaces the
// offer for the providers made after it.
class ActionsProviderFactory : public QObject
{
    Q_OBJECT
public:
    ActionsProviderFactory(Sessions::SessionManagerBase* session,
        const Utils::SharedPointer<Contacts::Contacts>& contacts, QObject* parent);

    Sessions::SessionManagerBase* getSession() const;

    void setOfferedActions(const QList<int>& ids) { m_Offered = ids; }

    // Whether a new communication may start now; null without a communications-session controller.
    CommsSessionWatcherEnabler* getCommsSessionWatcherEnabler() const { return m_CommsSessionWatcher; }
    // Desktop sharing's health; nothing in this platform reports a failure to it yet.
    WebcollabEnabler* getWebcollabEnabler() const { return m_Webcollab; }

    // A new provider, child of parent. The flag is accepted for the callers; this layer gives it no
    // meaning.
    virtual Provider* createActionsProvider(QObject* parent, bool flag) const;

private:
    QPointer<Sessions::SessionManagerBase> m_Session;
    QList<int> m_Offered;
    CommsSessionWatcherEnabler* m_CommsSessionWatcher = nullptr; // a child
    WebcollabEnabler* m_Webcollab; // a child
};

} // namespace Actions
} // namespace Vorn
