#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Actions {
class Provider;
}
} // namespace Vorn

namespace Utils {

// What the platform's actions are called in menus and tool tips.
class ActionsHelper : public QObject
{
    Q_OBJECT

public:
    // The translated text of a platform action in its current state: the text that ends or removes
    // it while it is active, else its add-mode text when asked for, else its idle text. A null
    // provider counts as not active; an id without text gives an empty string.
    static QString getActionText(int id, Vorn::Actions::Provider* provider, bool addMode);
    // Whether the action is running on the provider's source.
    static bool isActionActive(int id, Vorn::Actions::Provider* provider);
};

} // namespace Utils
