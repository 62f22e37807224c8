#pragma once

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace QML {
namespace Panes {

// The chat rooms pane: the XMPP chat controller's rooms filter, narrowed by the search text.
// The filter is the controller's; the pane only drives it, and is empty without one.
class RoomsPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSortFilterProxyModel* chatRoomsFilter READ chatRoomsFilter CONSTANT)

public:
    RoomsPane(QSortFilterProxyModel* chatRoomsFilter, QObject* parent);

    QSortFilterProxyModel* chatRoomsFilter() const { return m_ChatRoomsFilter; }

    // Room names are matched against the text as typed: "a.b (" is no pattern.
    void setSearchText(const QString& text);

private:
    QPointer<QSortFilterProxyModel> m_ChatRoomsFilter;
};

} // namespace Panes
} // namespace QML
