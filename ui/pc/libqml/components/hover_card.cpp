/*
 * Owns one hover card and reuses it for whatever the cursor is over. show() accepts a contact or a
 * timeline entry, fills the card, then sizes and places it by the cursor; hide() takes it away
 * early.
 */
#include "libqml/components/hover_card.h"

#include "libqml/components/contact_mouse_over.h"
#include "vorn/models/timeline_entry.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace QML {

HoverCard::HoverCard(Providers::Factory* factory, QObject* parent)
    : QObject(parent)
    , m_Card(new ContactMouseOver(factory))
{
    m_Card->activate();
}

HoverCard::~HoverCard()
{
    delete m_Card;
}

ContactMouseOver* HoverCard::card() const
{
    return m_Card;
}

void HoverCard::show(const QVariant& contact)
{
    if (!m_Card)
        return;
    QObject* object = contact.value<QObject*>();
    if (!object)
        return;
    auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(object);
    // For a plain contact the entry is null, which clears the one shown before.
    m_Card->setTimelineEntry(entry);
    m_Card->setContact(entry ? static_cast<QObject*>(entry->getContact()) : object);
    m_Card->setExtended(QApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    // Without a screen under the cursor, a 1920 by 1080 area at the origin stands in.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1920, 1080));
    // Resized first, because placement() works from the card's current size.
    m_Card->resize(m_Card->sizeHint());
    m_Card->move(ContactMouseOver::placement(cursor, area, m_Card->size()));
    m_Card->show();
}

void HoverCard::hide()
{
    if (m_Card)
        m_Card->hide();
}

} // namespace QML
