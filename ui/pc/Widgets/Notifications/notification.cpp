/*
 * Builds the notice from a close button, an icon and a text, and turns mouse presses into closing.
 * Timeout and deletion come from Base, whose closeEvent also emits closed() on either way out.
 */
#include "Widgets/Notifications/notification.h"

#include "zu/core/logging/logging.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace Widgets {
namespace Notifications {

Notification::Notification(int timeoutMs)
    : Base(timeoutMs)
    , m_CloseButton(new QPushButton(this))
    , m_IconLabel(new QLabel(this))
    , m_TextLabel(new QLabel(this))
{
    m_CloseButton->setObjectName(QStringLiteral("notificationCloseButton"));
    m_TextLabel->setTextFormat(Qt::PlainText);

    auto* content = new QHBoxLayout;
    content->addWidget(m_IconLabel);
    content->addWidget(m_TextLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_CloseButton, 0, Qt::AlignRight);
    layout->addLayout(content);

    // The button handles its own presses, so this route closes without clicked().
    ZU_CONNECT(m_CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

void Notification::setType(int type)
{
    m_Type = type;
    m_IconLabel->setPixmap(QPixmap());
}

void Notification::setText(const QString& text)
{
    m_TextLabel->setText(text);
}

void Notification::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Emitted before close(), which starts the deletion Base asked for with WA_DeleteOnClose.
    emit clicked();
    close();
}

} // namespace Notifications
} // namespace Widgets
