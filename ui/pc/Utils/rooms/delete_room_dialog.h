#pragma once

#include "Widgets/window.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace Dialogs {

// Asks before a chat room is deleted. Either button stores whether to ask next time; Delete then
// closes and emits accepted(room).
class DeleteRoomDialog : public Widgets::Window
{
    Q_OBJECT
public:
    DeleteRoomDialog(const QString& roomJid, const QString& roomName, QWidget* parent);

    QLabel* questionLabel() const { return m_Label; }
    QCheckBox* alwaysAskCheckBox() const { return m_AlwaysAsk; }
    QPushButton* yesButton() const { return m_Yes; }
    QPushButton* noButton() const { return m_No; }

public slots:
    void checkAlwaysAskStatus();
    void accepted();

signals:
    void accepted(const QString& roomJid);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_RoomJid;
    QString m_RoomName;
    QLabel* m_Label;
    QCheckBox* m_AlwaysAsk;
    QPushButton* m_Yes;
    QPushButton* m_No;
};

} // namespace Dialogs
