#include "libqml/items/comm_win_number_selector_combo_box_qml_adapter.h"

#include "libqml/items/combo_box.h"

#include <QListView>

namespace QML {

QCommWinNumberSelectorComboBoxQmlAdapter::QCommWinNumberSelectorComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(
        parent, QStringLiteral("commWindowNumberSelectorCombo"), Vorn::SettingsCatalogue::CommWindowNumberComboCss)
{
    // The base constructor has loaded the style sheet already.
    renewListView();
}

QCommWinNumberSelectorComboBoxQmlAdapter::~QCommWinNumberSelectorComboBoxQmlAdapter() = default;

void QCommWinNumberSelectorComboBoxQmlAdapter::loadCss()
{
    QComboBoxQmlAdapter::loadCss();
    renewListView();
}

void QCommWinNumberSelectorComboBoxQmlAdapter::renewListView()
{
    // A new view picks up the new style sheet; the combo deletes the old one.
    combo()->setView(new QListView);
}

} // namespace QML
