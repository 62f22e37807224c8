#pragma once

#include <QWidget>

class QTimer;

namespace Widgets {
namespace Notifications {

// A frameless top-level popup that closes itself after its timeout and deletes itself when closed.
// The countdown stops while the mouse is over the popup and starts again in full when it leaves.
// It shows without taking the keyboard from the window the user types in.
class Base : public QWidget
{
    Q_OBJECT
public:
    explicit Base(int timeoutMs);

    // Re-applies the popup's texts; called on a language change.
    virtual void retranslateUi();

signals:
    void closed(Widgets::Notifications::Base* notification);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const int m_Timeout;
    QTimer* m_AutoCloseTimer;
};

} // namespace Notifications
} // namespace Widgets
