#pragma once

#include "libqml/components/communications/pane.h"

#include <QPointer>
#include <QString>

class QAction;
class QKeyEvent;

namespace Vorn {
namespace MediaEngine {
class CallBasePtr;
}
} // namespace Vorn

namespace QML {

class CommunicationWindowDialpad;

namespace Communications {

class VideoCall;

// The call of a communications window: the native video widget with the own preview, the frameless
// dial pad, the call classifications menu, a sound file played into the call and the call's debug
// window.
class CallPane : public Pane
{
    Q_OBJECT
    Q_PROPERTY(bool showOwnVideo READ showOwnVideo WRITE setShowOwnVideo NOTIFY showOwnVideoChanged)
    Q_PROPERTY(bool audioEnabled READ audioEnabled CONSTANT)
    Q_PROPERTY(QObject* dialpad READ dialpad CONSTANT)
    Q_PROPERTY(bool dialpadVisible READ dialpadVisible WRITE setDialpadVisible NOTIFY dialpadVisibleChanged)

public:
    // The video widget and the dial pad are made here; the video is the window's child.
    CallPane(const PaneContext& context, QObject* parent);
    ~CallPane() override;

    VideoCall* videoWidget() const { return m_VideoWidget; }
    CommunicationWindowDialpad* dialpadWindow() const;
    bool showOwnVideo() const;
    void setShowOwnVideo(bool show);
    bool audioEnabled() const;
    // The dial pad's scene, or null.
    QObject* dialpad() const;
    bool dialpadVisible() const;
    void setDialpadVisible(bool visible);
    // The dial pad stays above other windows as the window does.
    void setAlwaysOnTop(bool onTop) { m_AlwaysOnTop = onTop; }

    // Keys typed in the window become the dial pad's tones.
    void keyPressed(QKeyEvent* event);
    // Hides an open dial pad; false when none was open.
    bool hideDialpad();
    // Reads the machine's devices once the session's call carries video.
    void loadDevicesForVideo();
    // The local preview follows the camera's size.
    void fitLocalVideo();

    Q_INVOKABLE QMenu* callClassificationsMenu();

public slots:
    void toggleShowOwnVideo();
    // The session's call came or went.
    void onCallChanged();
    void onVideoStateChanged(Vorn::MediaEngine::CallBasePtr* call);
    void callClassificationsMenuTriggered(QAction* action);
    void insertFileIntoCall(QString path);
    void fileSelectedToInsert(QString fname);
    void showDebugWindow();

signals:
    void showOwnVideoChanged();
    void dialpadVisibleChanged();
    void startPlayingFileIntoCall(QString path);

private:
    // The file is played into the session's call, and the window hears of it.
    void playIntoCall(const QString& path);

    VideoCall* m_VideoWidget = nullptr;
    QPointer<CommunicationWindowDialpad> m_Dialpad;
    bool m_AlwaysOnTop = false;
};

} // namespace Communications
} // namespace QML
