#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class Ui_preferencesForm;

namespace Vorn {
namespace MediaEngine {
class IMediaHandlerVideo;
}
} // namespace Vorn

namespace Preferences {

// The Video page: the camera for video calls and its capture size. The choice is written on save
// and the size set on every camera; until then nothing reaches the media engine.
class VideoHandler : public QObject
{
    Q_OBJECT
public:
    // form is the container's and outlives the handler; the media handler belongs to the session.
    VideoHandler(Ui_preferencesForm* form, Vorn::MediaEngine::IMediaHandlerVideo* video, QObject* parent);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();
    void captureDeviceChanged(int idx);
    void captureDevicesChanged();

private:
    void updateCaptureDeviceList(const QByteArray& wanted);
    void clearSizeButtons();

    Ui_preferencesForm* m_Form;
    QPointer<Vorn::MediaEngine::IMediaHandlerVideo> m_Video;
};

} // namespace Preferences
