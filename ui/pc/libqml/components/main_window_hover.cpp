/*
 * Fills, sizes and places a single reused hover card for whichever list item the cursor is over.
 * createHoverCard() has to run first, since showing and hiding do nothing while the card is null.
 */
#include "libqml/components/main_window.h"

#include "libqml/components/contact_mouse_over.h"
#include "vorn/models/timeline_entry.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

// The hover card: one top-level view the lists show beside the cursor.

namespace QML {

void MainWindow::createHoverCard()
{
    m_HoverCard = new ContactMouseOver(m_Factory);
    m_HoverCard->activate();
}

ContactMouseOver* MainWindow::hoverCard() const
{
    return m_HoverCard;
}

void MainWindow::showContactMouseOver(const QVariant& contact)
{
    // An inactive window shows no card.
    if (!m_HoverCard || !isActiveWindow())
        return;
    QObject* object = contact.value<QObject*>();
    if (!object)
        return;
    auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(object);
    // For a plain contact the entry is null, which replaces the one from the previous hover.
    m_HoverCard->setTimelineEntry(entry);
    m_HoverCard->setContact(entry ? static_cast<QObject*>(entry->getContact()) : object);
    m_HoverCard->setExtended(QApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1920, 1080));
    // The card is resized after its content is set and before it is moved, because placement()
    // works from its final size.
    m_HoverCard->resize(m_HoverCard->sizeHint());
    m_HoverCard->move(ContactMouseOver::placement(cursor, area, m_HoverCard->size()));
    m_HoverCard->show();
}

void MainWindow::hideContactMouseOver()
{
    if (m_HoverCard)
        m_HoverCard->hide();
}

} // namespace QML
