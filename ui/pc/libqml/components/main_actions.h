#pragma once

#include "vorn/actions/action.h"

#include <QObject>

class QAbstractItemModel;

namespace Models {
class DialpadButtonsModel;
}
namespace Providers {
class Factory;
}
namespace Vorn {
namespace Actions {
class ContactSourceComposite;
class Provider;
} // namespace Actions
} // namespace Vorn

namespace QML {

// The main window's actions: the provider of the bottom bar's buttons (chat, the calls, the
// profile) over the selected contacts, with the default action a double click or Enter starts, and
// the dial pad's call buttons over the same actions. Without a factory there are none.
class MainActions : public QObject
{
    Q_OBJECT

public:
    // The provider is a child of parent (the window), as the scene's other objects are.
    MainActions(Providers::Factory* factory, Vorn::Actions::ContactSourceComposite* contacts, QObject* parent);

    // Null without a factory.
    Vorn::Actions::Provider* provider() const { return m_Provider; }
    QAbstractItemModel* dialpadButtons() const;
    void setDefaultAction(Vorn::Actions::Action::Id action);
    void triggerDefaultAction();

signals:
    // A communication was started from these actions.
    void communicationStarted();

private:
    Vorn::Actions::Provider* m_Provider = nullptr;
    Models::DialpadButtonsModel* m_DialpadButtons = nullptr;
};

} // namespace QML
