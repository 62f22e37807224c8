#pragma once

#include "Widgets/window.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace Dialogs {

// Asks before the busy-lamp window closes; Yes stores whether to ask again and emits accepted().
class TeamTelephonyCloseDialog : public Widgets::Window
{
    Q_OBJECT
public:
    TeamTelephonyCloseDialog(bool alwaysOnTop, QWidget* parent);

    QCheckBox* alwaysAskCheckBox() const { return m_AlwaysAsk; }
    QPushButton* yesButton() const { return m_Yes; }
    QPushButton* noButton() const { return m_No; }

public slots:
    void dialogAccepted();

signals:
    void accepted();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_Label;
    QCheckBox* m_AlwaysAsk;
    QPushButton* m_Yes;
    QPushButton* m_No;
};

} // namespace Dialogs
