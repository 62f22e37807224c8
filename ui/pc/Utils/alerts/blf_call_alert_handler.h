#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractItemModel;

namespace Vorn {
namespace Contacts {
class IContact;
}
} // namespace Vorn

namespace Utils {

namespace Sounds {
class BlfRingPlayer;
}

// Rings while a monitored colleague's line rings, keeps silent while the user's own ringer plays,
// and tells the busy-lamp window whether any line rings.
//
// Whether to ring is worked out from every monitored line at each change, so one line going quiet
// never silences another that still rings. Colleagues who join or leave the model after
// initialize() are watched or forgotten as they come and go.
class BlfCallAlertHandler : public QObject
{
    Q_OBJECT
public:
    // The model's rows give the contact as role 326; not owned.
    BlfCallAlertHandler(QAbstractItemModel* model, QObject* parent);

    void initialize();
    // Reads the alert settings again; nothing rings before the first call.
    void preferencesChanged();
    // contactId names the line that changed (-1 none) for the log; the decision covers all lines.
    void checkPlayingAlert(int contactId);
    void stopPlayingAlert();
    void initSoundPlayer();
    void logBlfContactStates() const;

    bool isPlayAlertEnabled() const { return m_PlayAlertEnabled; }
    bool isAnyLineRinging() const;
    // Null until initialize().
    Sounds::BlfRingPlayer* player() const { return m_Player; }

    // The shortest time from one start of the alert to the next: a sound that ends at once (no
    // audio device) waits out the rest before it plays again.
    static const int MinimumReplayPeriodMs = 2000;

public slots:
    void onBlfStateChanged();
    void incomingCallRingerPlaying();
    void incomingCallRingerStopped();

signals:
    void blfAlert(bool alert);
    void blfSettingsChanged();

private:
    // Watches the model's contacts and forgets those that left it.
    void syncWithModel();
    void watch(Vorn::Contacts::IContact* contact);
    void emitAlert();
    void onPlayerFinished();

    QPointer<QAbstractItemModel> m_Model;
    Sounds::BlfRingPlayer* m_Player = nullptr; // a child
    QHash<int, int> m_States; // by contact id
    QHash<int, QPointer<Vorn::Contacts::IContact>> m_Watched; // by contact id
    bool m_RingerPlaying = false;
    bool m_PlayAlertEnabled = false;
    bool m_ModelConnected = false;
    QElapsedTimer m_LastPlay;
    QTimer m_Replay;
    // The check's inputs as last logged: a check that changes nothing is not logged again.
    QString m_LoggedCheck;
};

} // namespace Utils
