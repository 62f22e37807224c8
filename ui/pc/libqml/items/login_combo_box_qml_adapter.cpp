#include "libqml/items/login_combo_box_qml_adapter.h"

#include "libqml/items/combo_box.h"

#include <QCompleter>

namespace QML {

QLoginComboBoxQmlAdapter::QLoginComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("userNameCombo"), QStringLiteral("qml/login_combo/css"))
{
    // User names differ by case.
    if (QCompleter* completer = combo()->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
}

QLoginComboBoxQmlAdapter::~QLoginComboBoxQmlAdapter() = default;

} // namespace QML
