#pragma once

#include "Utils/windowing/help_interface.h"

#include <QPixmap>

class QLabel;

namespace Widgets {

// Base of the widget dialogs: deletes itself when closed, stays on top when asked, registers
// with the window registry, and has a status line and an optional logo.
class Window : public Utils::HelpInterface
{
    Q_OBJECT
public:
    Window(QWidget* parent, bool alwaysOnTop, bool registerWithWindowManager);
    ~Window() override;

    // Whether a close request is accepted.
    virtual bool canClose();
    // Sets the window title and the window icon text.
    virtual void setTitle(const QString& title);

    // Sets or clears Qt::WindowStaysOnTopHint only.
    void setStaysOnTop(bool on);

    bool canMinimize() const { return m_CanMinimize; }
    bool canMaximize() const { return m_CanMaximize; }
    bool isResizable() const { return m_Resizable; }

public slots:
    void resizeUpdate();
    void showAndActivate();
    void setCanMinimize(bool b);
    void setCanMaximize(bool b);
    void setResizable(bool b);
    // Shows message (plain text, escaped) in color; timeout in seconds, below 1 means lasting.
    void setStatus(const QString& color, const QString& message, int timeout);
    void setStatus(const QString& color, const QString& message);
    void setHeaderIcon(const QString& path);
    void showHeaderIcon(bool b);
    void updateHeaderIcon();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void stopStatusTimer();
    void freezeSize();
    void releaseSize();

    QLabel* m_StatusLabel = nullptr;
    QString m_LastingStatus;
    int m_StatusTimerId = -1;
    int m_StatusBottomMargin = 10;
    bool m_CanMinimize = true;
    bool m_CanMaximize = true;
    bool m_Resizable = true;
    // The limits a frozen size replaced, restored when the window becomes resizable again.
    QSize m_FreeMinimumSize;
    QSize m_FreeMaximumSize;
    bool m_SizeFrozen = false;
    QLabel* m_LogoLabel = nullptr;
    QPixmap m_LogoPixmap;
    QString m_LogoPath;
};

} // namespace Widgets
