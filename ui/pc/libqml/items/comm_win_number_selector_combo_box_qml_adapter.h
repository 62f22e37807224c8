#pragma once

#include "libqml/items/combo_box_qml_adapter.h"

namespace QML {

// The communications window's number choice, styled by the theme ("qml/comm_win_number_combo/css").
// Its drop-down list is a plain list view, so that the style sheet reaches its rows.
class QCommWinNumberSelectorComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QCommWinNumberSelectorComboBoxQmlAdapter(QQuickItem* parent = nullptr);
    ~QCommWinNumberSelectorComboBoxQmlAdapter() override;

public slots:
    void loadCss() override;

private:
    void renewListView();
};

} // namespace QML
