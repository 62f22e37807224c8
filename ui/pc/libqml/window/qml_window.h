#pragma once

#include "Utils/windowing/help_interface.h"
#include "libqml/window/qml_view.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

class QMenu;
class QShortcut;
class QQuickItem;
class QScreen;

namespace QML {

// Base of every top-level QML window. Owns one View whose scene sees the window as "rootWindow".
// Deletes itself when closed; whoever opens it keeps it until then.
// A left press on the frame icon emits windowFrameIconClicked(); only Windows would also need its system
// menu suppressed natively; that native part is left out here. Window managers on Linux keep the frame
// icon's clicks to themselves, so where the frame-icon menu is enabled F10 and the scene's menu button
// emit it too, and the menu opens at the button (or the scene's top-left corner for F10).
class Window : public Utils::HelpInterface
{
    Q_OBJECT
    Q_PROPERTY(bool resizable READ resizable WRITE setResizable NOTIFY resizableChanged)
    Q_PROPERTY(bool isFullscreen READ isFullScreen NOTIFY isFullscreenChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio WRITE setAspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(bool wantsFullscreen READ wantsFullscreen WRITE setWantsFullscreen NOTIFY wantsFullscreenChanged)
    Q_PROPERTY(QML::View* view READ view CONSTANT)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)
    Q_PROPERTY(QPoint mousePos READ mousePos)
    Q_PROPERTY(bool frameIconMenuEnabled READ frameIconMenuEnabled NOTIFY frameIconMenuEnabledChanged)

public:
    // Width and height of the frame's top-left corner that counts as its icon.
    static constexpr int FrameIconAreaWidth = 50;
    static constexpr int FrameIconAreaHeight = 30;

    explicit Window(bool alwaysOnTop = false, QWidget* parent = nullptr);
    ~Window() override;

public slots:
    // show(), showNormal() when minimised, raise(), activateWindow().
    virtual void showAndActivate();

public:
    // A close is refused while this is false.
    virtual bool canClose();
    virtual QSize minimumWindowSize() const;
    virtual QSize maximumWindowSize() const;

    bool resizable() const { return m_Resizable; }
    void setResizable(bool resizable);
    double aspectRatio() const { return m_AspectRatio.toDouble(); }
    void setAspectRatio(double aspectRatio);
    bool wantsFullscreen() const { return m_WantsFullscreen; }
    void setWantsFullscreen(bool wantsFullscreen);
    View* view() const { return m_View.data(); }
    QString languageChangeProperty() const { return QString(); }
    QPoint mousePos() const;
    bool frameIconMenuEnabled() const { return m_FrameIconMenuEnabled; }

    Q_INVOKABLE QSize boundSizeToLimit(const QSize& original, const QSize& limit) const;
    Q_INVOKABLE QString elideToFitWithOtherText(const QString& textToElide, const QFont& font, int elideMode,
        const QString& otherText, const QFont& otherFont, int totalWidth) const;

public slots:
    void setMinMaxSizes(bool forceComponentMinMaxSize = false);
    int calcTextWidth(const QString& text, const QFont& font);
    // Pops the menu up at the cursor (below the row when a list's menu keys asked for it, MenuKeys) and
    // takes it: it is deleted once hidden, and closed with the window should the window go first.
    void openMenu(QMenu* menu);
    // The same at a point of the screen, for a menu the keyboard asked for.
    void openMenuAt(QMenu* menu, const QPoint& globalPos);
    bool event(QEvent* event) override;
    void setAlwaysOnTop(bool onTop = true);
    void moveBy(int dx, int dy);
    void setItemCursor(QQuickItem* object, int shape);
    // The scene's menu button was clicked; scenePos is where the menu opens, in scene coordinates.
    void requestFrameMenu(const QPointF& scenePos);

signals:
    void resizableChanged();
    void isFullscreenChanged();
    void aspectRatioChanged();
    void wantsFullscreenChanged();
    void sizeChanged();
    void positionChanged();
    void windowStateChanged();
    void languageChanged();
    void windowFrameIconClicked();
    void frameIconMenuEnabledChanged();

protected:
    bool loadQML(const QString& url);
    void setTitle(const QString& title);
    void setFrameIconMenuEnabled(bool enabled);

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool cursorInFrameIconArea(const QPoint& globalPos) const;
    void watchScreen(QScreen* screen);
    void onFrameMenuKey();
    // Emits windowFrameIconClicked() with openMenu() placing its menu at globalPos.
    void emitFrameIconClicked(const QPoint& globalPos);

    QPointer<View> m_View;
    // Menus popped up by openMenu(); a hidden one reads as null soon after.
    QList<QPointer<QMenu>> m_OpenMenus;
    bool m_Resizable = true;
    QVariant m_AspectRatio;
    bool m_WantsFullscreen = false;
    bool m_FrameIconMenuEnabled = false;
    QShortcut* m_FrameMenuShortcut = nullptr;
    // Where the next menu opens instead of the cursor, while a frame-icon request runs.
    std::optional<QPoint> m_MenuAnchor;
};

} // namespace QML
