/*
 * Takes F6 and Escape out of the application's key events and turns them into moves of the
 * keyboard focus between the notices and the window it came from. The filter finds the notice that
 * holds the key's target, step picks the next one from the list m_Shown returns at that moment,
 * and giveKeys or giveBack activates a window. m_From keeps the window to return to from the first
 * step until the keys go back or the notice is destroyed.
 */
#include "notice_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QWidget>

NoticeKeys::NoticeKeys(ShownNotices shown, QObject* parent)
    : QObject(parent)
    , m_Shown(std::move(shown))
{
}

NoticeKeys::~NoticeKeys()
{
    setWatching(false);
}

void NoticeKeys::setWatching(bool watching)
{
    // qApp is null once the application object is gone, as it may be when the destructor runs.
    if (watching == m_Watching || !qApp)
        return;
    m_Watching = watching;
    if (watching)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void NoticeKeys::noticeGone(const QObject* notice)
{
    if (!notice || notice != m_NoticeObject)
        return;
    m_NoticeObject = nullptr;
    // Answered into a window of its own, say: that window keeps the keys.
    QWidget* active = QApplication::activeWindow();
    if (!active || active == notice)
        giveBack();
    m_From = nullptr;
}

bool NoticeKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets only: a scene's key events pass through its window too.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget* notice = noticeOf(watched);
    if (key->key() == Key)
        return step(notice);
    if (key->key() == Qt::Key_Escape && notice) {
        giveBack();
        return true;
    }
    return false;
}

QWidget* NoticeKeys::noticeOf(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    return m_Shown().contains(window) ? window : nullptr;
}

bool NoticeKeys::step(QWidget* from)
{
    const QList<QWidget*> shown = m_Shown();
    if (!from) {
        if (shown.isEmpty())
            return false;
        // Saved only on entry from an ordinary window, so steps from notice to notice keep the
        // first one.
        m_From = QApplication::activeWindow();
        giveKeys(shown.first());
        return true;
    }
    // With three notices, index 1 leads to 2, while index 2 leads to 3, the size, so the keys go
    // back. A window not in the list gives -1 + 1 = 0 and goes back too.
    const int next = shown.indexOf(from) + 1;
    if (next > 0 && next < shown.size())
        giveKeys(shown.at(next));
    else
        giveBack();
    return true;
}

void NoticeKeys::giveKeys(QWidget* notice)
{
    m_Notice = notice;
    m_NoticeObject = notice;
    notice->raise();
    notice->activateWindow();
    notice->setFocus(Qt::TabFocusReason);
    // The notice's first control, as Tab would reach it.
    if (auto* scene = qobject_cast<QQuickWidget*>(notice)) {
        QQuickItem* root = scene->rootObject();
        QQuickItem* first = root ? root->nextItemInFocusChain(true) : nullptr;
        if (first && first != root)
            first->forceActiveFocus(Qt::TabFocusReason);
    } else {
        QWidget* first = notice->nextInFocusChain();
        if (first && notice->isAncestorOf(first))
            first->setFocus(Qt::TabFocusReason);
    }
}

void NoticeKeys::giveBack()
{
    // Copied out first, since the fields are cleared before the window is activated.
    const QPointer<QWidget> from = m_From;
    m_Notice = nullptr;
    m_NoticeObject = nullptr;
    m_From = nullptr;
    if (from && from->isVisible())
        from->activateWindow();
}
