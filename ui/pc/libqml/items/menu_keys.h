#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QtQml>

#include <optional>

class QQuickItem;
class QQuickWindow;

namespace QML {

// The context-menu keys of a list, one line in its scene: `K.MenuKeys.onRequested: ...` on the
// ListView. The Menu key or Shift+F10, while the list or one of its rows has the keys, emits
// requested() for the list's current row (none: the keys pass on), whose handler opens what a right
// click on that row opens. The menu then opens below the row instead of at the cursor (wherever a
// window opens it: `Window::openMenu` asks pendingAnchor()), with its first entry chosen, so that the
// arrows and Return work it; Escape closes it and the row keeps the keys.
class MenuKeys : public QObject
{
    Q_OBJECT

public:
    explicit MenuKeys(QObject* parent);
    ~MenuKeys() override;

    static MenuKeys* qmlAttachedProperties(QObject* object);
    // The Menu key alone, or Shift+F10.
    static bool isMenuKey(int key, Qt::KeyboardModifiers modifiers);
    // Where the menu a running request opens, in screen coordinates; none outside a request.
    static std::optional<QPoint> pendingAnchor();

signals:
    // The list's currentItem is the row whose menu is asked for.
    void requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when the list has no current row.
    bool request();
    bool hasRow() const;
    void watchWindow(QQuickWindow* window);

    QPointer<QQuickItem> m_List;
    // A window's shortcut check goes to the item with the keys alone, a row: the window's filter
    // claims the key for the list.
    QPointer<QQuickWindow> m_Window;
};

} // namespace QML

QML_DECLARE_TYPEINFO(QML::MenuKeys, QML_HAS_ATTACHED_PROPERTIES)
