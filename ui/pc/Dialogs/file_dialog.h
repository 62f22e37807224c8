#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

namespace Dialogs {

class FileDialog;

// Told of each file dialog as it appears; the tests answer dialogs through it.
class FileDialogWatcher
{
public:
    virtual void fileDialogShown(FileDialog* fileDialog, QFileDialog* dialog) = 0;

protected:
    ~FileDialogWatcher() = default;
};

// Asks for a file to open or a name to save under without blocking the caller: open() shows the
// desktop's file dialog and returns at once; the chosen path arrives later through fileSelected(),
// queued to the next event-loop turn; a cancel comes the same way through cancelled(). The object
// goes away with its owner; destroying it closes a dialog that is still open, and nothing is
// reported afterwards. Every dialog starts in a folder of the user's (startDirectory()): never in the
// program's private data folder, which is the process's working directory once the logs were cleared.
class FileDialog : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        OpenAnyFile = 0,
        OpenImage = 1,
        OpenCsv = 2,
        SaveAnyFile = 3,
        SaveCsv = 4,
        OpenSound = 5, // a WAV file, starting in the initial directory
    };

    // A mode outside the table opens any existing file.
    FileDialog(QWidget* owner, int mode, const QString& defaultName);
    ~FileDialog() override;

    // Where the save and sound dialogs start (startDirectory()); the others start in the user's folder.
    void setInitialDirectory(const QString& directory);
    // Shows the dialog, modal to the owner's window. Once per object.
    void open();

    QWidget* owner() const { return m_Owner.data(); }
    int mode() const { return m_Mode; }
    QString defaultName() const { return m_DefaultName; }
    // The dialog while it is shown; null before open() and once it has closed.
    QFileDialog* dialog() const;

    static bool isSaveMode(int mode);
    // Where a dialog asked to start in directory opens: there, unless it is empty or lies inside the
    // program's data folder; then the user's documents folder, or the home folder without one.
    static QString startDirectory(const QString& directory);
    // The name filter of a mode; empty for none.
    static QString nameFilter(int mode);
    // One watcher at a time (null for none); returns the one it replaces.
    static FileDialogWatcher* setWatcher(FileDialogWatcher* watcher);

signals:
    void fileSelected(const QString& path);
    void cancelled();

private:
    void onFileChosen(const QString& path);
    void onCancelled();
    void onOwnerDestroyed();

    QPointer<QWidget> m_Owner;
    int m_Mode;
    QString m_DefaultName;
    QString m_InitialDirectory;
    QPointer<QFileDialog> m_Dialog;
    bool m_Opened = false;
    bool m_OwnerGone = false;
};

} // namespace Dialogs
