#include "libqml/items/combo_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace QML {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

ComboBox::~ComboBox() = default;

void ComboBox::makeEditable(bool editable)
{
    setEditable(editable);
    // The line edit's menu would otherwise open on its own, past contextMenuEvent below.
    if (QLineEdit* edit = lineEdit())
        edit->setContextMenuPolicy(Qt::NoContextMenu);
}

bool ComboBox::event(QEvent* event)
{
    // Tab and Backtab are taken here, before QWidget::event moves the focus with them.
    if (event->type() == QEvent::KeyPress) {
        const QKeyEvent* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_Backtab
                || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
                emit keyBacktab();
                return true;
            }
            if (key->key() == Qt::Key_Tab) {
                emit keyTab();
                return true;
            }
        }
    }
    return QComboBox::event(event);
}

void ComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    emit focusIn();
}

void ComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    emit focusOut();
}

void ComboBox::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

} // namespace QML
