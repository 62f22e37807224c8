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

class ActionData;
class CommsSessionWatcherEnabler;
class Provider;
class Source;
class WebcollabEnabler;

// Hands out the actions providers of one signed-in session.
//
// Its providers ask the session's communications-session controller whether an action must be
// confirmed first (a second desktop share). A subclass that answers triggers routes its providers
// with routeTriggers(): each trigger goes, by one connection, first to onActionTriggered() (the
// application's own answer) and then to that controller; receivers connected later hear it after.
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

    // A trigger of a routed provider's action, before the communications-session controller hears
    // it; nothing here.
    virtual void onActionTriggered(ActionData& data, Source& source);

protected:
    // The provider's triggers go to onActionTriggered(), then to the session's controller.
    void routeTriggers(Provider* provider) const;

private:
    QPointer<Sessions::SessionManagerBase> m_Session;
    QList<int> m_Offered;
    CommsSessionWatcherEnabler* m_CommsSessionWatcher = nullptr; // a child
    WebcollabEnabler* m_Webcollab; // a child
};

} // namespace Actions
} // namespace Vorn
