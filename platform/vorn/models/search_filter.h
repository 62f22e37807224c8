#pragma once

#include <QSortFilterProxyModel>

namespace Vorn {
namespace Models {

// A list of contacts (the roles of ContactRows) filtered by the search field's text, which is
// looked for as typed (ContactMatch), never as a pattern: "+49 (30)" finds the contact whose
// number holds it. Case as filterCaseSensitivity() says. "searchHitString" gives what the text
// found in the row's contact.
//
// A restricted filter shows nothing while the text is empty; an unrestricted one shows every row.
class SearchFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    SearchFilter(QAbstractItemModel* source, bool restricted, QObject* parent = nullptr);

    QString searchText() const { return m_SearchText; }
    void setSearchText(const QString& text);
    // The text the search field hands over, taken as typed as well.
    void setFilterRegExp(const QString& text) { setSearchText(text); }
    void setFilterFixedString(const QString& text) { setSearchText(text); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_Restricted;
    QString m_SearchText;
};

} // namespace Models
} // namespace Vorn
