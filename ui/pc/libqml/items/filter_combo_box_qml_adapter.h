#pragma once

#include "libqml/items/combo_box_qml_adapter.h"

namespace QML {

// The editable filter choice, styled by the theme ("qml/filter_combo/css").
class QFilterComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QFilterComboBoxQmlAdapter(QQuickItem* parent = nullptr);
    ~QFilterComboBoxQmlAdapter() override;
};

} // namespace QML
