/*
 * Checks FileDialog, which opens a QFileDialog for one of several modes and reports the chosen
 * file by a signal. A FileDialogTestAnswer, set up before open(), answers the dialog and records
 * how it was shown; the other tests select and accept in the QFileDialog themselves. Reports
 * arrive from the event loop, after accept() or reject() has returned, so tests first look for
 * silence and then wait with the QTRY macros. Nearly all the objects are made with new and given
 * m_Owner, and they end with it or in a later turn of the event loop.
 */
#include "Dialogs/file_dialog.h"
#include "support/file_dialog_test_answer.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/utils/path.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using Dialogs::FileDialog;
using Dialogs::FileDialogTestAnswer;

// Needed to carry the two enums through addColumn and QFETCH, which store the columns by metatype.
Q_DECLARE_METATYPE(QFileDialog::AcceptMode)
Q_DECLARE_METATYPE(QFileDialog::FileMode)

class TstFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void choiceIsReportedOnceAndLater_data();
    void choiceIsReportedOnceAndLater();
    void cancelReportsNothing();
    void soundDialogStartsInItsDirectoryAndReportsACancel();
    void saveOverExistingFileAsks_data();
    void saveOverExistingFileAsks();
    void openRefusesMissingFile();
    void neverStartsInTheDataFolder_data();
    void neverStartsInTheDataFolder();

    // Going away while the dialog is open.
    void destroyedWhileOpenClosesTheDialog();
    void destroyedAfterChoiceReportsNothing();
    void ownerDestroyedWhileOpen();
    void withoutOwner();
    void secondOpenIsIgnored();

private:
    QString makeFile(const QString& name);

    // The owner stands after the directory so that it would also be destroyed first; cleanup()
    // keeps the same order.
    std::unique_ptr<QTemporaryDir> m_Dir;
    std::unique_ptr<QWidget> m_Owner;
};

// Each test gets an empty directory and a new owner, so neither files nor dialogs carry over. A
// QVERIFY that fails here makes Qt Test skip the test function.
void TstFileDialog::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
    m_Owner = std::make_unique<QWidget>();
}

void TstFileDialog::cleanup()
{
    // The order matters: the owner goes first and takes its dialogs along, then the pending
    // deletions are carried out, and only then is the directory removed, so that no dialog is left
    // looking at it.
    m_Owner.reset();
    // The dialogs delete themselves later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Dir.reset();
}

// Makes a file of one byte in the test's directory and returns its path, or an empty string if it
// could not be written. The file is closed when the QFile goes out of scope, before the caller
// uses the path.
QString TstFileDialog::makeFile(const QString& name)
{
    const QString path = m_Dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
        return QString();
    return path;
}

// The modes are given as bare numbers, which pins the values that callers pass. The last column
// tells whether the mode takes up the offered name and the initial directory: here the two saving
// modes do and the opening ones do not.
void TstFileDialog::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QFileDialog::AcceptMode>("acceptMode");
    QTest::addColumn<QFileDialog::FileMode>("fileMode");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<bool>("usesNameAndDirectory");

    const QStringList any {QStringLiteral("All Files (*)")};
    const QStringList csv {QStringLiteral("*.csv")};
    QTest::newRow("0 open any") << 0 << QFileDialog::AcceptOpen << QFileDialog::ExistingFile << any << false;
    QTest::newRow("1 open image") << 1 << QFileDialog::AcceptOpen << QFileDialog::ExistingFile
                                  << QStringList {QStringLiteral("*.png *.jpg *.gif")} << false;
    QTest::newRow("2 open csv") << 2 << QFileDialog::AcceptOpen << QFileDialog::ExistingFile << csv << false;
    QTest::newRow("3 save any") << 3 << QFileDialog::AcceptSave << QFileDialog::AnyFile << any << true;
    QTest::newRow("4 save csv") << 4 << QFileDialog::AcceptSave << QFileDialog::AnyFile << csv << true;
    // 7 stands for a number outside the known modes: it must behave like mode 0 and open any
    // existing file, never save.
    QTest::newRow("unknown opens") << 7 << QFileDialog::AcceptOpen << QFileDialog::ExistingFile << any << false;
}

