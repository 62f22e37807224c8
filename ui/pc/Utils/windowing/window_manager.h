#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

namespace Utils {

// The registry of the program's widget windows (closed on sign-out and exit, deleted when the
// session ends) and the placement rules every window uses.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    WindowManager();
    ~WindowManager() override;

    // Top-level windows only; a child widget is ignored.
    void registerWindow(QWidget* window);

    // Available geometry of the screen showing the main window, else of the primary screen.
    static QRect availableGeometry(int* screenNumber = nullptr);
    static void centerWindow(QWidget* window);
    static void positionCascadingWindow(QWidget* window);
    static void restoreGeometry(QWidget* window, const QRect& stored);
    // Moves a shown window back inside its screen when it would not fit with the given client size.
    static void keepWindowOnScreen(QWidget* window, int width, int height);
    static void activateWindow(QWidget* widget);
    static void forceRaiseAllWindowsInFront(QWidget* window);

    // The application's main window (the one top-level widget of its class), null when there is none.
    static QWidget* mainWindow();

    // The registry of the running application, null when there is none (tests without one). The
    // application sets it for its run, so that windows reach it without knowing the application.
    static WindowManager* instance();
    static void setInstance(WindowManager* registry);

    // Whether a new window starts on top of others: the application knows of windows pinned on top
    // and answers through the query; false without one.
    void setAlwaysOnTopQuery(std::function<bool()> query);
    bool isAlwaysOnTop() const;

signals:
    void closeWindows();
    void deleteWindows();

public slots:
    void cbSessionClosed();
    void cbSigningOut();

private:
    std::function<bool()> m_AlwaysOnTopQuery;
};

// Positions of the other top-level windows of the same class as window on a screen; margins
// receives their frame size minus client size when a component of it is below 1.
QList<QPoint> windowPositions(QWidget* window, int screen, QSize* margins);

} // namespace Utils
