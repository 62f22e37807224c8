#pragma once

#include "support/vorn_test_tuning.h"
#include "vorn/media/media_backend.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QTimer>

#include <memory>

// An audio device a test can read: the media back end in the plugin's place, whose sounds record
// what they were asked. refuse makes every sound fail to start, as without an output device. Its
// level meters read inputLevel; machine is what it lists as the machine's devices.
class RecordingMediaBackend : public Vorn::Media::Backend
{
public:
    struct Play
    {
        QString path;
        Vorn::Media::SoundKind kind;
        bool loop;
        int volume;
        // The output device asked for; empty for the default.
        QByteArray device;
    };

    class RecordedSound : public Vorn::Media::Sound
    {
    public:
        RecordedSound(RecordingMediaBackend* backend, const QString& path, Vorn::Media::SoundKind kind)
            : m_Backend(backend)
            , m_Path(path)
            , m_Kind(kind)
        {
        }
        ~RecordedSound() override { m_Backend->m_Live.removeOne(this); }

        bool play(bool loop) override
        {
            m_Playing = false;
            if (m_Backend->refuse)
                return false;
            m_Backend->plays.append({m_Path, m_Kind, loop, m_Volume, m_Device});
            m_Playing = true;
            return true;
        }
        void stop() override
        {
            if (m_Playing)
                ++m_Backend->stops;
            m_Playing = false;
        }
        bool isPlaying() const override { return m_Playing; }
        void setVolume(int volume) override { m_Volume = volume; }
        void setOutputDevice(const QByteArray& device) override { m_Device = device; }
        void setEndedCallback(std::function<void()> ended) override { m_Ended = std::move(ended); }

        QString path() const { return m_Path; }
        // The end of a play, as the device reports it.
        void finish()
        {
            if (!m_Playing)
                return;
            m_Playing = false;
            if (m_Ended)
                m_Ended();
        }

    private:
        RecordingMediaBackend* m_Backend;
        QString m_Path;
        Vorn::Media::SoundKind m_Kind;
        int m_Volume = 100;
        QByteArray m_Device;
        bool m_Playing = false;
        std::function<void()> m_Ended;
    };

    RecordingMediaBackend() { Vorn::Media::TestTuning::setBackend(this); }
    ~RecordingMediaBackend() override { Vorn::Media::TestTuning::resetBackend(); }

    std::unique_ptr<Vorn::Media::Player> createPlayer(Vorn::Media::PlayerListener*) override { return nullptr; }
    QWidget* createFullScreenVideo() override { return nullptr; }
    Vorn::Media::Devices devices() override { return machine; }
    std::unique_ptr<Vorn::Media::Sound> createSound(const QString& path, Vorn::Media::SoundKind kind) override
    {
        auto sound = std::make_unique<RecordedSound>(this, path, kind);
        m_Live.append(sound.get());
        return sound;
    }
    // A camera that shows cameraPicture once started, from the event loop; none while it is null.
    class PictureCamera : public Vorn::Media::Camera
    {
    public:
        PictureCamera(const QImage& picture, Vorn::Media::FrameListener* listener)
            : m_Picture(picture)
            , m_Listener(listener)
        {
        }
        bool start() override
        {
            QTimer::singleShot(0, &m_Context, [this] { m_Listener->cbFrame(m_Picture); });
            return true;
        }
        void stop() override { m_Context.disconnect(); }

    private:
        QImage m_Picture;
        Vorn::Media::FrameListener* m_Listener;
        QObject m_Context;
    };

    std::unique_ptr<Vorn::Media::Camera> createCamera(
        const QByteArray& device, const QSize& resolution, Vorn::Media::FrameListener* listener) override
    {
        ++camerasAsked;
        cameraDevice = device;
        cameraResolution = resolution;
        if (cameraPicture.isNull())
            return nullptr;
        return std::make_unique<PictureCamera>(cameraPicture, listener);
    }

    // A meter that reads the back end's inputLevel while started; one on a device the machine does
    // not list (other than the default, "") does not start.
    class FedLevelMeter : public Vorn::Media::LevelMeter
    {
    public:
        FedLevelMeter(RecordingMediaBackend* backend, const QByteArray& device)
            : m_Backend(backend)
            , m_Device(device)
        {
        }
        ~FedLevelMeter() override { stop(); }
        bool start() override
        {
            if (!m_Backend->hasInput(m_Device))
                return false;
            m_Running = true;
            m_Backend->metering.append(m_Device);
            return true;
        }
        void stop() override
        {
            if (m_Running)
                m_Backend->metering.removeOne(m_Device);
            m_Running = false;
        }
        int level() const override { return m_Running ? m_Backend->inputLevel : 0; }

    private:
        RecordingMediaBackend* m_Backend;
        QByteArray m_Device;
        bool m_Running = false;
    };

    std::unique_ptr<Vorn::Media::LevelMeter> createLevelMeter(const QByteArray& device) override
    {
        return std::make_unique<FedLevelMeter>(this, device);
    }
    bool hasInput(const QByteArray& device) const
    {
        if (device.isEmpty())
            return !machine.audioInputs.isEmpty();
        for (const Vorn::Media::Device& input : machine.audioInputs) {
            if (input.id == device)
                return true;
        }
        return false;
    }

    // The sounds made and not yet deleted, in the order made.
    const QList<RecordedSound*>& sounds() const { return m_Live; }
    // How many sounds of that file play now.
    int playing(const QString& path) const
    {
        int count = 0;
        for (RecordedSound* sound : m_Live)
            count += sound->path() == path && sound->isPlaying() ? 1 : 0;
        return count;
    }

    QList<Play> plays;
    int stops = 0;
    bool refuse = false;
    QImage cameraPicture;
    int camerasAsked = 0;
    // What the last camera asked for was: its device id and resolution.
    QByteArray cameraDevice;
    QSize cameraResolution;
    // The devices the machine lists.
    Vorn::Media::Devices machine;
    // What the microphone hears now, and the devices being measured (one entry per running meter).
    int inputLevel = 0;
    QList<QByteArray> metering;

private:
    QList<RecordedSound*> m_Live;
};
