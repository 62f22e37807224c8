#include "libqml/components/communications/call_pane.h"

#include "Dialogs/file_dialog.h"
#include "libqml/components/call_debug_window.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/video_call.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryFile>

namespace QML {
namespace Communications {

namespace {

using Call = Vorn::MediaEngine::CallBasePtr;

// Where a window of that size opens at the cursor: to the left of or above it where it would
// leave the available area of the cursor's screen.
QPoint besideCursor(const QSize& size, int gap)
{
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
    QPoint position = cursor + QPoint(gap, 0);
    if (cursor.x() + size.width() + gap > available.width())
        position.setX(cursor.x() - size.width() - gap);
    if (cursor.y() + size.height() > available.height())
        position.setY(cursor.y() - size.height());
    return position;
}

} // namespace

CallPane::CallPane(const PaneContext& context, QObject* parent)
    : Pane(context, parent)
    , m_VideoWidget(new VideoCall(config(), context.window))
    , m_Dialpad(new CommunicationWindowDialpad(context.session, nullptr))
{
    m_VideoWidget->setObjectName(QStringLiteral("VideoCallWidget"));
    m_VideoWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_VideoWidget->hide();
    ZU_CONNECT(
        m_Dialpad.data(), &CommunicationWindowDialpad::dialpadVisibleChanged, this, &CallPane::dialpadVisibleChanged);
}

CallPane::~CallPane()
{
    // The dial pad is a window of its own, not a child.
    delete m_Dialpad.data();
}

CommunicationWindowDialpad* CallPane::dialpadWindow() const
{
    return m_Dialpad.data();
}

bool CallPane::showOwnVideo() const
{
    return m_VideoWidget->previewVisible();
}

void CallPane::setShowOwnVideo(bool show)
{
    m_VideoWidget->setPreviewVisible(show);
    emit showOwnVideoChanged();
    if (show)
        fitLocalVideo();
}

void CallPane::toggleShowOwnVideo()
{
    setShowOwnVideo(!showOwnVideo());
}

bool CallPane::audioEnabled() const
{
    return Vorn::Configuration::flag(config(), Vorn::Configuration::Id::AudioCalls);
}

void CallPane::fitLocalVideo()
{
    const Call* call = session() ? session()->getCall() : nullptr;
    if (!call || !call->isLocalVideoActive())
        return;
    int width = -1;
    int height = -1;
    if (call->getLocalVideoSize(width, height))
        m_VideoWidget->fitPreview(QSize(width, height));
}

void CallPane::loadDevicesForVideo()
{
    // The engine reads the machine's devices only for a call that uses the camera: the camera and
    // resolution the user chose then reach the call's camera. Audio calls leave the media stack
    // unread, as a machine without devices is normal for them.
    const Call* call = session() ? session()->getCall() : nullptr;
    Vorn::MediaEngine::CallControllerBase* engine = sessionManager() ? sessionManager()->getCallController() : nullptr;
    if (call && engine && call->hasVideo())
        engine->loadDevices();
}

void CallPane::onCallChanged()
{
    if (session() && !session()->getCall())
        setDialpadVisible(false);
}

void CallPane::onVideoStateChanged(Vorn::MediaEngine::CallBasePtr* call)
{
    loadDevicesForVideo();
    if (!call || call->getVideoState() != Call::Connected)
        return;
    // Watching a share leaves the own video out.
    const Vorn::Webcollab::WebcollabBase* share = session() ? session()->getWebCollab() : nullptr;
    if (share && share->getState() == Vorn::Webcollab::WebcollabBase::ViewingShare)
        setShowOwnVideo(false);
    fitLocalVideo();
}

QObject* CallPane::dialpad() const
{
    return m_Dialpad && m_Dialpad->ensureLoaded() ? m_Dialpad->rootObject() : nullptr;
}

bool CallPane::dialpadVisible() const
{
    return m_Dialpad && m_Dialpad->isVisible();
}

void CallPane::setDialpadVisible(bool visible)
{
    if (!m_Dialpad)
        return;
    // Its size is its scene's.
    if (visible)
        m_Dialpad->ensureLoaded();
    m_Dialpad->move(besideCursor(m_Dialpad->size(), 0));
    m_Dialpad->setAlwaysOnTop(m_AlwaysOnTop);
    m_Dialpad->setVisible(visible);
    emit dialpadVisibleChanged();
}

void CallPane::keyPressed(QKeyEvent* event)
{
    if (m_Dialpad)
        m_Dialpad->keyHandler(event);
}

bool CallPane::hideDialpad()
{
    if (!m_Dialpad || !m_Dialpad->isVisible())
        return false;
    m_Dialpad->hideDialpad();
    return true;
}

QMenu* CallPane::callClassificationsMenu()
{
    auto* menu = new QMenu();
    ZU_CONNECT(menu, &QMenu::triggered, this, &CallPane::callClassificationsMenuTriggered);
    return menu;
}

void CallPane::callClassificationsMenuTriggered(QAction* action)
{
    if (!session() || !action)
        return;
    const QString data = action->data().toString();
    session()->setCurrentCallSecurityClassification(data.isEmpty() ? action->text() : data);
}

void CallPane::insertFileIntoCall(QString path)
{
    if (path.isEmpty()) {
        auto* dialog = new Dialogs::FileDialog(window(), Dialogs::FileDialog::OpenAnyFile, QString());
        ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, &CallPane::fileSelectedToInsert);
        dialog->open();
        if (QFileDialog* shown = dialog->dialog()) {
            shown->setWindowTitle(tr("Select File to Send..."));
            shown->setNameFilter(tr("*.wav *.amr"));
        }
        return;
    }
    Call* call = session() ? session()->getCall() : nullptr;
    if (!call)
        return;
    // The copy is played from after this returns: it stays until the call's playback of it is
    // over (the call ends at the latest) or the window goes.
    auto* copy
        = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/sound_XXXXXX.") + QFileInfo(path).suffix(), this);
    QFile source(path);
    if (!copy->open() || !source.open(QIODevice::ReadOnly) || copy->write(source.readAll()) != source.size()) {
        ZU_LOG_WARNING << "The sound file could not be copied for the call";
        delete copy;
        return;
    }
    copy->close();
    ZU_CONNECT(call, &Call::closed, copy, &QObject::deleteLater);
    playIntoCall(copy->fileName());
}

void CallPane::fileSelectedToInsert(QString fname)
{
    playIntoCall(fname);
}

void CallPane::playIntoCall(const QString& path)
{
    emit startPlayingFileIntoCall(path);
    if (Call* call = session() ? session()->getCall() : nullptr)
        call->playFile(path);
}

void CallPane::showDebugWindow()
{
    Call* call = session() ? session()->getCall() : nullptr;
    // Calls placed through the desk phone carry no media here: nothing to debug.
    if (!call || call->isCallFromPhone())
        return;
    CallDebugWindow* debug = CallDebugWindow::create(Vorn::MediaEngine::Call(call));
    if (!debug)
        return;
    ZU_CONNECT(this, &QObject::destroyed, debug, &QWidget::close);
    debug->loadDebugQml();
}

} // namespace Communications
} // namespace QML
