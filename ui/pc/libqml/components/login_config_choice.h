#pragma once

#include <QObject>
#include <QString>

class QStringListModel;

namespace Vorn {
class ConfigContainer;
namespace Configuration {
class Config;
}
} // namespace Vorn

namespace QML {

// The provider configurations the sign-in form offers (it shows the choice with more than one)
// and the one in force, which the container keeps.
class LoginConfigChoice : public QObject
{
    Q_OBJECT
public:
    // Without a container there is nothing to choose and no configuration.
    LoginConfigChoice(Vorn::ConfigContainer* container, QObject* parent);

    bool available() const { return m_Container != nullptr; }
    QStringListModel* model() const { return m_Model; }
    int count() const;
    const Vorn::Configuration::Config* current() const;
    // Makes that configuration the one in force; the one in force then.
    const Vorn::Configuration::Config* use(const QString& name);

    // Offers the container's configurations; whether the offer changed.
    bool refresh();
    // The offered configuration used last, else the first; -1 with no choice to make.
    int rememberedIndex() const;
    void useAt(int index);

private:
    Vorn::ConfigContainer* m_Container = nullptr;
    QStringListModel* m_Model; // a child
};

} // namespace QML
