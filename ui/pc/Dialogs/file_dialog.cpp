/*
 * Runs one file dialog per object and hands its result on through queued signals. open() builds
 * the dialog from the mode, connects it and shows it; the choice or the cancel then comes back
 * through the event loop to a private slot, which passes it on unless the owner has gone. The
 * watcher is shared by all objects of the class and is called from within open(). The dialog
 * deletes itself after it finishes, so m_Dialog is a guarded pointer that turns null by itself.
 */
#include "Dialogs/file_dialog.h"

#include "vorn/utils/path.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace Dialogs {

namespace {

FileDialogWatcher*& currentWatcher()
{
    static FileDialogWatcher* watcher = nullptr;
    return watcher;
}

} // namespace

FileDialogWatcher* FileDialog::setWatcher(FileDialogWatcher* watcher)
{
    return std::exchange(currentWatcher(), watcher);
}

// The owner does not become the QObject parent; its destroyed signal is what ends this object.
// Without an owner, the creator has to delete it.
FileDialog::FileDialog(QWidget* owner, int mode, const QString& defaultName)
    : m_Owner(owner)
    , m_Mode(mode)
    , m_DefaultName(defaultName)
{
    if (owner)
        ZU_CONNECT(owner, &QObject::destroyed, this, &FileDialog::onOwnerDestroyed);
}

FileDialog::~FileDialog()
{
    // The dialog is the owner's child; it would outlive us and could still be accepted.
    delete m_Dialog.data();
}

void FileDialog::setInitialDirectory(const QString& directory)
{
    m_InitialDirectory = directory;
}

QFileDialog* FileDialog::dialog() const
{
    return m_Dialog.data();
}

bool FileDialog::isSaveMode(int mode)
{
    return mode == SaveAnyFile || mode == SaveCsv;
}

QString FileDialog::startDirectory(const QString& directory)
{
    const QString data = Vorn::Utils::Path::writableDataPath();
    // Canonical paths resolve symbolic links and "..", so a link into the data folder counts as
    // inside. A path that does not exist has no canonical form and counts as outside.
    const auto inside = [](const QString& path, const QString& folder) {
        const QString canonicalPath = QFileInfo(path).canonicalFilePath();
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
            return false;
        // The added slash keeps a sibling out: "/home/u/app2" starts with "/home/u/app" but is not
        // in it.
        return canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
    };
    if (!directory.isEmpty() && !(!data.isEmpty() && inside(directory, data)))
        return directory;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && !inside(documents, data))
        return documents;
    return QDir::homePath();
}

QString FileDialog::nameFilter(int mode)
{
    switch (mode) {
    case OpenImage:
        return QStringLiteral("*.png *.jpg *.gif");
    case OpenCsv:
    case SaveCsv:
        return QStringLiteral("*.csv");
    case OpenSound:
        return tr("Sound files (*.wav)");
    default:
        return QString();
    }
}

void FileDialog::open()
{
    if (m_Opened) {
        ZU_LOG_WARNING << "file dialog already opened, mode " << m_Mode;
        return;
    }
    // Stays set after the dialog closes, so a second choice needs a new object.
    m_Opened = true;

    auto* dialog = new QFileDialog(m_Owner.data());
    m_Dialog = dialog;
    const QString filter = nameFilter(m_Mode);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    // Without a folder of its own the dialog would open in the working directory.
    const bool ownFolder = isSaveMode(m_Mode) || m_Mode == OpenSound;
    dialog->setDirectory(startDirectory(ownFolder ? m_InitialDirectory : QString()));
    if (isSaveMode(m_Mode)) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(m_DefaultName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (m_Mode == OpenSound)
            dialog->setWindowTitle(tr("Open Sound File"));
    }
    // Queued, as a report from another thread would be: the caller never hears of the choice
    // inside the dialog's own accept, and not at all once this object is gone.
    ZU_CONNECT(dialog, &QFileDialog::fileSelected, this, &FileDialog::onFileChosen, Qt::QueuedConnection);
    ZU_CONNECT(dialog, &QDialog::rejected, this, &FileDialog::onCancelled, Qt::QueuedConnection);
    // Deletion waits for the event loop, as the dialog is still inside its own code when it emits
    // finished. The queued results carry a copy of the path and are addressed to this object, so
    // they do not need the dialog any more.
    ZU_CONNECT(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->setWindowModality(m_Owner ? Qt::WindowModal : Qt::NonModal);
    dialog->show();
    // Called last, when the dialog is connected and visible. A watcher may answer it right here;
    // the result still arrives after open() has returned.
    if (FileDialogWatcher* watcher = currentWatcher())
        watcher->fileDialogShown(this, dialog);
}

void FileDialog::onFileChosen(const QString& path)
{
    // A choice still on its way when the owner went belongs to nobody.
    if (!m_OwnerGone)
        emit fileSelected(path);
}

void FileDialog::onCancelled()
{
    if (!m_OwnerGone)
        emit cancelled();
}

// Runs in the middle of the owner's destruction, so the object only marks itself and is deleted
// later. Queued results can be delivered before that, which is why the slots test the flag.
void FileDialog::onOwnerDestroyed()
{
    m_OwnerGone = true;
    deleteLater();
}

} // namespace Dialogs
