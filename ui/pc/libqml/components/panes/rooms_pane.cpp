#include "libqml/components/panes/rooms_pane.h"

namespace QML {
namespace Panes {

RoomsPane::RoomsPane(QSortFilterProxyModel* chatRoomsFilter, QObject* parent)
    : QObject(parent)
    , m_ChatRoomsFilter(chatRoomsFilter)
{
}

void RoomsPane::setSearchText(const QString& text)
{
    if (m_ChatRoomsFilter)
        m_ChatRoomsFilter->setFilterFixedString(text);
}

} // namespace Panes
} // namespace QML
