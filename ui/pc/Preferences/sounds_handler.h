#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QPushButton;
class Ui_preferencesForm;

namespace Dialogs {
class FileDialog;
}

namespace Vorn {
namespace Configuration {
class Config;
}
namespace MediaEngine {
class CallControllerBase;
class IMediaHandlerAudio;
} // namespace MediaEngine
} // namespace Vorn

namespace Preferences {

// The sound choices of the preferences: the default ring signal and its preview (Alert Signal), the
// incoming-call and incoming-message sounds (Sounds), and the busy-lamp alert (Team Telephony). A
// ring preview plays on the ringing device chosen on the Audio page; cancelling the window puts back
// the output and ringing devices that were in use before the first preview.
class SoundsHandler : public QObject
{
    Q_OBJECT
public:
    // config may be null (every optional row shown as off: "Incoming Message" hidden).
    SoundsHandler(Ui_preferencesForm* form, Vorn::MediaEngine::CallControllerBase* calls,
        const Vorn::Configuration::Config* config, bool teamTelephony, QObject* parent);
    ~SoundsHandler() override;

    // The file list behind a ring-signal list; an entry's Qt::UserRole data holds its index here.
    const QStringList& ringFiles() const { return m_Ring.files; }

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void cancelSettings();
    void changed();
    void ringerChanged();
    void soundEventSelected();
    void playSoundEvent();
    void playRingSignal();
    void onActiveCalls(bool anyCalls);

private:
    // One ring-signal combo box and what stands behind it.
    struct RingList
    {
        QComboBox* combo = nullptr;
        QPushButton* preview = nullptr;
        QStringList files;
        int remembered = 0; // the entry to go back to when a file choice is cancelled
        bool ownFile = false; // position 1 holds a file of the user's
        bool teamTelephony = false;
    };

    void fill(RingList& list);
    RingList* listOf(QObject* widget);
    void chooseOtherFile(RingList& list);
    void onFileChosen(RingList& list, const QString& path);
    void returnToRemembered(RingList& list);
    // The file of the list's current entry; empty for "Select other..." or no entry.
    QString currentFile(const RingList& list) const;
    void switchOutputForPreview();

    Ui_preferencesForm* m_Form;
    QPointer<Vorn::MediaEngine::CallControllerBase> m_Calls;
    QPointer<Vorn::MediaEngine::IMediaHandlerAudio> m_Audio;
    RingList m_Ring;
    RingList m_TeamTelephony;
    QPointer<Dialogs::FileDialog> m_FileDialog;
    QByteArray m_OutputBeforePreview;
    QByteArray m_RingBeforePreview;
    bool m_Previewed = false;
    const bool m_TeamTelephonyEnabled;
};

} // namespace Preferences
