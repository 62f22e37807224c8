#include "window.h"

#include "Utils/windowing/window_manager.h"
#include "os/window_activation.h"
#include "vorn/settings/settings_catalogue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QShortcut>
#include <QTimerEvent>

namespace Widgets {

namespace {

const char* const StatusLabelName = "mainWindowStatusLabel";

void setFlag(QWidget* widget, Qt::WindowFlags flags, bool on)
{
    const Qt::WindowFlags wanted = on ? widget->windowFlags() | flags : widget->windowFlags() & ~flags;
    if (wanted == widget->windowFlags())
        return;
    // New flags hide a shown window; it stays where it was.
    const bool wasVisible = widget->isVisible();
    widget->setWindowFlags(wanted);
    if (wasVisible)
        widget->show();
}

} // namespace

Window::Window(QWidget* parent, bool alwaysOnTop, bool registerWithWindowManager)
    : Utils::HelpInterface(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);

    if (!alwaysOnTop)
        alwaysOnTop = Vorn::readSetting(Vorn::SettingsCatalogue::AlwaysOnTop);
    // A communications window pinned on top pins new windows too; the registry asks the application.
    Utils::WindowManager* registry = Utils::WindowManager::instance();
    if (!alwaysOnTop)
        alwaysOnTop = registry && registry->isAlwaysOnTop();
    if (alwaysOnTop)
        setStaysOnTop(true);

    setWindowIcon(QApplication::windowIcon());

    if (registerWithWindowManager && registry)
        registry->registerWindow(this);

    setWindowTitle(tr("Give Me a Name"));
    setMaximumSize(Utils::WindowManager::availableGeometry().size());

    m_StatusLabel = new QLabel(this);
    m_StatusLabel->setObjectName(StatusLabelName);
    // The colour needs rich text; the message itself is escaped in setStatus.
    m_StatusLabel->setTextFormat(Qt::RichText);

    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    closeShortcut->setContext(Qt::WindowShortcut);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    Utils::WindowManager::centerWindow(this);
}

Window::~Window() = default;

bool Window::canClose()
{
    return true;
}

void Window::setTitle(const QString& title)
{
    setWindowTitle(title);
    setWindowIconText(title);
}

void Window::setStaysOnTop(bool on)
{
    Os::WindowActivation::setStayOnTop(this, on);
}

void Window::resizeUpdate()
{
    m_StatusLabel->resize(width() - 5, m_StatusLabel->sizeHint().height());
    m_StatusLabel->move(0, height() - m_StatusLabel->height() - m_StatusBottomMargin);
}

void Window::showAndActivate()
{
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void Window::setCanMinimize(bool b)
{
    setFlag(this, Qt::CustomizeWindowHint, true);
    setFlag(this, Qt::WindowMinimizeButtonHint, b);
    m_CanMinimize = b;
}

void Window::setCanMaximize(bool b)
{
    setFlag(this, Qt::CustomizeWindowHint, true);
    setFlag(this, Qt::WindowMaximizeButtonHint, b);
    m_CanMaximize = b;
}

void Window::setResizable(bool b)
{
    setFlag(this, Qt::MSWindowsFixedSizeDialogHint, !b);
    setFlag(this, Qt::CustomizeWindowHint, true);
    setCanMaximize(b);
    m_Resizable = b;
    // The hint above acts on Windows only; other window managers keep a window's size when its
    // limits are equal. A hidden window keeps its size free until it is shown, so that its
    // content can still lay it out.
    if (b)
        releaseSize();
    else if (isVisible())
        freezeSize();
    update();
}

void Window::setStatus(const QString& color, const QString& message, int timeout)
{
    // Status texts can carry other people's words (names, server messages): never markup.
    m_StatusLabel->setText(
        QStringLiteral("<font color=\"%1\">%2</font>").arg(color.toHtmlEscaped(), message.toHtmlEscaped()));
    stopStatusTimer();
    if (timeout < 1)
        m_LastingStatus = m_StatusLabel->text();
    else
        m_StatusTimerId = startTimer(timeout * 1000);
}

void Window::setStatus(const QString& color, const QString& message)
{
    setStatus(color, message, -1);
}

void Window::setHeaderIcon(const QString& path)
{
    if (path.isEmpty())
        return;
    m_LogoPath = path;
    m_LogoPixmap = QPixmap(path);
    if (m_LogoPixmap.isNull())
        return;
    if (!m_LogoLabel)
        m_LogoLabel = new QLabel(this);
    m_LogoLabel->setPixmap(m_LogoPixmap);
    m_LogoLabel->setEnabled(true);
    m_LogoLabel->setFocusPolicy(Qt::NoFocus);
    m_LogoLabel->resize(m_LogoPixmap.size());
    m_LogoLabel->move(
        Vorn::readSetting(Vorn::SettingsCatalogue::LogoX), Vorn::readSetting(Vorn::SettingsCatalogue::LogoY));
}

void Window::showHeaderIcon(bool b)
{
    if (m_LogoLabel) {
        m_LogoLabel->setEnabled(b);
        m_LogoLabel->setVisible(b);
    }
    update();
}

void Window::updateHeaderIcon()
{
    setHeaderIcon(m_LogoPath);
}

void Window::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_StatusTimerId) {
        m_StatusLabel->setText(m_LastingStatus);
        stopStatusTimer();
        return;
    }
    Utils::HelpInterface::timerEvent(event);
}

void Window::resizeEvent(QResizeEvent* event)
{
    // A layout that settles after the window shows may still raise its minimum; the window then
    // keeps the size it grew to.
    if (m_SizeFrozen && (minimumSize() != size() || maximumSize() != size()))
        setFixedSize(size());
    resizeUpdate();
    Utils::HelpInterface::resizeEvent(event);
}

void Window::closeEvent(QCloseEvent* event)
{
    if (canClose())
        event->accept();
    else
        event->ignore();
}

void Window::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        updateHeaderIcon();
        update();
    }
    Utils::HelpInterface::changeEvent(event);
}

void Window::showEvent(QShowEvent* event)
{
    if (!m_Resizable)
        freezeSize();
    Utils::HelpInterface::showEvent(event);
}

void Window::freezeSize()
{
    if (!m_SizeFrozen) {
        m_FreeMinimumSize = minimumSize();
        m_FreeMaximumSize = maximumSize();
        m_SizeFrozen = true;
    }
    setFixedSize(size());
}

void Window::releaseSize()
{
    if (!m_SizeFrozen)
        return;
    m_SizeFrozen = false;
    setMinimumSize(m_FreeMinimumSize);
    setMaximumSize(m_FreeMaximumSize);
}

void Window::stopStatusTimer()
{
    if (m_StatusTimerId != -1) {
        killTimer(m_StatusTimerId);
        m_StatusTimerId = -1;
    }
}

} // namespace Widgets