void TstFileDialog::modes()
{
    QFETCH(int, mode);
    QFETCH(QFileDialog::AcceptMode, acceptMode);
    QFETCH(QFileDialog::FileMode, fileMode);
    QFETCH(QStringList, filters);
    QFETCH(bool, usesNameAndDirectory);

    // The answer has to be in place before open(). It is given later, from the event loop, which
    // is why the dialog can still be found visible right after open().
    FileDialogTestAnswer answer;
    answer.cancel();
    auto* fileDialog = new FileDialog(m_Owner.get(), mode, QStringLiteral("notes.csv"));
    fileDialog->setInitialDirectory(m_Dir->path());
    QVERIFY(!fileDialog->dialog());
    fileDialog->open();
    QVERIFY(fileDialog->dialog());
    QVERIFY(fileDialog->dialog()->isVisible());

    QCOMPARE(answer.shown().size(), 1);
    const FileDialogTestAnswer::Shown shown = answer.shown().at(0);
    QCOMPARE(shown.mode, mode);
    QCOMPARE(shown.acceptMode, acceptMode);
    QCOMPARE(shown.fileMode, fileMode);
    QCOMPARE(shown.nameFilters, filters);
    QCOMPARE(shown.confirmsOverwrite, true);
    QCOMPARE(shown.parent, m_Owner.get());
    QCOMPARE(shown.modality, Qt::WindowModal);
    const QString expectedDirectory = QFileInfo(m_Dir->path()).canonicalFilePath();
    // Comparing the match with the flag checks both directions: a saving mode has to start in the
    // directory, and an opening mode must not. Both paths are made canonical because the temporary
    // directory may be reached through a symbolic link.
    QCOMPARE(QFileInfo(shown.directory).canonicalFilePath() == expectedDirectory, usesNameAndDirectory);
    const QString offeredName = shown.selectedFiles.isEmpty() ? QString() : shown.selectedFiles.at(0);
    QCOMPARE(QFileInfo(offeredName).fileName() == QLatin1String("notes.csv"), usesNameAndDirectory);
    // The folder is made canonical rather than the file: notes.csv does not exist, and
    // canonicalFilePath() is empty for a missing file.
    if (usesNameAndDirectory)
        QCOMPARE(QFileInfo(QFileInfo(offeredName).path()).canonicalFilePath(), expectedDirectory);
}

// The opening modes need a file that exists, while the saving modes name a new one so that no
// question about overwriting comes between.
void TstFileDialog::choiceIsReportedOnceAndLater_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("existing");
    QTest::newRow("open any") << 0 << true;
    QTest::newRow("open image") << 1 << true;
    QTest::newRow("open csv") << 2 << true;
    QTest::newRow("save any") << 3 << false;
    QTest::newRow("save csv") << 4 << false;
}

void TstFileDialog::choiceIsReportedOnceAndLater()
{
    QFETCH(int, mode);
    QFETCH(bool, existing);

    // One picture serves all the opening modes, the CSV one included: the name filter limits what
    // is listed, not what may be selected by its path.
    const QString path
        = existing ? makeFile(QStringLiteral("picture.png")) : m_Dir->filePath(QStringLiteral("out.csv"));
    QVERIFY(!path.isEmpty());
    auto* fileDialog = new FileDialog(m_Owner.get(), mode, QStringLiteral("out.csv"));
    QSignalSpy selected(fileDialog, &FileDialog::fileSelected);
    fileDialog->open();
    QPointer<QFileDialog> dialog = fileDialog->dialog();
    QVERIFY(dialog);

    dialog->selectFile(path);
    // QFileDialog::accept() is protected; it is public in QDialog, and being virtual it still runs
    // the file dialog's own version.
    static_cast<QDialog*>(dialog.data())->accept();
    // Never from inside the dialog's own accept.
    QCOMPARE(selected.count(), 0);
    QTRY_COMPARE(selected.count(), 1);
    const QFileInfo reported(selected.at(0).at(0).toString());
    QCOMPARE(reported.fileName(), QFileInfo(path).fileName());
    // Only the folders are compared as canonical paths, since out.csv is never written and would
    // have none.
    QCOMPARE(QFileInfo(reported.path()).canonicalFilePath(), QFileInfo(m_Dir->path()).canonicalFilePath());
    QTRY_VERIFY(!dialog);
    QVERIFY(!fileDialog->dialog());
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(selected.count(), 1);
}

