#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace MediaEngine {
class AudioHandler;
}
} // namespace Vorn

namespace Providers {

// The speaker volume and mute of the media engine's audio handler, for QML. The volume is kept in
// the data directory's settings: the helper puts the stored volume on the handler when it is made
// and stores the handler's volume when it goes. Once the handler is gone it reads 0 and not muted
// and ignores changes.
class MediaVolumeHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int systemVolume READ systemVolume WRITE setSystemVolume NOTIFY systemVolumeChanged)
    Q_PROPERTY(bool systemMute READ systemMute WRITE setSystemMute NOTIFY systemMuteChanged)

public:
    MediaVolumeHelper(Vorn::MediaEngine::AudioHandler* audioHandler, QObject* parent);
    ~MediaVolumeHelper() override;

    int systemVolume() const;
    bool systemMute() const;

public slots:
    void setSystemVolume(int volume);
    void setSystemMute(bool mute);
    void outputMuteChanged();
    void outputVolumeChanged();

signals:
    void systemVolumeChanged(int volume);
    void systemMuteChanged(bool mute);

private:
    QPointer<Vorn::MediaEngine::AudioHandler> m_AudioHandler;
};

} // namespace Providers
