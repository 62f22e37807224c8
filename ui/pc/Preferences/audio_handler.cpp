#include "Preferences/audio_handler.h"

#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

using Vorn::SettingsCatalogue;
using Vorn::Media::Device;

namespace Preferences {

namespace {

const long kLevelLimit = 32768;
const int kTestInterval = 100;

QByteArray storedDevice(const Vorn::TextSetting& key)
{
    return Vorn::Settings(key.store).value(key.key()).toByteArray();
}

void storeDevice(const Vorn::TextSetting& key, const QComboBox* list)
{
    Vorn::Settings(key.store).setValue(key.key(), list->currentData(Qt::UserRole).toByteArray());
}

// The first entry stands for the default and has no data; the stored choice is selected when it is
// still there.
void fillDeviceList(QComboBox* list, const QString& first, const QList<Device>& devices, const Vorn::TextSetting& key)
{
    list->clear();
    list->addItem(first);
    for (const Device& device : devices)
        list->addItem(QIcon(), device.name, device.id);
    // Nothing stored is the default, whatever a device without an identifier would match.
    const QByteArray stored = storedDevice(key);
    list->setCurrentIndex(stored.isEmpty() ? 0 : list->findData(QVariant(stored), Qt::UserRole, Qt::MatchExactly));
    if (list->currentIndex() < 0)
        list->setCurrentIndex(0);
}

} // namespace

AudioHandler::AudioHandler(Ui_preferencesForm* form, Vorn::MediaEngine::IMediaHandlerAudio* audio, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Audio(audio)
    , m_TestTimer(new QTimer(this))
{
    connectSave(this, parent);
    connect(m_Form->playbackSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AudioHandler::changed);
    connect(m_Form->recordingSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AudioHandler::changed);
    if (audio) {
        connect(audio, &Vorn::MediaEngine::IMediaHandlerAudio::audioDeviceAvailabilityChanged, this,
            &AudioHandler::onDevicesChanged);
    }
    onDevicesChanged();
    connect(m_Form->TestMicrophone, &QPushButton::clicked, this, &AudioHandler::onTestSignalLevel);
    if (audio)
        connect(audio, &QObject::destroyed, this, &AudioHandler::onAudioHandlerDestroyed);
}

AudioHandler::~AudioHandler()
{
    // Neither save nor cancel reached the page: give the engine its input back. The form's widgets
    // may be gone already.
    if (!m_Testing || !m_Audio)
        return;
    m_Audio->stopInputLevel();
    m_Audio->setInputDevice(m_InputBeforeTest);
}

bool AudioHandler::showsDevices() const
{
    // A machine without devices tells no change once read: the lists are right as they are.
    return m_ShowsDevices || (m_Audio && m_Audio->devicesRead());
}

void AudioHandler::changed()
{
    emit enableSave(true);
}

void AudioHandler::onDevicesChanged()
{
    m_ShowsDevices = showsDevices();
    updatePlaybackDeviceList();
    updateRecordingDeviceList();
    updateRingingDeviceList();
    // Nothing left to listen to: the button that would stop the test goes off with it.
    if (m_Testing && (!m_Audio || m_Audio->inputDevices().isEmpty()))
        stopTest();
    updateTestButton();
}

void AudioHandler::updatePlaybackDeviceList()
{
    fillDeviceList(m_Form->playbackSelect, tr("Use Default"), m_Audio ? m_Audio->outputDevices() : QList<Device>(),
        SettingsCatalogue::AudioDuringCallDevice);
}

void AudioHandler::updateRecordingDeviceList()
{
    const QList<Device> inputs = m_Audio ? m_Audio->inputDevices() : QList<Device>();
    for (const Device& device : inputs)
        ZU_LOG_INFO << "device name: " << device.name;
    fillDeviceList(m_Form->recordingSelect, tr("Use Default"), inputs, SettingsCatalogue::AudioRecordingDevice);
    m_Form->automaticGainControl->setChecked(Vorn::readSetting(SettingsCatalogue::AutomaticGainControl));
}

void AudioHandler::updateRingingDeviceList()
{
    fillDeviceList(m_Form->ringDeviceSelect, tr("Use Output Device"),
        m_Audio ? m_Audio->outputDevices() : QList<Device>(), SettingsCatalogue::AudioWithoutCallDevice);
}

void AudioHandler::updateTestButton()
{
    m_Form->TestMicrophone->setEnabled(m_Audio && !m_Audio->inputDevices().isEmpty());
}

void AudioHandler::onTestSignalLevel()
{
    if (m_Testing)
        stopTest();
    else if (m_Audio)
        startTest();
}

void AudioHandler::startTest()
{
    m_Testing = true;
    m_InputBeforeTest = m_Audio->inputDevice();
    m_Audio->setInputDevice(m_Form->recordingSelect->currentData(Qt::UserRole).toByteArray());
    m_Form->levelMicrophone->onSignalLimitAbsChanged(kLevelLimit);
    connect(this, &AudioHandler::signalLevelAbsChanged4Microphone, m_Form->levelMicrophone,
        &::Widgets::LevelIndicatorWidget::onSignalLevelAbsChanged, Qt::UniqueConnection);
    connect(m_TestTimer, &QTimer::timeout, this, &AudioHandler::onSignalLevelData, Qt::UniqueConnection);
    m_Audio->startInputLevel(true);
    m_TestTimer->start(kTestInterval);
}

void AudioHandler::stopTest()
{
    m_TestTimer->stop();
    m_TestTimer->disconnect();
    m_Form->levelMicrophone->onSignalLevelAbsChanged(0);
    if (m_Audio)
        m_Audio->stopInputLevel();
    m_Testing = false;
    if (m_Audio)
        m_Audio->setInputDevice(m_InputBeforeTest);
}

void AudioHandler::onSignalLevelData()
{
    long level = 0;
    if (m_Audio)
        m_Audio->inputLevel(level, true);
    emit signalLevelAbsChanged4Microphone(level);
}

void AudioHandler::onAudioHandlerDestroyed()
{
    if (m_Testing) {
        m_TestTimer->stop();
        m_TestTimer->disconnect();
        m_Form->levelMicrophone->onSignalLevelAbsChanged(0);
    }
    m_Testing = false;
    m_Audio = nullptr;
    updateTestButton();
}

void AudioHandler::cancelSettings()
{
    if (m_Testing)
        stopTest();
}

void AudioHandler::saveSettings()
{
    if (m_Testing)
        stopTest();
    // Lists filled before the engine read the devices hold only the defaults, not the user's choice.
    if (showsDevices()) {
        storeDevice(SettingsCatalogue::AudioDuringCallDevice, m_Form->playbackSelect);
        storeDevice(SettingsCatalogue::AudioRecordingDevice, m_Form->recordingSelect);
        storeDevice(SettingsCatalogue::AudioWithoutCallDevice, m_Form->ringDeviceSelect);
    }

    // Only the switch is the page's: a stored mode above 1 survives a save with the box checked.
    const Vorn::BoolSetting& agc = SettingsCatalogue::AutomaticGainControl;
    Vorn::Settings store(agc.store);
    const int mode = store.value(agc.key(), 1).toInt();
    if (m_Form->automaticGainControl->isChecked() && mode <= 0)
        store.setValue(agc.key(), 1);
    else if (!m_Form->automaticGainControl->isChecked() && mode > 0)
        store.setValue(agc.key(), 0);
}

} // namespace Preferences