// In the CSV mode a cancelled dialog closes and fileSelected stays silent; no empty path is sent
// in its place.
void TstFileDialog::cancelReportsNothing()
{
    FileDialogTestAnswer answer;
    answer.cancel();
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::OpenCsv, QString());
    QSignalSpy selected(fileDialog, &FileDialog::fileSelected);
    fileDialog->open();
    QPointer<QFileDialog> dialog = fileDialog->dialog();
    QTRY_VERIFY(answer.shown().at(0).answered);
    QTRY_VERIFY(!dialog);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(selected.count(), 0);
}

// The sound mode differs from the other opening modes in two ways: it starts in the initial
// directory, and the test expects a cancelled signal from it. leaveOpen() keeps the helper from
// answering, so the test can reject the dialog itself and watch when the signal comes.
void TstFileDialog::soundDialogStartsInItsDirectoryAndReportsACancel()
{
    FileDialogTestAnswer answer;
    answer.leaveOpen();
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::OpenSound, QString());
    fileDialog->setInitialDirectory(m_Dir->path());
    QSignalSpy selected(fileDialog, &FileDialog::fileSelected);
    QSignalSpy cancelled(fileDialog, &FileDialog::cancelled);
    fileDialog->open();
    QPointer<QFileDialog> dialog = fileDialog->dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Sound File"));
    const FileDialogTestAnswer::Shown shown = answer.shown().at(0);
    QCOMPARE(shown.fileMode, QFileDialog::ExistingFile);
    QCOMPARE(shown.nameFilters, QStringList {QStringLiteral("Sound files (*.wav)")});
    QCOMPARE(QFileInfo(shown.directory).canonicalFilePath(), QFileInfo(m_Dir->path()).canonicalFilePath());

    dialog->reject();
    // Never from inside the dialog's own reject.
    QCOMPARE(cancelled.count(), 0);
    QTRY_COMPARE(cancelled.count(), 1);
    QTRY_VERIFY(!dialog);
    QCOMPARE(selected.count(), 0);
}

// "reports" is the number of fileSelected signals the reply must lead to: one for replacing the
// file, none for keeping it.
void TstFileDialog::saveOverExistingFileAsks_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("reports");
    QTest::newRow("replace") << int(QMessageBox::Yes) << 1;
    QTest::newRow("keep") << int(QMessageBox::No) << 0;
}

void TstFileDialog::saveOverExistingFileAsks()
{
    QFETCH(int, reply);
    QFETCH(int, reports);

    // The file has to exist already, as the dialog asks only before overwriting something.
    const QString path = makeFile(QStringLiteral("colors.csv"));
    FileDialogTestAnswer answer;
    // The second argument is the helper's reply to the overwrite question, not to the file dialog.
    answer.choose(path, QMessageBox::StandardButton(reply));
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::SaveCsv, QStringLiteral("colors.csv"));
    QSignalSpy selected(fileDialog, &FileDialog::fileSelected);
    fileDialog->open();
    QTRY_VERIFY(answer.shown().at(0).answered);
    QVERIFY(answer.shown().at(0).overwriteAsked);
    // An expected report can be waited for and ends the wait as soon as it arrives; a missing one
    // can only be shown by letting some time pass.
    if (reports) {
        QTRY_COMPARE(selected.count(), reports);
    } else {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(20);
    }
    QCOMPARE(selected.count(), reports);
    // Kept: the dialog waits for another name.
    QCOMPARE(bool(fileDialog->dialog()), reports == 0);
}

