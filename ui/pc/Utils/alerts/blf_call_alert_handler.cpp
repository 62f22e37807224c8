/*
 * Turns the busy-lamp states of the model's contacts into a repeating sound and the blfAlert
 * signal. syncWithModel() keeps m_Watched and m_States in step with the model's rows, and
 * onBlfStateChanged() updates m_States when a contact reports a change. Both lead to
 * checkPlayingAlert(), which starts or stops the player; when the sound ends, onPlayerFinished()
 * runs the check again, at once or through the m_Replay timer. initialize() has to run for
 * contacts to be watched, and preferencesChanged() for the sound to be enabled.
 */
#include "Utils/alerts/blf_call_alert_handler.h"

#include "Utils/sounds/sounds_player.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/roles.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>
#include <QSet>

namespace Utils {

using Vorn::SettingsCatalogue;
using Vorn::Contacts::IContact;

namespace {

const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}

} // namespace

BlfCallAlertHandler::BlfCallAlertHandler(QAbstractItemModel* model, QObject* parent)
    : QObject(parent)
    , m_Model(model)
{
    m_Replay.setSingleShot(true);
    // A coarse timer may fire up to five percent early, which would undercut
    // MinimumReplayPeriodMs.
    m_Replay.setTimerType(Qt::PreciseTimer);
    connect(&m_Replay, &QTimer::timeout, this, [this] { checkPlayingAlert(-1); });
}

void BlfCallAlertHandler::initialize()
{
    if (!m_Model)
        return;
    // A second initialize() must not connect the model again, or one model change would run
    // syncWithModel() twice.
    if (!m_ModelConnected) {
        m_ModelConnected = true;
        QAbstractItemModel* model = m_Model;
        connect(model, &QAbstractItemModel::rowsInserted, this, &BlfCallAlertHandler::syncWithModel);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &BlfCallAlertHandler::syncWithModel);
        connect(model, &QAbstractItemModel::modelReset, this, &BlfCallAlertHandler::syncWithModel);
        connect(model, &QAbstractItemModel::layoutChanged, this, &BlfCallAlertHandler::syncWithModel);
    }
    // This first pass runs before the player exists, so lines that already ring are recorded in
    // m_States without a check or a blfAlert. Later checks count them.
    syncWithModel();
    initSoundPlayer();
}

// Marks the ids found in the model, then sweeps out the watched ones that were not found. If the
// model has been destroyed the loop reads no rows, so every contact is dropped.
void BlfCallAlertHandler::syncWithModel()
{
    QSet<int> present;
    for (int row = 0; m_Model && row < m_Model->rowCount(); ++row) {
        auto* contact
            = qobject_cast<IContact*>(m_Model->index(row, 0).data(Vorn::Models::ContactObjectRole).value<QObject*>());
        if (!contact)
            continue;
        present.insert(contact->getId());
        // Also true when the id is known but now belongs to another object, or when the earlier
        // object was destroyed and its QPointer reads null.
        if (m_Watched.value(contact->getId()) != contact)
            watch(contact);
    }
    bool dropped = false;
    for (auto it = m_Watched.begin(); it != m_Watched.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // The contact may already be destroyed; then its connections are gone too and only the
        // table entries remain to be removed.
        if (it.value())
            disconnect(it.value(), nullptr, this, nullptr);
        m_States.remove(it.key());
        // erase() returns the next entry, so the loop must not advance here as well.
        it = m_Watched.erase(it);
        dropped = true;
    }
    // A colleague who left while ringing must not keep the alert going.
    if (dropped && m_Player) {
        checkPlayingAlert(-1);
        emitAlert();
    }
}

void BlfCallAlertHandler::watch(IContact* contact)
{
    if (IContact* earlier = m_Watched.value(contact->getId()))
        disconnect(earlier, nullptr, this, nullptr);
    // Removing a possible earlier connection first keeps the contact from reporting each change
    // twice.
    disconnect(contact, &IContact::blfStateChanged, this, &BlfCallAlertHandler::onBlfStateChanged);
    if (!connect(contact, &IContact::blfStateChanged, this, &BlfCallAlertHandler::onBlfStateChanged))
        ZU_LOG_ERROR << "___connect3_check___"
                     << " failed";
    m_Watched.insert(contact->getId(), contact);
    // Stored before the check below, which decides from m_States and not from the contact.
    m_States.insert(contact->getId(), contact->getBlfState());
    // A colleague who joins while ringing counts at once.
    if (m_Player && contact->getBlfState() == IContact::BlfIncomingCall) {
        checkPlayingAlert(contact->getId());
        emitAlert();
    }
}

void BlfCallAlertHandler::initSoundPlayer()
{
    if (m_Player)
        return;
    ZU_LOG_DEBUG << "Creating a new sound player object";
    m_Player = new Sounds::BlfRingPlayer(this);
    if (!connect(
            this, &BlfCallAlertHandler::blfSettingsChanged, m_Player, &Sounds::BlfRingPlayer::onPreferencesChanged))
        ZU_LOG_ERROR << "___connect4_check___"
                     << " failed";
    // The alert plays once at a time: it starts again while a line still rings.
    connect(m_Player, &Sounds::BlfRingPlayer::finished, this, &BlfCallAlertHandler::onPlayerFinished);
}

