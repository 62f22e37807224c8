#pragma once

#include "libqml/utils/style_key_chord.h"

#include <QPointer>
#include <QQuickWidget>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class QQmlComponent;
class QQmlContext;
class QTimer;

namespace QML {

class QmlHelper;
class Style;

// Hosts one QML scene on the engine all views share. The scene is created in the view's own child
// context, which holds "rootView", "qmlHelper" and "zarnStyle"; a window adds "rootWindow", and
// subclasses add theirs on viewContext() before loading. Also the base of the frameless popups.
class View : public QQuickWidget
{
    Q_OBJECT
    Q_PROPERTY(bool idle READ idle NOTIFY idleChanged)
    Q_PROPERTY(int idleTimeout READ idleTimeout WRITE setIdleTimeout)
    Q_PROPERTY(int windowPosX READ windowPosX WRITE setWindowPosX NOTIFY windowPosXChanged)
    Q_PROPERTY(int windowPosY READ windowPosY WRITE setWindowPosY NOTIFY windowPosYChanged)
    Q_PROPERTY(bool idleOnMove READ idleOnMove NOTIFY idleOnMoveChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)
    Q_PROPERTY(QSize preferredMinSize READ preferredMinSize WRITE setPreferredMinSize NOTIFY preferredMinSizeChanged)
    Q_PROPERTY(QSize preferredMaxSize READ preferredMaxSize WRITE setPreferredMaxSize NOTIFY preferredMaxSizeChanged)

public:
    static constexpr int DefaultIdleTimeout = 5000;
    static constexpr int IdleOnMoveInterval = 700;

    // How a popup view shows itself; combine as needed.
    enum PopupFlag {
        Frameless = 0x1,
        Transparent = 0x2,
        StayOnTop = 0x4,
        ToolTip = 0x8, // a tool-tip window rather than a plain one
    };
    Q_DECLARE_FLAGS(PopupFlags, PopupFlag)

    explicit View(QWidget* parent = nullptr);
    ~View() override;

    // The context the scene is created in; its parent is the shared engine's root context.
    QQmlContext* viewContext() const { return m_Context; }

    // Creates the scene of url in viewContext() and shows it. False when the scene has errors
    // (then listed by errors()) or its root is not an item; a scene shown before stays on screen.
    bool loadSource(const QUrl& url);
    // For a scene the window may never show: loadSource(url) runs when the view first shows, or
    // sooner at ensureLoaded().
    void loadSourceWhenShown(const QUrl& url);
    // Loads a scene loadSourceWhenShown() put off; true when the view has a scene.
    bool ensureLoaded();

    // Turns the view into a top-level popup window.
    void setPopupFlags(PopupFlags flags);

    // Runs action once, queued after the scene's next frame is drawn, or after latestMs when no frame
    // comes sooner (a view that stays hidden); never once context has gone. For work that the first
    // frame does not need.
    void afterNextFrame(QObject* context, std::function<void()> action, int latestMs);

    bool idle() const { return m_Idle; }
    int idleTimeout() const { return m_IdleTimeout; }
    void setIdleTimeout(int idleTimeout);
    bool idleOnMove() const { return m_IdleOnMove; }
    int windowPosX() const { return m_WindowPosX; }
    void setWindowPosX(int windowPosX);
    int windowPosY() const { return m_WindowPosY; }
    void setWindowPosY(int windowPosY);
    QString languageChangeProperty() const { return QString(); }
    QSize preferredMinSize() const { return m_PreferredMinSize; }
    void setPreferredMinSize(const QSize& size);
    QSize preferredMaxSize() const { return m_PreferredMaxSize; }
    void setPreferredMaxSize(const QSize& size);

    QTimer* idleTimer() const { return m_IdleTimer; }
    QTimer* idleOnMoveTimer() const { return m_IdleOnMoveTimer; }

    // Width of text drawn in font.
    static int textWidth(const QString& text, const QFont& font);

public slots:
    void timeout();
    void idleOnMoveTimeout();
    int calcTextWidth(const QString& text, const QFont& font);
    void setAlwaysOnTop(bool onTop = true);

signals:
    void idleChanged();
    void windowPosXChanged();
    void windowPosYChanged();
    void idleOnMoveChanged();
    void visibleChanged();
    void languageChanged();
    void preferredMinSizeChanged();
    void preferredMaxSizeChanged();
    void keyEscapePressed();
    // Ctrl+Shift with C and S held together; opens the style editor.
    void styleKeyChordPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setIdle(bool idle);
    void setIdleOnMove(bool idleOnMove);
    void userActivity();

    QmlHelper* m_QmlHelper;
    Style* m_Style;
    QQmlContext* m_Context;
    QPointer<QQmlComponent> m_Component;
    QUrl m_SourceWhenShown;
    QTimer* m_IdleTimer;
    QTimer* m_IdleOnMoveTimer;
    bool m_Idle = false;
    bool m_IdleOnMove = false;
    int m_IdleTimeout = 0;
    int m_WindowPosX = 0;
    int m_WindowPosY = 0;
    StyleKeyChord m_StyleKeyChord;
    QSize m_PreferredMinSize = QSize(-1, -1);
    QSize m_PreferredMaxSize = QSize(-1, -1);
};

} // namespace QML

Q_DECLARE_OPERATORS_FOR_FLAGS(QML::View::PopupFlags)