// A path to a file that does not exist must not be reported, although the helper offers it as its
// choice. The dialog goes away with "answered" still false: the choice was never taken.
void TstFileDialog::openRefusesMissingFile()
{
    FileDialogTestAnswer answer;
    answer.choose(m_Dir->filePath(QStringLiteral("missing.csv")));
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::OpenCsv, QString());
    QSignalSpy selected(fileDialog, &FileDialog::fileSelected);
    fileDialog->open();
    QTRY_VERIFY(!fileDialog->dialog());
    QCOMPARE(answer.shown().at(0).answered, false);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(selected.count(), 0);
}

// The rows follow one rule: the initial folder counts only for saving and for sounds, and only
// when it lies outside the data folder. Otherwise the dialog starts in Documents, or in the home
// folder if there is no Documents. So SaveCsv with "inside data" and no Documents ends at "home",
// while OpenAnyFile with "own" ends at "documents".
void TstFileDialog::neverStartsInTheDataFolder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("initial"); // "data", "inside data", "own" or empty
    QTest::addColumn<bool>("withDocuments");
    QTest::addColumn<QString>("expected"); // "documents", "home" or "own"
    QTest::newRow("send file") << int(FileDialog::OpenAnyFile) << QString() << true << "documents";
    QTest::newRow("send file, no documents folder") << int(FileDialog::OpenAnyFile) << QString() << false << "home";
    QTest::newRow("picture") << int(FileDialog::OpenImage) << QString() << true << "documents";
    QTest::newRow("open ignores its folder") << int(FileDialog::OpenAnyFile) << "own" << true << "documents";
    QTest::newRow("save without a folder") << int(FileDialog::SaveAnyFile) << QString() << true << "documents";
    QTest::newRow("save into the data folder") << int(FileDialog::SaveAnyFile) << "data" << true << "documents";
    QTest::newRow("save inside the data folder") << int(FileDialog::SaveCsv) << "inside data" << false << "home";
    QTest::newRow("save into the user's folder") << int(FileDialog::SaveAnyFile) << "own" << true << "own";
    QTest::newRow("sound inside the data folder") << int(FileDialog::OpenSound) << "inside data" << true << "documents";
    QTest::newRow("sound in the user's folder") << int(FileDialog::OpenSound) << "own" << true << "own";
}

void TstFileDialog::neverStartsInTheDataFolder()
{
    QFETCH(int, mode);
    QFETCH(QString, initial);
    QFETCH(bool, withDocuments);
    QFETCH(QString, expected);

    // Has to come first: the data path and the home folder are asked for while it is in force. The
    // startsWith check makes sure of that before any folder is created, so that nothing is made
    // among the user's real files.
    TempXdgDirs home;
    const QString data = Vorn::Utils::Path::writableDataPath();
    QVERIFY(data.startsWith(home.root()));
    const QString inside = data + QStringLiteral("/themes");
    QVERIFY(QDir().mkpath(inside));
    const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
    if (withDocuments)
        QVERIFY(QDir().mkpath(documents));
    // Clearing the logs leaves the process in the data folder, where a dialog of its own would open.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(data));
    // Declared after the temporary home, so it runs before that is destroyed, and the process has
    // left the data folder by then. It also runs when a check below returns early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(working); });

    FileDialogTestAnswer answer;
    answer.cancel();
    auto* fileDialog = new FileDialog(m_Owner.get(), mode, QStringLiteral("notes.csv"));
    const QHash<QString, QString> folders {{QStringLiteral("data"), data}, {QStringLiteral("inside data"), inside},
        {QStringLiteral("own"), m_Dir->path()}};
    // An empty column means that setInitialDirectory() is never called, which is not the same as
    // calling it with an empty path.
    if (!initial.isEmpty())
        fileDialog->setInitialDirectory(folders.value(initial));
    fileDialog->open();
    QCOMPARE(answer.shown().size(), 1);
    const QString shown = QFileInfo(answer.shown().at(0).directory).canonicalFilePath();
    const QHash<QString, QString> expectedFolders {{QStringLiteral("documents"), documents},
        {QStringLiteral("home"), QDir::homePath()}, {QStringLiteral("own"), m_Dir->path()}};
    QCOMPARE(shown, QFileInfo(expectedFolders.value(expected)).canonicalFilePath());
    // Holds for each row, whatever it expects, and covers the subfolders of the data folder as
    // well.
    QVERIFY(!shown.startsWith(QFileInfo(data).canonicalFilePath()));
}

