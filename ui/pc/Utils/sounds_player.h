#pragma once

#include <QObject>

namespace Utils {
namespace Sounds {

// A player of one alert sound: it keeps whether it plays and announces each start and stop. It
// sends nothing to the speaker.
class TemporaryFilePlayer : public QObject
{
    Q_OBJECT
public:
    explicit TemporaryFilePlayer(QObject* parent);

    bool isStopped() const { return !m_Playing; }

public slots:
    void play();
    void stop();

signals:
    // Each change between playing and stopped.
    void playingChanged(bool playing);

private:
    bool m_Playing = false;
};

// The busy-lamp alert: loops while a monitored line rings.
class BlfRingPlayer : public TemporaryFilePlayer
{
    Q_OBJECT
public:
    explicit BlfRingPlayer(QObject* parent);

    // How often the sound file was read again.
    int reloadCount() const { return m_Reloads; }

public slots:
    void onPreferencesChanged();

private:
    int m_Reloads = 0;
};

} // namespace Sounds
} // namespace Utils
