/*
 * Chains the directory source through a sorting and filtering proxy into a model with one group.
 * Without a source the members stay null, which the other methods test for before they act.
 */
#include "libqml/components/panes/directory_pane.h"

#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/search_groups.h"

namespace QML {
namespace Panes {

DirectoryPane::DirectoryPane(QAbstractItemModel* source, const Vorn::Configuration::Config* config, QObject* parent)
    : QObject(parent)
{
    if (!source)
        return;
    m_DirectoryProxy = new Vorn::Models::ContactGroupSortProxy(this);
    m_DirectoryProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_DirectoryProxy->setSourceModel(source);
    m_DirectoryProxy->sort(0, Qt::AscendingOrder);
    m_DirectoryGroups = new Vorn::Models::SearchGroups(config, this);
    m_DirectoryGroup = m_DirectoryGroups->addSearchModel(m_DirectoryProxy);
    // The group starts out marked as searching and stays so until setSearching(false) is called.
    if (m_DirectoryGroup)
        m_DirectoryGroup->setSearching(true);
    retranslate();
}

QAbstractItemModel* DirectoryPane::directoryGroups() const
{
    return m_DirectoryGroups;
}

void DirectoryPane::setSearchText(const QString& text)
{
    // The text goes to the proxy beneath the group model, so the group object and its name stay
    // the same while its entries are filtered.
    if (m_DirectoryProxy)
        m_DirectoryProxy->setSearchText(text);
}

void DirectoryPane::setSearching(bool searching)
{
    if (m_DirectoryGroup)
        m_DirectoryGroup->setSearching(searching);
}

void DirectoryPane::updatePrimarySortField()
{
    if (m_DirectoryProxy)
        m_DirectoryProxy->updatePrimarySortField();
}

void DirectoryPane::retranslate()
{
    if (m_DirectoryGroup)
        m_DirectoryGroup->setName(tr("Directory"));
}

} // namespace Panes
} // namespace QML
