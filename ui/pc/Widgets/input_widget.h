#pragma once

#include "libqml/window/qml_window.h"

#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace Widgets {

// Asks for one line of text in a small window with OK and Cancel. A QML window by family, but its
// content is a widget form, so its view stays hidden. OK (or Enter) emits the trimmed text and
// closes; a blank text, or accept switched off, is never accepted. Deletes itself when closed.
class InputWidget : public QML::Window
{
    Q_OBJECT
public:
    InputWidget(const QString& text, bool alwaysOnTop, QWidget* parent = nullptr);
    ~InputWidget() override;

    QString helpContext() const override;

    // Off forbids accepting whatever is typed (e.g. while offline).
    void setAcceptEnabled(bool enabled);
    bool acceptEnabled() const { return m_AcceptEnabled; }
    void setMaxLength(int length);
    void setLabelText(const QString& text);

    QLineEdit* nameEdit() const { return m_NameEdit; }
    QLabel* nameLabel() const { return m_NameLabel; }
    QDialogButtonBox* buttonBox() const { return m_ButtonBox; }

signals:
    void accepted(const QString& text);

public slots:
    void textEdited(const QString& text);
    void accepted();

private:
    void buildForm();
    void updateOkButton(const QString& text);

    bool m_AcceptEnabled = true;
    QLabel* m_NameLabel = nullptr;
    QLineEdit* m_NameEdit = nullptr;
    QDialogButtonBox* m_ButtonBox = nullptr;
};

} // namespace Widgets
