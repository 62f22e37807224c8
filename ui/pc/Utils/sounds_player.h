#pragma once

#include <QObject>
#include <QString>

namespace Utils {
namespace Sounds {

// A player of one alert sound: it keeps whether it plays and announces each start and stop. It
// sends nothing to the speaker.
class TemporaryFilePlayer : public QObject
{
    Q_OBJECT
public:
    explicit TemporaryFilePlayer(QObject* parent);
    TemporaryFilePlayer(const QString& file, QObject* parent);

    bool isStopped() const { return !m_Playing; }
    QString file() const { return m_File; }
    int loops() const { return m_Loops; }
    void setLoops(int loops) { m_Loops = loops; }
    bool hasSound() const { return false; }

public slots:
    void play();
    void stop();

signals:
    // Each change between playing and stopped.
    void playingChanged(bool playing);

private:
    bool m_Playing = false;
    QString m_File;
    int m_Loops = 1;
};

// The incoming-call ringer: the user's ringer, or the call-waiting sound while another call is up.
class IncomingCallPlayer : public TemporaryFilePlayer
{
    Q_OBJECT
public:
    explicit IncomingCallPlayer(QObject* parent);

public slots:
    void onPreferencesChanged(bool alternativeRing);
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
