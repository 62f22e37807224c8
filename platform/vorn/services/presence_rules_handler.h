#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}

namespace Services {

class PresenceRulesModel;

// Loads and saves the user's presence rules through the session's request channel, and says how
// the last transaction went. The rules live in model(); the window edits them there.
class PresenceRulesHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* model READ modelObject CONSTANT)
    Q_PROPERTY(int transactionState READ transactionState NOTIFY transactionStateChanged)
    Q_PROPERTY(bool xmppConnected READ xmppConnected NOTIFY xmppConnectedChanged)

public:
    enum TransactionState {
        None = 0, // nothing loaded yet (also while loading)
        Fetched = 1,
        Saved = 2,
        Saving = 3,
        ErrorSaving = 4,
        ErrorFetching = 5,
    };
    Q_ENUM(TransactionState)

    PresenceRulesHandler(Vorn::Sessions::SessionManagerBase* session, QObject* parent);

    PresenceRulesModel* model() const { return m_Model; }
    int transactionState() const { return m_State; }
    // transactionStateChanged() only when the state changes.
    void setTransactionState(int state);
    // Whether the session's XMPP sub-session is connected now.
    bool xmppConnected() const;

public slots:
    // Loads the rules into the model: None, then Fetched or ErrorFetching.
    void requestPresenceRules();
    // Saves the model's rules: Saving, then Saved or ErrorSaving. Ignored while saving.
    void setPresenceRules();

signals:
    void transactionStateChanged();
    void xmppConnectedChanged();

private:
    QObject* modelObject() const;

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    PresenceRulesModel* m_Model; // a child
    int m_State = None;
};

} // namespace Services
} // namespace Vorn