void BlfCallAlertHandler::onPlayerFinished()
{
    // If no start was recorded, the full period counts as elapsed. A sound that ends 300 ms after
    // its start waits another 1700 ms, and one that ran for 2500 ms is checked at once.
    const qint64 sinceStart = m_LastPlay.isValid() ? m_LastPlay.elapsed() : MinimumReplayPeriodMs;
    if (sinceStart >= MinimumReplayPeriodMs) {
        checkPlayingAlert(-1);
        return;
    }
    // A sound that ends at once would otherwise restart without end.
    m_Replay.start(int(MinimumReplayPeriodMs - sinceStart));
}

void BlfCallAlertHandler::preferencesChanged()
{
    emit blfSettingsChanged();
    // The alert is off when the window may neither stay shown nor open on a ring.
    m_PlayAlertEnabled = Vorn::readSetting(SettingsCatalogue::PlayTeamTelephonyAlert)
        && (Vorn::readSetting(SettingsCatalogue::ShowTeamTelephonyWindow)
            || Vorn::readSetting(SettingsCatalogue::OpenTeamTelephonyWhenRings));
    ZU_LOG_DEBUG << "Play alert enabled: " << yesNo(m_PlayAlertEnabled);
}

void BlfCallAlertHandler::onBlfStateChanged()
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing.
    auto* contact = qobject_cast<IContact*>(sender());
    if (!contact)
        return;
    ZU_LOG_TRACE << "id: " << contact->getId() << ", state: " << int(contact->getBlfState());
    m_States.insert(contact->getId(), contact->getBlfState());
    checkPlayingAlert(contact->getId());
    emitAlert();
}

bool BlfCallAlertHandler::isAnyLineRinging() const
{
    for (int state : m_States) {
        if (state == IContact::BlfIncomingCall)
            return true;
    }
    return false;
}

// Emitted after each handled change even if the answer is the same as before, so receivers must
// accept repeated values.
void BlfCallAlertHandler::emitAlert()
{
    emit blfAlert(isAnyLineRinging());
}

void BlfCallAlertHandler::checkPlayingAlert(int contactId)
{
    // This check decides anew, so a waiting replay is dropped; onPlayerFinished() sets the next
    // one.
    m_Replay.stop();
    QString check = QStringLiteral("Contact id: %1, play alert enabled: %2, call ringer playing: %3")
                        .arg(contactId)
                        .arg(QLatin1String(yesNo(m_PlayAlertEnabled)), QLatin1String(yesNo(m_RingerPlaying)));
    for (auto it = m_States.cbegin(); it != m_States.cend(); ++it)
        check += QStringLiteral("; %1: %2").arg(it.key()).arg(it.value());
    if (check != m_LoggedCheck) {
        m_LoggedCheck = check;
        ZU_LOG_DEBUG << "Contact id: " << contactId << ", play alert enabled: " << yesNo(m_PlayAlertEnabled)
                     << ", call ringer playing: " << yesNo(m_RingerPlaying);
        logBlfContactStates();
    }
    const bool ring = !m_States.isEmpty() && m_PlayAlertEnabled && !m_RingerPlaying && isAnyLineRinging();
    if (ring) {
        // A sound that is still playing is left alone, so a second ringing line does not restart
        // it.
        if (m_Player && m_Player->isStopped()) {
            ZU_LOG_TRACE << "Calling play()";
            // Started before play(), so that a sound that finishes immediately is measured from
            // this start and not from the one before.
            m_LastPlay.start();
            m_Player->play();
        }
        return;
    }
    ZU_LOG_TRACE << "Calling stopPlayingAlert()";
    stopPlayingAlert();
}

void BlfCallAlertHandler::stopPlayingAlert()
{
    // A waiting replay would otherwise run the check and could start the sound again.
    m_Replay.stop();
    if (!m_Player)
        return;
    ZU_LOG_TRACE << "Stopping to play alert";
    m_Player->stop();
}

void BlfCallAlertHandler::incomingCallRingerPlaying()
{
    // While this is set, checks end in stopPlayingAlert(). States are still recorded, so the check
    // in incomingCallRingerStopped() can resume the alert for a line that still rings.
    m_RingerPlaying = true;
    stopPlayingAlert();
}

void BlfCallAlertHandler::incomingCallRingerStopped()
{
    m_RingerPlaying = false;
    checkPlayingAlert(-1);
}

void BlfCallAlertHandler::logBlfContactStates() const
{
    for (auto it = m_States.cbegin(); it != m_States.cend(); ++it)
        ZU_LOG_DEBUG << "id: " << it.key() << ", state: " << it.value();
}

} // namespace Utils
