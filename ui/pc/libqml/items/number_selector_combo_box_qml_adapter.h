#pragma once

#include "libqml/items/combo_box_qml_adapter.h"

namespace QML {

// The editable number choice, styled by the theme ("qml/number_combo/css").
class QNumberSelectorComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QNumberSelectorComboBoxQmlAdapter(QQuickItem* parent = nullptr);
    ~QNumberSelectorComboBoxQmlAdapter() override;
};

} // namespace QML
