#pragma once

#include "Widgets/Notifications/base.h"

class QLabel;
class QPushButton;

namespace Widgets {
namespace Notifications {

// A plain text notice with a close button; a click anywhere else on it closes it as well, telling
// clicked() first.
class Notification : public Base
{
    Q_OBJECT
public:
    explicit Notification(int timeoutMs);

    virtual void setType(int type);
    // The text is shown as plain text: notices may carry other people's names.
    virtual void setText(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPushButton* m_CloseButton;
    QLabel* m_IconLabel;
    QLabel* m_TextLabel;
    int m_Type = 0;
};

} // namespace Notifications
} // namespace Widgets
