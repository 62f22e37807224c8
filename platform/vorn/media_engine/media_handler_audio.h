#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace MediaEngine {

// The media engine's capture side: automatic gain control and where call recordings go. Every
// change is handed to the service; refresh() has the engine read the machine's devices again.
class IMediaHandlerAudio : public QObject
{
    Q_OBJECT
public:
    explicit IMediaHandlerAudio(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    bool automaticGainControl() const { return m_Agc; }
    QString recordingDirectory() const { return m_RecordingDirectory; }

    void setAutomaticGainControl(bool on);
    void setRecordingDirectory(const QString& directory);
    // Reads the devices again once the engine has read them; before, there is nothing to refresh.
    void refresh();

signals:
    void settingsChanged();
    void refreshRequested();

private:
    bool m_Agc = true;
    QString m_RecordingDirectory;
};

} // namespace MediaEngine
} // namespace Vorn
