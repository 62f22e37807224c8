/*
 * Builds menu entries that act on one voice mail and runs the dialog for saving it. The playback
 * entry is chosen from the voice mail's state when the menu is built and is connected straight to
 * the voice mail. Saving takes a longer path, from the menu through a queued call to the dialog
 * and then to the voice mail, which may be destroyed at any point on the way. Each of these steps
 * therefore holds a guarded pointer and checks it first.
 */
#include "Utils/menus/voice_mail_menu_entries.h"

#include "Dialogs/file_dialog.h"
#include "vorn/models/timeline_entry_voice_mail.h"

#include <QAction>
#include <QMenu>

namespace Utils {

using Vorn::Models::TimelineEntryVoiceMail;

VoiceMailMenuEntries::VoiceMailMenuEntries(QWidget* dialogOwner, QObject* parent)
    : QObject(parent)
    , m_DialogOwner(dialogOwner)
{
}

QAction* VoiceMailMenuEntries::insertPlaybackEntry(QMenu* menu, TimelineEntryVoiceMail* entry, QAction* before)
{
    QAction* action = nullptr;
    if (entry->getItemSubType() == TimelineEntryVoiceMail::Fax) {
        action = new QAction(tr("Open"), menu);
        // The voice mail is the receiver, so Qt drops the connection if it is destroyed while the
        // menu is open.
        connect(action, &QAction::triggered, entry, &TimelineEntryVoiceMail::openFaxMessage);
    } else if (entry->getMediaState() == TimelineEntryVoiceMail::MediaPlaying) {
        action = new QAction(tr("Pause"), menu);
        connect(action, &QAction::triggered, entry, &TimelineEntryVoiceMail::pauseMedia);
    } else {
        action = new QAction(tr("Play"), menu);
        // While the media is still loading the entry stays visible but cannot be chosen.
        action->setEnabled(entry->getMediaState() != TimelineEntryVoiceMail::MediaLoading);
        connect(action, &QAction::triggered, entry, &TimelineEntryVoiceMail::playMedia);
    }
    menu->insertAction(before, action);
    return action;
}

QAction* VoiceMailMenuEntries::insertSaveEntry(QMenu* menu, TimelineEntryVoiceMail* entry, QAction* before)
{
    auto* action = new QAction(tr("Save As..."), menu);
    const QPointer<TimelineEntryVoiceMail> guarded(entry);
    // Queued: the dialog opens once the menu has closed.
    connect(
        action, &QAction::triggered, this,
        [this, guarded] {
            if (guarded)
                saveAs(guarded);
        },
        Qt::QueuedConnection);
    menu->insertAction(before, action);
    return action;
}

void VoiceMailMenuEntries::saveAs(TimelineEntryVoiceMail* entry)
{
    // Only one save dialog exists at a time. One left over from an earlier call is deleted here,
    // and deleting null does nothing.
    delete m_SaveDialog.data();
    m_SaveDialog = new Dialogs::FileDialog(m_DialogOwner, Dialogs::FileDialog::SaveAnyFile, entry->suggestedFileName());
    m_SaveDialog->setParent(this);
    const QPointer<TimelineEntryVoiceMail> guarded(entry);
    connect(m_SaveDialog, &Dialogs::FileDialog::fileSelected, this, [this, guarded](const QString& path) {
        if (guarded)
            guarded->saveMedia(path);
        // Deferred, because the dialog is still emitting the signal that runs this lambda.
        m_SaveDialog->deleteLater();
    });
    m_SaveDialog->open();
}

} // namespace Utils
