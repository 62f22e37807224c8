#pragma once

#include "Dialogs/file_dialog.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace Vorn {
namespace Models {
class TimelineEntryVoiceMail;
}
} // namespace Vorn

namespace Utils {

// The history menu's entries for the media of one voice mail: "Open" for a fax, else "Pause" while
// it plays or "Play", and "Save As...", which asks where (without blocking) and lets the entry write
// its copy there.
class VoiceMailMenuEntries : public QObject
{
    Q_OBJECT
public:
    // The save dialog is modal to the owner's window.
    VoiceMailMenuEntries(QWidget* dialogOwner, QObject* parent);

    // Inserts the entries before `before`, as children of the menu; the first of them.
    QAction* insertPlaybackEntry(QMenu* menu, Vorn::Models::TimelineEntryVoiceMail* entry, QAction* before);
    QAction* insertSaveEntry(QMenu* menu, Vorn::Models::TimelineEntryVoiceMail* entry, QAction* before);

private:
    void saveAs(Vorn::Models::TimelineEntryVoiceMail* entry);

    QPointer<QWidget> m_DialogOwner;
    QPointer<Dialogs::FileDialog> m_SaveDialog;
};

} // namespace Utils
