/*
 * Gives QComboBoxQmlAdapter its own name and style setting, then makes completion case-sensitive.
 */
#include "libqml/items/login_combo_box_qml_adapter.h"

#include "libqml/items/combo_box.h"

#include <QCompleter>

namespace QML {

// The completer is reached through the base class's combo; a combo without one is left as it is.
QLoginComboBoxQmlAdapter::QLoginComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("userNameCombo"), Vorn::SettingsCatalogue::LoginComboCss)
{
    // User names differ by case.
    if (QCompleter* completer = combo()->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
}

QLoginComboBoxQmlAdapter::~QLoginComboBoxQmlAdapter() = default;

} // namespace QML
