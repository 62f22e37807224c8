/*
 * Adds only a name and a style setting of its own to the behaviour inherited from
 * QComboBoxQmlAdapter.
 */
#include "libqml/items/filter_combo_box_qml_adapter.h"

namespace QML {

QFilterComboBoxQmlAdapter::QFilterComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("filterCombo"), Vorn::SettingsCatalogue::FilterComboCss)
{
}

QFilterComboBoxQmlAdapter::~QFilterComboBoxQmlAdapter() = default;

} // namespace QML
