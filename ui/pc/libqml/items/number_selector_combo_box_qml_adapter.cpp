/*
 * Supplies QComboBoxQmlAdapter with the name and style setting of the number choice and adds no
 * behaviour of its own.
 */
#include "libqml/items/number_selector_combo_box_qml_adapter.h"

namespace QML {

QNumberSelectorComboBoxQmlAdapter::QNumberSelectorComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("numberSelectorCombo"), Vorn::SettingsCatalogue::NumberComboCss)
{
}

QNumberSelectorComboBoxQmlAdapter::~QNumberSelectorComboBoxQmlAdapter() = default;

} // namespace QML
