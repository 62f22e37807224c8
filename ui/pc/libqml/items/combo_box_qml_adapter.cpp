#include "libqml/items/combo_box_qml_adapter.h"

#include "libqml/items/combo_box.h"
#include "libqml/utils/style.h"
#include "zu/core/logging/logging.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QQuickWidget>
#include <QStandardItemModel>

namespace QML {

namespace {

// A style text of the theme with the palette's placeholders filled in.
QString themeCss(const Vorn::TextSetting& key)
{
    QString css = Vorn::readSetting(key);
    if (const Style* style = Style::instance())
        style->replaceCssWithStyle(css);
    return css;
}

} // namespace

QComboBoxQmlAdapter::QComboBoxQmlAdapter(QQuickItem* parent)
    : WidgetItem(parent)
    , m_Combo(new ComboBox)
{
    construct(false);
}

QComboBoxQmlAdapter::QComboBoxQmlAdapter(
    QQuickItem* parent, const QString& comboName, const Vorn::TextSetting& styleKey)
    : WidgetItem(parent)
    , m_Combo(new ComboBox)
    , m_StyleKey(&styleKey)
{
    m_Combo->setObjectName(comboName);
    construct(true);
    m_Combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only this class's part can run now; a subclass adds its own in its constructor.
    QComboBoxQmlAdapter::loadCss();
}

QComboBoxQmlAdapter::~QComboBoxQmlAdapter()
{
    // The bases still move the focus after this part is gone: the item's focus passes on and
    // the hidden combo loses it, and neither may reach the handlers here.
    disconnect(this, &QQuickItem::focusChanged, this, nullptr);
    disconnect(this, &QQuickItem::activeFocusChanged, this, nullptr);
    disconnect(m_Combo, nullptr, this, nullptr);
    if (QLineEdit* edit = m_Combo->lineEdit())
        disconnect(edit, nullptr, this, nullptr);
}

void QComboBoxQmlAdapter::construct(bool editable)
{
    m_Combo->makeEditable(editable);
    ZU_CONNECT(m_Combo, &ComboBox::focusIn, this, &QComboBoxQmlAdapter::onFocusIn);
    ZU_CONNECT(m_Combo, &ComboBox::focusOut, this, &QComboBoxQmlAdapter::onFocusOut);
    ZU_CONNECT(m_Combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int idx) {
        emit textChanged(m_Combo->itemText(idx));
        emit currentIdxChanged(idx);
    });
    ZU_CONNECT(m_Combo, QOverload<int>::of(&QComboBox::activated), this, &QComboBoxQmlAdapter::activatedIdxChanged);
    ZU_CONNECT(m_Combo, &QComboBox::editTextChanged, this, &QComboBoxQmlAdapter::onEditTextChanged);
    ZU_CONNECT(m_Combo, &ComboBox::keyTab, this, [this] { onComboTab(true); });
    ZU_CONNECT(m_Combo, &ComboBox::keyBacktab, this, [this] { onComboTab(false); });
    connectLineEdit();
    ZU_CONNECT(this, &QQuickItem::focusChanged, this, &QComboBoxQmlAdapter::onItemFocusChanged);
    // Focus given before the scene was shown arrives as active focus once the view has the keyboard.
    ZU_CONNECT(this, &QQuickItem::activeFocusChanged, this, [this](bool active) {
        if (active)
            onItemFocusChanged(true);
    });

    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
    setWidget(m_Combo);

    if (Style* style = Style::instance()) {
        ZU_CONNECT(style, &Style::colorsChanged, this, &QComboBoxQmlAdapter::loadCss);
        ZU_CONNECT(style, &Style::fontFamilyChanged, this, &QComboBoxQmlAdapter::loadCss);
    }
}

void QComboBoxQmlAdapter::connectLineEdit()
{
    if (QLineEdit* edit = m_Combo->lineEdit())
        ZU_CONNECT(edit, &QLineEdit::selectionChanged, this, &QComboBoxQmlAdapter::selectedTextChanged);
}

QString QComboBoxQmlAdapter::text() const
{
    return m_Combo->currentText();
}

void QComboBoxQmlAdapter::setText(const QString& text)
{
    m_Combo->setEditText(text);
    emit textChanged(text);
}

int QComboBoxQmlAdapter::activatedIdx() const
{
    return m_Combo->currentIndex();
}

int QComboBoxQmlAdapter::currentIdx() const
{
    return m_Combo->currentIndex();
}

void QComboBoxQmlAdapter::setCurrentIdx(int idx)
{
    m_Combo->setCurrentIndex(idx);
}

bool QComboBoxQmlAdapter::editable() const
{
    return m_Combo->isEditable();
}

