#pragma once

#include <QComboBox>

namespace QML {

// The combo box a QML combo item shows. Tab and Backtab are reported instead of moving the focus,
// since the QML moves it itself; there is no context menu.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);
    ~ComboBox() override;

    // setEditable() that also keeps a new line edit free of its context menu.
    void makeEditable(bool editable);

signals:
    void focusIn();
    void focusOut();
    void keyTab();
    void keyBacktab();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace QML
