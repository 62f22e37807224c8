#pragma once

#include "libqml/items/widget_item.h"
#include "vorn/settings/settings_catalogue.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace QML {

class ComboBox;

// The QML combo box: a ComboBox widget shown in place of the item (see WidgetItem). Registered as
// "ComboBox"; its subclasses preset the combo's object name and add a theme style sheet.
//
// The item's own focus stands for the combo's keyboard focus: writing true focuses the combo, the
// combo taking or losing the focus sets it, and QML moving the focus to another item hands the
// keyboard back to the scene.
class QComboBoxQmlAdapter : public WidgetItem
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int activatedIdx READ activatedIdx NOTIFY activatedIdxChanged)
    Q_PROPERTY(int currentIdx READ currentIdx WRITE setCurrentIdx NOTIFY currentIdxChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedTextChanged)

public:
    // Not editable, no object name, no style sheet of its own.
    explicit QComboBoxQmlAdapter(QQuickItem* parent = nullptr);
    ~QComboBoxQmlAdapter() override;

    ComboBox* combo() const { return m_Combo; }
    // The base style text of the theme, placeholders filled.
    QString css() const { return m_Css; }

    QString text() const;
    void setText(const QString& text);
    int activatedIdx() const;
    int currentIdx() const;
    void setCurrentIdx(int idx);
    bool editable() const;
    void setEditable(bool editable);
    QString selectedText() const;

    // The first item whose text equals text, ignoring case; -1 when none does.
    Q_INVOKABLE int findText(const QString& text) const;
    Q_INVOKABLE int getCount() const;
    Q_INVOKABLE QString getItemText(int idx) const;
    // Replaces the items and keeps the edit text.
    Q_INVOKABLE void setItems(const QStringList& items);
    // Shows the model's rows; the model stays the caller's.
    Q_INVOKABLE void setModel(QAbstractItemModel* model);
    Q_INVOKABLE void setMaximumWidth(int width);
    // Edit commands of the line edit; nothing when the combo is not editable.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE int getSelectedIndex() const;
    Q_INVOKABLE void setSelectedColor(const QColor& color);
    Q_INVOKABLE void insertSeparator(int idx);

public slots:
    void onEditTextChanged(const QString& s);
    void onFocusIn();
    void onFocusOut();
    // Re-reads the theme's style; runs again on every palette or font change.
    virtual void loadCss();

signals:
    void textChanged(const QString& text);
    void activatedIdxChanged(int idx);
    void currentIdxChanged(int idx);
    void selectedTextChanged();
    // Tab and Shift+Tab in the combo, for a scene that routes them itself; without a handler they
    // move on through the scene's Tab order.
    void keyTab();
    void keyBacktab();

protected:
    // For the themed variants: editable, fixed size, the combo's object name and the theme key of
    // the style text that follows the base text (a catalogue entry, which outlives every combo).
    QComboBoxQmlAdapter(QQuickItem* parent, const QString& comboName, const Vorn::TextSetting& styleKey);

private:
    void construct(bool editable);
    void connectLineEdit();
    void onItemFocusChanged(bool focus);
    void onComboTab(bool forward);
    bool comboHasKeyboard() const;
    bool hasOwnModel() const;

    ComboBox* m_Combo;
    const Vorn::TextSetting* m_StyleKey = nullptr;
    QString m_Css;
};

} // namespace QML