void QComboBoxQmlAdapter::setEditable(bool editable)
{
    if (editable == m_Combo->isEditable())
        return;
    m_Combo->makeEditable(editable);
    // A new line edit reports its selection like the first one.
    connectLineEdit();
}

QString QComboBoxQmlAdapter::selectedText() const
{
    const QLineEdit* edit = m_Combo->lineEdit();
    return edit ? edit->selectedText() : QString();
}

int QComboBoxQmlAdapter::findText(const QString& text) const
{
    return m_Combo->findText(text, Qt::MatchFixedString);
}

int QComboBoxQmlAdapter::getCount() const
{
    return m_Combo->count();
}

QString QComboBoxQmlAdapter::getItemText(int idx) const
{
    return m_Combo->itemText(idx);
}

bool QComboBoxQmlAdapter::hasOwnModel() const
{
    return m_Combo->model()->QObject::parent() == m_Combo;
}

void QComboBoxQmlAdapter::setItems(const QStringList& items)
{
    const QString text = m_Combo->currentText();
    // Clearing a model set through setModel would remove the rows of the caller's model.
    if (!hasOwnModel())
        m_Combo->setModel(new QStandardItemModel(0, 1, m_Combo));
    m_Combo->clear();
    m_Combo->addItems(items);
    m_Combo->setEditText(text);
}

void QComboBoxQmlAdapter::setModel(QAbstractItemModel* model)
{
    ZU_ASSERT_RETURN(model);
    if (hasOwnModel())
        m_Combo->clear();
    m_Combo->setModel(model);
}

void QComboBoxQmlAdapter::setMaximumWidth(int width)
{
    m_Combo->setMaximumWidth(width);
}

void QComboBoxQmlAdapter::copy()
{
    if (QLineEdit* edit = m_Combo->lineEdit())
        edit->copy();
}

void QComboBoxQmlAdapter::cut()
{
    if (QLineEdit* edit = m_Combo->lineEdit())
        edit->cut();
}

void QComboBoxQmlAdapter::paste()
{
    if (QLineEdit* edit = m_Combo->lineEdit())
        edit->paste();
}

void QComboBoxQmlAdapter::selectAll()
{
    if (QLineEdit* edit = m_Combo->lineEdit())
        edit->selectAll();
}

int QComboBoxQmlAdapter::getSelectedIndex() const
{
    return m_Combo->currentIndex();
}

void QComboBoxQmlAdapter::setSelectedColor(const QColor& color)
{
    QPalette palette = m_Combo->palette();
    palette.setBrush(QPalette::All, QPalette::Text, color);
    palette.setBrush(QPalette::All, QPalette::WindowText, color);
    m_Combo->setPalette(palette);
}

void QComboBoxQmlAdapter::insertSeparator(int idx)
{
    m_Combo->insertSeparator(idx);
}

void QComboBoxQmlAdapter::onEditTextChanged(const QString& s)
{
    emit textChanged(s);
}

void QComboBoxQmlAdapter::onFocusIn()
{
    forceActiveFocus(Qt::OtherFocusReason);
}

void QComboBoxQmlAdapter::onFocusOut()
{
    // The combo's own drop-down list takes the keyboard without the combo losing the focus.
    if (!comboHasKeyboard())
        setFocus(false);
}

void QComboBoxQmlAdapter::onItemFocusChanged(bool focus)
{
    if (focus) {
        if (!comboHasKeyboard())
            m_Combo->setFocus(Qt::OtherFocusReason);
    } else if (comboHasKeyboard() && view()) {
        // QML gave the focus to another item: the scene needs the keyboard back.
        view()->setFocus(Qt::OtherFocusReason);
    }
}

void QComboBoxQmlAdapter::onComboTab(bool forward)
{
    const QMetaMethod signal = forward ? QMetaMethod::fromSignal(&QComboBoxQmlAdapter::keyTab)
                                       : QMetaMethod::fromSignal(&QComboBoxQmlAdapter::keyBacktab);
    if (isSignalConnected(signal)) {
        if (forward)
            emit keyTab();
        else
            emit keyBacktab();
        return;
    }
    // No handler of the scene routes the key: it goes on from this item as from any other stop of
    // the scene, into the scene's next stop or, past its ends, the window's next scene.
    if (QQuickWidget* scene = view()) {
        QKeyEvent key(
            QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(scene, &key);
    }
}

bool QComboBoxQmlAdapter::comboHasKeyboard() const
{
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget == m_Combo)
            return true;
    }
    return false;
}

void QComboBoxQmlAdapter::loadCss()
{
    m_Css = themeCss(Vorn::SettingsCatalogue::ComboCss);
    // The plain combo keeps the application's look.
    if (!m_StyleKey)
        return;
    m_Combo->setStyleSheet(m_Css + themeCss(*m_StyleKey));
    updateImplicitSize();
}

} // namespace QML
