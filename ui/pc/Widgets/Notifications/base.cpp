#include "Widgets/Notifications/base.h"

#include "zu/core/logging/logging.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

namespace Widgets {
namespace Notifications {

Base::Base(int timeoutMs)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_Timeout(timeoutMs)
    , m_AutoCloseTimer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // A popup comes by itself: the keys stay in the window the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_AutoCloseTimer->setSingleShot(true);
    ZU_CONNECT(m_AutoCloseTimer, &QTimer::timeout, this, &QWidget::close);
    m_AutoCloseTimer->start(m_Timeout);
}

void Base::retranslateUi() { }

void Base::enterEvent(QEvent* event)
{
    m_AutoCloseTimer->stop();
    QWidget::enterEvent(event);
}

void Base::leaveEvent(QEvent* event)
{
    // The user may just have started reading: give the whole time again, not what was left.
    m_AutoCloseTimer->start(m_Timeout);
    QWidget::leaveEvent(event);
}

void Base::paintEvent(QPaintEvent*)
{
    // Lets the theme's style sheet draw the background of this plain QWidget subclass.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Base::closeEvent(QCloseEvent* event)
{
    emit closed(this);
    event->accept();
}

void Base::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

} // namespace Notifications
} // namespace Widgets
