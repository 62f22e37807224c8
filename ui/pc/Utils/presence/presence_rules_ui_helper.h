#pragma once

#include <QObject>
#include <QString>

namespace Utils {

// The texts of the presence rules window: each action's name and the status line of a transaction.
class PresenceRulesUiHelper : public QObject
{
    Q_OBJECT
public:
    explicit PresenceRulesUiHelper(QObject* parent = nullptr);

    Q_INVOKABLE QString getTextForPresnceRulesAction(int action) const;
    // Only forwarding takes a number.
    Q_INVOKABLE bool presnceRulesActionHasParam(int action) const;
    // What went wrong in the last load or save (Services::PresenceRulesHandler's state); empty otherwise.
    QString statusText(int transactionState) const;
};

} // namespace Utils
