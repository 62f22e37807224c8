/*
 * Shows a contact or a history entry in a popup whose content is a QML scene. activate() has to
 * run first, as it loads that scene; afterwards the setters store a value, signal the change to
 * the scene's bindings and, where the content may grow or shrink, fit the view to the root item.
 * Setting a contact also restarts the countdown that hides the card.
 */
#include "libqml/components/contact_mouse_over.h"

#include "Providers/factory.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/presence/presence_helper.h"
#include "zu/core/logging/logging.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTimer>

namespace QML {

namespace {

const char* const SceneUrl = "qrc:/windows/MainWindow/ContactMouseOver.qml";
constexpr int CursorGap = 5;

} // namespace

ContactMouseOver::ContactMouseOver(Providers::Factory* factory, QWidget* parent)
    : View(parent)
    , m_Factory(factory)
    , m_HideTimer(new QTimer(this))
{
    setPopupFlags(ToolTip | Frameless);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    m_HideTimer->setSingleShot(true);
    m_HideTimer->setInterval(HideInterval);
    connect(m_HideTimer, &QTimer::timeout, this, &QWidget::hide);
}

ContactMouseOver::~ContactMouseOver() = default;

bool ContactMouseOver::activate()
{
    if (!m_Factory) {
        ZU_LOG_ERROR << "m_Factory failed. Returning from failed assertion with return value";
        return false;
    }
    // The helpers go into the context before loadSource(), so that the scene's bindings find them
    // when first evaluated.
    viewContext()->setContextProperty(
        QStringLiteral("presenceHelper"), static_cast<QObject*>(m_Factory->presenceHelper()));
    viewContext()->setContextProperty(QStringLiteral("profilePictureHelper"), m_Factory->profilePictureHelper());
    loadSource(QUrl(QString::fromLatin1(SceneUrl)));
    hide();
    return true;
}

void ContactMouseOver::setContact(QObject* contact)
{
    if (contact != m_Contact) {
        m_Contact = contact;
        emit contactChanged();
        adjustSize();
    }
    m_HideTimer->start();
}

void ContactMouseOver::setTimelineEntry(QObject* entry)
{
    if (entry == m_TimelineEntry)
        return;
    m_TimelineEntry = entry;
    emit timelineEntryChanged();
    adjustSize();
}

void ContactMouseOver::setExtended(bool extended)
{
    if (extended == m_Extended)
        return;
    m_Extended = extended;
    emit extendedChanged();
    adjustSize();
}

void ContactMouseOver::setAffiliation(int affiliation)
{
    if (affiliation == m_Affiliation)
        return;
    m_Affiliation = affiliation;
    emit affiliationChanged();
}

void ContactMouseOver::adjustSize()
{
    // The scene's bindings have settled by now; the view follows its root's size.
    if (QQuickItem* root = rootObject())
        resize(int(root->width()), int(root->height()));
}

// Edges are tested relative to the screen, but only an offset is added to the cursor, so the
// result stays in global coordinates. On a 1920 by 1080 screen at the origin, a 300 by 200 card
// for a cursor at (1800, 1000) gets dx -305 (2105 exceeds 1920) and dy -200 (1200 exceeds 1080),
// landing at (1495, 800).
QPoint ContactMouseOver::placement(const QPoint& cursor, const QRect& screen, const QSize& card)
{
    QPoint p = cursor;
    if (p.x() > screen.left())
        p.rx() -= screen.left();
    if (p.y() > screen.top())
        p.ry() -= screen.top();
    int dx = CursorGap;
    int base = 0;
    if (p.x() + card.width() + CursorGap > screen.width()) {
        dx = -(card.width() + CursorGap);
        // Neither side has room, so the card is pinned 5 pixels from the left edge; base then
        // keeps it 5 pixels above or below the cursor, which it may now lie across. Cursor x 200,
        // card width 300 and screen width 400 give dx -195.
        if (p.x() + dx < CursorGap) {
            base = CursorGap;
            dx = CursorGap - p.x();
        }
    }
    const int dy = p.y() + card.height() + base > screen.height() ? -(card.height() + base) : base;
    return cursor + QPoint(dx, dy);
}

} // namespace QML
