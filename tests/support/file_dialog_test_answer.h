#pragma once

#include "Dialogs/file_dialog.h"

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Dialogs {

// Answers the program's file dialogs in a test (it watches them, Dialogs::FileDialogWatcher). While one lives, each
// file dialog that opens takes the next queued answer, which runs on the event-loop turn after the dialog appeared, and
// every dialog is recorded as it looked. Dialogs that appear when no answer is left stay open. An answer that cannot be
// given (choosing a file that an open dialog would refuse) cancels the dialog and is marked not answered, so a wrong
// expectation fails instead of hanging.
//
//     Dialogs::FileDialogTestAnswer answer;
//     answer.choose(dir.filePath("colors.csv"));
//     fileDialog->open();
//     QTRY_COMPARE(spy.count(), 1);
class FileDialogTestAnswer final : private FileDialogWatcher
{
public:
    struct Shown
    {
        int mode = -1;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        QStringList nameFilters;
        QString directory;
        // What the file name field held when the dialog appeared.
        QStringList selectedFiles;
        bool confirmsOverwrite = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* parent = nullptr;
        // The replace question of a save dialog came up.
        bool overwriteAsked = false;
        // False while the answer is pending, or when it could not be given.
        bool answered = false;
    };
    // A free answer; return false when it could not be given.
    using Action = std::function<bool(QFileDialog*)>;

    FileDialogTestAnswer();
    ~FileDialogTestAnswer();
    FileDialogTestAnswer(const FileDialogTestAnswer&) = delete;
    FileDialogTestAnswer& operator=(const FileDialogTestAnswer&) = delete;

    // Types the path into the dialog and accepts it. A save dialog that asks whether to replace an
    // existing file gets replaceAnswer (Yes or No).
    FileDialogTestAnswer& choose(const QString& path, QMessageBox::StandardButton replaceAnswer = QMessageBox::Yes);
    FileDialogTestAnswer& cancel();
    // Leaves the next dialog open, so that a test can act on it itself.
    FileDialogTestAnswer& leaveOpen();
    FileDialogTestAnswer& run(Action action);

    const QList<Shown>& shown() const { return m_Shown; }
    int pendingAnswers() const { return m_Answers.size(); }

private:
    void fileDialogShown(FileDialog* fileDialog, QFileDialog* dialog) override;

    // An answer with the index of the dialog it answers.
    using Step = std::function<bool(QFileDialog*, int)>;

    bool accept(QFileDialog* dialog, const QString& path, QMessageBox::StandardButton replaceAnswer, int index);

    QList<Step> m_Answers;
    QList<Shown> m_Shown;
    // Parent of the pending answer calls: they die with the seam.
    std::unique_ptr<QObject> m_Pending;
    FileDialogWatcher* m_Previous;
};

} // namespace Dialogs