// Deleting the FileDialog has to take the open window with it at once: no event runs between the
// delete and the checks, so a mere deleteLater() would fail here.
void TstFileDialog::destroyedWhileOpenClosesTheDialog()
{
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::OpenImage, QString());
    fileDialog->open();
    QPointer<QFileDialog> dialog = fileDialog->dialog();
    QVERIFY(dialog && dialog->isVisible());
    delete fileDialog;
    QVERIFY(!dialog);
    QVERIFY(m_Owner->findChildren<QFileDialog*>().isEmpty());
}

void TstFileDialog::destroyedAfterChoiceReportsNothing()
{
    const QString path = makeFile(QStringLiteral("avatar.png"));
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::OpenImage, QString());
    // Counted through a receiver of its own, which outlives the deleted sender and would notice a
    // report that still arrives.
    int reports = 0;
    QObject receiver;
    connect(fileDialog, &FileDialog::fileSelected, &receiver, [&reports] { ++reports; });
    fileDialog->open();
    QPointer<QFileDialog> dialog = fileDialog->dialog();
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog.data())->accept();
    // The choice is on its way when the object goes.
    delete fileDialog;
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(reports, 0);
    QTRY_VERIFY(!dialog);
}

// Here the choice is already accepted and its report pending when the owner goes. The window must
// vanish together with the owner, the FileDialog may follow from the event loop, and the report
// must be dropped.
void TstFileDialog::ownerDestroyedWhileOpen()
{
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::SaveAnyFile, QStringLiteral("a.txt"));
    QPointer<FileDialog> guard(fileDialog);
    int reports = 0;
    QObject receiver;
    connect(fileDialog, &FileDialog::fileSelected, &receiver, [&reports] { ++reports; });
    fileDialog->open();
    QPointer<QFileDialog> dialog = fileDialog->dialog();
    dialog->selectFile(m_Dir->filePath(QStringLiteral("a.txt")));
    static_cast<QDialog*>(dialog.data())->accept();
    m_Owner.reset();
    QVERIFY(!dialog);
    QTRY_VERIFY(!guard);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(reports, 0);
}

// Without an owner there is nothing to be modal to, so the dialog is non-modal, and nothing else
// would delete the object: the unique_ptr owns it.
void TstFileDialog::withoutOwner()
{
    FileDialogTestAnswer answer;
    auto fileDialog = std::make_unique<FileDialog>(nullptr, FileDialog::OpenAnyFile, QString());
    fileDialog->open();
    QCOMPARE(answer.shown().at(0).parent, nullptr);
    QCOMPARE(answer.shown().at(0).modality, Qt::NonModal);
    QPointer<QFileDialog> dialog = fileDialog->dialog();
    fileDialog.reset();
    QVERIFY(!dialog);
}

// A second open() while the dialog is up keeps the first window. The pointer alone would not prove
// it, so the helper's record and the owner's children are counted too.
void TstFileDialog::secondOpenIsIgnored()
{
    FileDialogTestAnswer answer;
    auto* fileDialog = new FileDialog(m_Owner.get(), FileDialog::OpenCsv, QString());
    fileDialog->open();
    QFileDialog* first = fileDialog->dialog();
    fileDialog->open();
    QCOMPARE(fileDialog->dialog(), first);
    QCOMPARE(answer.shown().size(), 1);
    QCOMPARE(m_Owner->findChildren<QFileDialog*>().size(), 1);
}

// Real widgets are shown, so the tests need the QApplication that this main creates.
QTEST_MAIN(TstFileDialog)
#include "tst_file_dialog.moc"
