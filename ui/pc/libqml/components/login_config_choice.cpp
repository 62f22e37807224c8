/*
 * Mirrors the container's configuration names in a string list model for the form, while the
 * choice itself stays in the container. refresh() has to run before count(), rememberedIndex() and
 * useAt() mean anything, as they work on the mirrored names.
 */
#include "libqml/components/login_config_choice.h"

#include "vorn/configuration/config_container.h"
#include "vorn/settings/settings_catalogue.h"

#include <QStringListModel>

namespace QML {

LoginConfigChoice::LoginConfigChoice(Vorn::ConfigContainer* container, QObject* parent)
    : QObject(parent)
    , m_Container(container)
    , m_Model(new QStringListModel(this))
{
}

int LoginConfigChoice::count() const
{
    return m_Model->rowCount();
}

const Vorn::Configuration::Config* LoginConfigChoice::current() const
{
    return m_Container ? m_Container->currentConfig() : nullptr;
}

const Vorn::Configuration::Config* LoginConfigChoice::use(const QString& name)
{
    if (!m_Container)
        return nullptr;
    // The result is read back from the container, so the caller gets what is in force after the
    // switch.
    m_Container->setCurrentConfig(name);
    return m_Container->currentConfig();
}

bool LoginConfigChoice::refresh()
{
    const QStringList names = m_Container ? m_Container->configNames() : QStringList();
    // Setting the list resets the model, which would disturb views for nothing when the names are
    // the same.
    if (m_Model->stringList() == names)
        return false;
    m_Model->setStringList(names);
    return true;
}

int LoginConfigChoice::rememberedIndex() const
{
    const QStringList names = m_Model->stringList();
    if (names.size() <= 1)
        return -1;
    const QString last = Vorn::readSetting(Vorn::SettingsCatalogue::LoginConfiguration);
    // With names "A", "B" and "C", a stored "B" gives 1 and an unknown "D" gives 0. Empty names
    // are skipped so that an empty setting does not match one.
    for (int i = 0; i < names.size(); ++i) {
        if (!names.at(i).isEmpty() && names.at(i) == last)
            return i;
    }
    return 0;
}

void LoginConfigChoice::useAt(int index)
{
    if (m_Container && index >= 0 && index < count())
        m_Container->setCurrentConfig(m_Model->stringList().at(index));
}

} // namespace QML
