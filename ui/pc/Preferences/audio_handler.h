#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QComboBox;
class Ui_preferencesForm;

namespace Vorn {
namespace MediaEngine {
class IMediaHandlerAudio;
} // namespace MediaEngine
} // namespace Vorn

namespace Preferences {

// The Audio page: the output, input and ringing device lists, automatic gain control, and the
// microphone test that shows the input level on the level bar. The media handler belongs to the
// platform, which may delete it while the page is open; from then on the page leaves it alone.
// Until the engine has read the devices the lists hold only the defaults, and a save keeps the
// stored devices.
class AudioHandler : public QObject
{
    Q_OBJECT
public:
    AudioHandler(Ui_preferencesForm* form, Vorn::MediaEngine::IMediaHandlerAudio* audio, QObject* parent);
    ~AudioHandler() override;

    bool isTesting() const { return m_Testing; }

signals:
    void enableSave(bool enable);
    void signalLevelAbsChanged4Microphone(long value);

public slots:
    void saveSettings();
    void cancelSettings();
    void changed();
    void onSignalLevelData();
    void onTestSignalLevel();
    void onAudioHandlerDestroyed();
    void onDevicesChanged();

private:
    void updatePlaybackDeviceList();
    void updateRecordingDeviceList();
    void updateRingingDeviceList();
    void startTest();
    void stopTest();
    void updateTestButton();
    bool showsDevices() const;

    Ui_preferencesForm* m_Form;
    QPointer<Vorn::MediaEngine::IMediaHandlerAudio> m_Audio;
    QTimer* m_TestTimer;
    bool m_Testing = false;
    bool m_ShowsDevices = false; // the lists hold the engine's reading of the devices
    QByteArray m_InputBeforeTest;
};

} // namespace Preferences
