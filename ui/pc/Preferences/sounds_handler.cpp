/*
 * Runs the sound options: the list of sound events and up to two ringer combo boxes, one for calls
 * and one for team telephony. Each combo box has a RingList whose files are addressed by an index
 * kept in the entry's data, so a combo row and a file index are different numbers. The constructor
 * fills the lists from the settings; ringerChanged() follows the user's choice and opens a file
 * dialog for row 0; saveSettings() writes the choices. Previews switch the media engine's devices
 * for a while, and cancelSettings() puts them back.
 */
#include "Preferences/sounds_handler.h"

#include "Dialogs/file_dialog.h"
#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "Utils/sounds/ring_signals.h"
#include "Utils/sounds/sounds_player.h"
#include "vorn/configuration/config.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QFileInfo>
#include <QListWidgetItem>
#include <QSignalBlocker>

namespace Preferences {

using Utils::Sounds::RingSignals;
using Utils::Sounds::SoundFiles;
using Utils::Sounds::TemporaryFilePlayer;
using Vorn::SettingsCatalogue;

namespace {

// Rows of the sound-event list, as the form lays them out.
constexpr int IncomingCallRow = 0;
// The constructor and saveSettings() use these row numbers without checking for a missing item, so
// they must change together with the form's list.
constexpr int IncomingMessageRow = 1;

// Resource paths name the theme's sounds; anything else is a file of the user's.
bool isOwnFile(const QString& path)
{
    // An empty path, meaning no stored choice, is not an own file either. ":/ring.wav" and
    // "qrc:/ring.wav" are the theme's, "/home/ring.wav" is the user's.
    return !path.isEmpty() && !path.startsWith(QLatin1String(":/")) && !path.startsWith(QLatin1String("qrc:/"));
}

Qt::CheckState checkState(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

// An entry's data: its index in the list's file list and its path.
QVariant entryData(int index, const QString& path)
{
    return QVariantList {index, path};
}

} // namespace

SoundsHandler::SoundsHandler(Ui_preferencesForm* form, Vorn::MediaEngine::CallControllerBase* calls,
    const Vorn::Configuration::Config* config, bool teamTelephony, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Calls(calls)
    , m_Audio(calls ? calls->GetMediaHandlerAudio() : nullptr)
    , m_TeamTelephonyEnabled(teamTelephony)
{
    m_Ring.combo = form->ringSignalSelect;
    m_Ring.preview = form->previewRingSignal;
    m_TeamTelephony.combo = form->teamTelephonyRingSelect;
    m_TeamTelephony.preview = form->previewTeamTelephonyRingSignal;
    m_TeamTelephony.teamTelephony = true;

    if (parent)
        connectSave(this, parent);

    QListWidget* events = form->soundEventsWidget;
    QListWidgetItem* message = events->item(IncomingMessageRow);
    message->setCheckState(checkState(Vorn::readSetting(SettingsCatalogue::IncomingMessageSoundEnabled)));
    // The size before the append is the index the new file gets: the message sound becomes 0 and
    // the call's ringer 1. Ring signals added by fill() therefore start at 2 in this list.
    message->setData(Qt::UserRole, m_Ring.files.size());
    m_Ring.files << SoundFiles::IncomingMessage;
    // Hidden rather than removed, so the row numbers stay right and saveSettings() can still read
    // the check state.
    message->setHidden(!Vorn::Configuration::flag(config, Vorn::Configuration::Id::LocalCommsHistory));
    QListWidgetItem* call = events->item(IncomingCallRow);
    call->setCheckState(checkState(Vorn::readSetting(SettingsCatalogue::IncomingCallSoundEnabled)));
    call->setData(Qt::UserRole, m_Ring.files.size());
    m_Ring.files << Vorn::readSetting(SettingsCatalogue::DefaultRinger);
    form->previewSoundEvent->setEnabled(false);

    // Connected after the items are set up, as itemChanged also reports changes made by code and
    // would enable saving at once.
    ZU_CONNECT(events, &QListWidget::itemChanged, this, &SoundsHandler::changed);
    ZU_CONNECT(events, &QListWidget::itemClicked, this, &SoundsHandler::soundEventSelected);
    ZU_CONNECT(events, &QListWidget::itemActivated, this, &SoundsHandler::playSoundEvent);
    ZU_CONNECT(form->previewSoundEvent, &QPushButton::pressed, this, &SoundsHandler::playSoundEvent);
    if (calls)
        ZU_CONNECT(calls, &Vorn::MediaEngine::CallControllerBase::activeCalls, this, &SoundsHandler::onActiveCalls);

    fill(m_Ring);
    if (m_TeamTelephonyEnabled) {
        m_TeamTelephony.files << Vorn::readSetting(SettingsCatalogue::DefaultTeamTelephonyRinger);
        fill(m_TeamTelephony);
    }
}

SoundsHandler::~SoundsHandler() = default;

// Builds one combo box: row 0 opens the file dialog, row 1 is the user's own file if one is
// stored, and the ring signals follow. The row to show is the own file, else the signal whose file
// equals the stored path, else, with nothing stored, the marked one. A stored theme path that
// matches no signal selects nothing and leaves row 0 current.
void SoundsHandler::fill(RingList& list)
{
    const QString stored = Vorn::readSetting(
        list.teamTelephony ? SettingsCatalogue::DefaultTeamTelephonyRinger : SettingsCatalogue::DefaultRinger);
    ZU_LOG_INFO << "file.filePath() : " << stored;

    int selected = -1;
    {
        const QSignalBlocker blocker(list.combo);
        list.combo->addItem(tr("Select other..."));
        if (isOwnFile(stored)) {
            // The index is taken before the append. In the call list an own file gets index 2 at
            // row 1, and the first ring signal index 3 at row 2.
            list.combo->addItem(stored, entryData(list.files.size(), stored));
            list.files << stored;
            list.ownFile = true;
            selected = 1;
        }
        const QList<RingSignals::Entry> entries = RingSignals::entries();
        // The players' rule: without a stored choice, the first ringer marked for this list.
        const int marked = RingSignals::firstMarked(entries, list.teamTelephony);
        for (int i = 0; i < entries.size(); ++i) {
            const RingSignals::Entry& entry = entries.at(i);
            const QString text
                = entry.description.compare(QLatin1String("standard ring signal"), Qt::CaseInsensitive) == 0
                ? tr("Standard ring signal")
                : entry.description;
            list.combo->addItem(text, entryData(list.files.size(), entry.file));
            list.files << entry.file;
            const bool wanted = stored.isEmpty() ? i == marked : entry.file == stored;
            // An own file has already set selected to 1, and the first match wins among the
            // signals.
            if (wanted && selected < 0)
                selected = list.combo->count() - 1;
        }
        if (!list.teamTelephony && entries.isEmpty())
            m_Form->ringSignalBox->setEnabled(false);
        if (selected >= 0) {
            list.combo->setCurrentIndex(selected);
            list.remembered = selected;
        }
    }

    // Connected only after filling, so neither the entries added nor the initial choice count as
    // an edit or open the file dialog.
    ZU_CONNECT(list.combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SoundsHandler::ringerChanged);
    ZU_CONNECT(list.preview, &QPushButton::pressed, this, &SoundsHandler::playRingSignal);
    // Calls that began before this window opened were announced before the connection existed, so
    // the engine is asked directly.
    list.preview->setEnabled(!m_Calls || m_Calls->getCalls().isEmpty());
}

// Lets one slot serve both lists: the sender, a combo box or a preview button, tells which list is
// meant. Called directly rather than by a signal, sender() is null and so is the result.
SoundsHandler::RingList* SoundsHandler::listOf(QObject* widget)
{
    for (RingList* list : {&m_Ring, &m_TeamTelephony}) {
        if (widget && (widget == list->combo || widget == list->preview))
            return list;
    }
    return nullptr;
}

void SoundsHandler::changed()
{
    emit enableSave(true);
}

void SoundsHandler::ringerChanged()
{
    RingList* list = listOf(sender());
    if (!list)
        return;
    const int index = list->combo->currentIndex();
    if (index > 0) {
        // The last real choice, to which the combo box returns when the file dialog is cancelled
        // or gives no usable file.
        list->remembered = index;
        changed();
    } else if (index == 0) {
        chooseOtherFile(*list);
    }
}

void SoundsHandler::chooseOtherFile(RingList& list)
{
    if (m_FileDialog)
        return;
    auto* dialog = new Dialogs::FileDialog(list.combo, Dialogs::FileDialog::OpenSound, QString());
    // Row 1 holds the own file if there is one, otherwise the first ring signal, which isOwnFile()
    // turns down. A missing row gives an empty path and is turned down as well.
    m_FileDialog = dialog;
    // Start beside the user's own file; the theme's sounds are no directory of the desktop's.
    const QString first = list.combo->itemData(1).toList().value(1).toString();
    if (isOwnFile(first))
        dialog->setInitialDirectory(QFileInfo(first).absolutePath());
    // Points at a member of this handler. The connections below have the handler as their context
    // and end with it, so the pointer cannot outlive what it points to.
    RingList* chosenFor = &list;
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, [this, chosenFor, dialog](const QString& path) {
        dialog->deleteLater();
        onFileChosen(*chosenFor, path);
    });
    ZU_CONNECT(dialog, &Dialogs::FileDialog::cancelled, this, [this, chosenFor, dialog] {
        dialog->deleteLater();
        returnToRemembered(*chosenFor);
    });
    dialog->open();
}

// Puts the chosen file at row 1, in place of an earlier own file. A path that is no existing
// regular file changes nothing and brings the previous choice back.
void SoundsHandler::onFileChosen(RingList& list, const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        returnToRemembered(list);
        return;
    }
    {
        const QSignalBlocker blocker(list.combo);
        if (list.ownFile) {
            // The earlier own file gives way to the new one.
            const int index = list.combo->itemData(1).toList().value(0).toInt();
            list.combo->removeItem(1);
            // The new file takes over the old one's index, so the indices held by the other
            // entries stay valid and the list does not grow.
            list.files[index] = path;
            list.combo->insertItem(1, path, entryData(index, path));
        } else {
            // Every ring signal stays offered; the user's file comes first.
            list.combo->insertItem(1, path, entryData(list.files.size(), path));
            list.files << path;
            list.ownFile = true;
        }
    }
    // Outside the blocker on purpose: moving from row 0 to row 1 runs ringerChanged(), which
    // remembers the row and enables saving.
    list.combo->setCurrentIndex(1);
}

// Signals are blocked because going back to the old row is no edit and must not enable saving.
void SoundsHandler::returnToRemembered(RingList& list)
{
    const QSignalBlocker blocker(list.combo);
    list.combo->setCurrentIndex(list.remembered);
}

// Row 0 carries no data, so it yields an empty path, which the callers take as no choice.
QString SoundsHandler::currentFile(const RingList& list) const
{
    const QVariantList data = list.combo->currentData(Qt::UserRole).toList();
    if (data.size() != 2)
        return QString();
    return list.files.value(data.at(0).toInt());
}

void SoundsHandler::soundEventSelected()
{
    m_Form->previewSoundEvent->setEnabled(true);
}

void SoundsHandler::playSoundEvent()
{
    for (QListWidgetItem* item : m_Form->soundEventsWidget->selectedItems()) {
        // The incoming call plays the ringer last loaded or saved, not one just picked in the
        // combo box. An unknown index gives an empty path and plays nothing.
        const QString file = m_Ring.files.value(item->data(Qt::UserRole).toInt());
        if (!file.isEmpty())
            TemporaryFilePlayer::playFile(file, this, true);
    }
}

void SoundsHandler::playRingSignal()
{
    RingList* list = listOf(sender());
    if (!list || list->combo->currentData(Qt::UserRole).toList().isEmpty())
        return;
    switchOutputForPreview();
    const QString file = currentFile(*list);
    if (!file.isEmpty())
        TemporaryFilePlayer::playFile(file, this, true);
}

void SoundsHandler::switchOutputForPreview()
{
    if (!m_Audio)
        return;
    // Only the first preview records the devices; a second one would otherwise record those the
    // first had set, and cancelling could not restore the originals.
    if (!m_Previewed) {
        m_Previewed = true;
        m_OutputBeforePreview = m_Audio->outputDevice();
        m_RingBeforePreview = m_Audio->ringDevice();
    }
    // "Use Output Device" rings where calls play. The preview rings on the output device, so the
    // ringing device gives way to it until the window saves or cancels.
    QByteArray device = m_Form->ringDeviceSelect->currentData(Qt::UserRole).toByteArray();
    // The ringing device chosen on the form comes first, saved or not; an empty one means the
    // playback device is used.
    if (device.isEmpty())
        device = m_Form->playbackSelect->currentData(Qt::UserRole).toByteArray();
    m_Audio->setOutputDevice(device);
    m_Audio->setRingDevice(QByteArray());
}

void SoundsHandler::saveSettings()
{
    QListWidget* events = m_Form->soundEventsWidget;
    Vorn::writeSetting(
        SettingsCatalogue::IncomingMessageSoundEnabled, events->item(IncomingMessageRow)->checkState() == Qt::Checked);
    Vorn::writeSetting(
        SettingsCatalogue::IncomingCallSoundEnabled, events->item(IncomingCallRow)->checkState() == Qt::Checked);

    // A list left on no ring signal keeps what was stored.
    const QString ringer = currentFile(m_Ring);
    if (!ringer.isEmpty()) {
        Vorn::writeSetting(SettingsCatalogue::DefaultRinger, ringer);
        // Keeps the event list in step: previewing the incoming call after this save plays the new
        // ringer.
        m_Ring.files[events->item(IncomingCallRow)->data(Qt::UserRole).toInt()] = ringer;
    }
    if (m_TeamTelephonyEnabled) {
        const QString alert = currentFile(m_TeamTelephony);
        if (!alert.isEmpty())
            Vorn::writeSetting(SettingsCatalogue::DefaultTeamTelephonyRinger, alert);
    }
}

// Without a preview the devices were not touched here, so there is nothing to restore.
void SoundsHandler::cancelSettings()
{
    // The sounds return to the ringing device, which the output device took them from. A save
    // has the media engine's settings apply the stored devices instead.
    if (m_Previewed && m_Audio) {
        m_Audio->setOutputDevice(m_OutputBeforePreview);
        m_Audio->setRingDevice(m_RingBeforePreview);
    }
}

void SoundsHandler::onActiveCalls(bool anyCalls)
{
    m_Form->previewRingSignal->setEnabled(!anyCalls);
}

} // namespace Preferences
