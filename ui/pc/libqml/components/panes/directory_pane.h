#pragma once

#include "vorn/contacts/igroup.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Models {
class ContactGroupSortProxy;
class SearchGroups;
} // namespace Models
} // namespace Vorn

namespace QML {
namespace Panes {

// The enterprise directory as the directory pane lists it: sorted, filtered by the search text,
// as one group. Without a directory source (none offered, or unavailable) it has no models and
// the contact list stays with the user's contacts.
class DirectoryPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(QAbstractItemModel* directoryGroups READ directoryGroups CONSTANT)

public:
    // source: the enterprise directory's entries, not owned; may be null.
    DirectoryPane(QAbstractItemModel* source, const Vorn::Configuration::Config* config, QObject* parent);

    bool isAvailable() const { return m_DirectoryGroups != nullptr; }
    // The directory as one group, the contact list's source in the directory pane; null without.
    QAbstractItemModel* directoryGroups() const;
    Vorn::Models::ContactGroupSortProxy* directoryProxy() const { return m_DirectoryProxy; }
    Vorn::Contacts::IGroup* directoryGroup() const { return m_DirectoryGroup.data(); }

    void setSearchText(const QString& text);
    // The directory is being fetched.
    void setSearching(bool searching);
    void updatePrimarySortField();
    void retranslate();

private:
    Vorn::Models::ContactGroupSortProxy* m_DirectoryProxy = nullptr;
    Vorn::Models::SearchGroups* m_DirectoryGroups = nullptr;
    Vorn::Contacts::GroupPtr m_DirectoryGroup;
};

} // namespace Panes
} // namespace QML
