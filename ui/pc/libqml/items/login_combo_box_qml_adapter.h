#pragma once

#include "libqml/items/combo_box_qml_adapter.h"

namespace QML {

// The login window's account and configuration choice, styled by the theme ("qml/login_combo/css").
class QLoginComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QLoginComboBoxQmlAdapter(QQuickItem* parent = nullptr);
    ~QLoginComboBoxQmlAdapter() override;
};

} // namespace QML
