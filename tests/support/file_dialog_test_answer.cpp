/*
 * Plays queued answers against the file dialogs that the watcher hook reports. The hook first
 * records how the dialog looks, then takes the front answer and posts it on a zero timer, which
 * fires once the dialog's event loop runs. The dialog's index in m_Shown ties the later outcome to
 * its record. Construction installs the object as watcher and destruction puts the previous one
 * back, so nested instances must end in reverse order.
 */
#include "support/file_dialog_test_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace Dialogs {

namespace {

// The replace question a save dialog shows over itself, once it is up.
QMessageBox* replaceQuestion(QFileDialog* dialog)
{
    // A modal box with another parent is not this dialog's question and stays untouched.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->parentWidget() == dialog ? box : nullptr;
}

} // namespace

FileDialogTestAnswer::FileDialogTestAnswer()
    : m_Pending(std::make_unique<QObject>())
    , m_Previous(FileDialog::setWatcher(this))
{
}

FileDialogTestAnswer::~FileDialogTestAnswer()
{
    FileDialog::setWatcher(m_Previous);
}

FileDialogTestAnswer& FileDialogTestAnswer::choose(const QString& path, QMessageBox::StandardButton replaceAnswer)
{
    m_Answers.append([this, path, replaceAnswer](
                         QFileDialog* dialog, int index) { return accept(dialog, path, replaceAnswer, index); });
    return *this;
}

FileDialogTestAnswer& FileDialogTestAnswer::cancel()
{
    return run([](QFileDialog* dialog) {
        dialog->reject();
        return true;
    });
}

FileDialogTestAnswer& FileDialogTestAnswer::leaveOpen()
{
    // Uses up a place in the queue: the next answer goes to the following dialog.
    return run([](QFileDialog*) { return true; });
}

FileDialogTestAnswer& FileDialogTestAnswer::run(Action action)
{
    m_Answers.append([action = std::move(action)](QFileDialog* dialog, int) { return action(dialog); });
    return *this;
}

bool FileDialogTestAnswer::accept(
    QFileDialog* dialog, const QString& path, QMessageBox::StandardButton replaceAnswer, int index)
{
    // An open dialog refuses a missing file with a blocking message of its own.
    if (dialog->fileMode() == QFileDialog::ExistingFile && !QFileInfo(path).isFile())
        return false;

    // The replace question runs its own event loop inside accept(); answer it from there.
    QPointer<QFileDialog> guard(dialog);
    // Polls because accept() below does not return while the question is up.
    auto* watcher = new QTimer(m_Pending.get());
    watcher->setInterval(10);
    QObject::connect(watcher, &QTimer::timeout, watcher, [this, guard, replaceAnswer, index, watcher] {
        QMessageBox* box = guard ? replaceQuestion(guard) : nullptr;
        if (!box)
            return;
        m_Shown[index].overwriteAsked = true;
        if (QAbstractButton* button = box->button(replaceAnswer))
            button->click();
        else
            box->reject();
        watcher->stop();
    });
    watcher->start();
    dialog->selectFile(path);
    // The file dialog's own accept() checks the name; it is only reachable through the base.
    static_cast<QDialog*>(dialog)->accept();
    delete watcher;
    // True even after No, which leaves the file dialog open.
    return true;
}

void FileDialogTestAnswer::fileDialogShown(FileDialog* fileDialog, QFileDialog* dialog)
{
    Shown shown;
    shown.mode = fileDialog->mode();
    shown.acceptMode = dialog->acceptMode();
    shown.fileMode = dialog->fileMode();
    shown.nameFilters = dialog->nameFilters();
    shown.directory = dialog->directory().absolutePath();
    shown.selectedFiles = dialog->selectedFiles();
    shown.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    shown.modality = dialog->windowModality();
    shown.parent = dialog->parentWidget();
    // Records are only appended, so the index stays valid while later dialogs grow the list.
    const int index = m_Shown.size();
    m_Shown.append(shown);
    if (m_Answers.isEmpty())
        return;

    QPointer<QFileDialog> guard(dialog);
    // takeFirst() runs now, not when the timer fires: with two answers queued, dialog 0 gets the
    // first and dialog 1 the second even if both open before either runs.
    QTimer::singleShot(0, m_Pending.get(), [this, guard, index, action = m_Answers.takeFirst()] {
        if (!guard)
            return;
        const bool answered = action(guard, index);
        m_Shown[index].answered = answered;
        // The action may have deleted the dialog, so the guard is tested again.
        if (!answered && guard)
            guard->reject();
    });
}

} // namespace Dialogs
