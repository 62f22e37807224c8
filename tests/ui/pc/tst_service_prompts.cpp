// The platform's questions to the user: a new version (mandatory or not, accepted or not, with a web
// address or not), the emergency-calling disclaimer in each mode, and the proxy credentials, whose
// answer reaches the caller's slot from the dialog, or at once and empty when the platform gives up.
#include "Dialogs/simple_credentials_dialog.h"
#include "service_prompts.h"
#include "support/desktop_url_capture.h"
#include "support/message_window_test_answer.h"
#include "support/sim_fixtures.h"
#include "vorn/configuration/config.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Dialogs::MessageWindowTestAnswer;
using Dialogs::SimpleCredentialsDialog;
using Button = QDialogButtonBox::StandardButton;
using ConfigValues = QMap<int, QString>;

namespace {

// The list reaches beyond http and https on purpose: a row with a file: address expects nothing to
// be opened, and an empty capture list proves that only if file: addresses would have been
// captured as well.
const QStringList CapturedSchemes {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
    QStringLiteral("javascript"), QStringLiteral("ftp")};

// A caller of the proxy prompt: records what its answer slot received.
class ProxyCaller : public QObject
{
    Q_OBJECT
public:
    // One entry per call, username first, so a test can check how many times it was answered as
    // well as with what.
    QList<QStringList> answers;
public slots:
    // Reached by name through SLOT(takeCredentials(QString, QString)). Qt normalises the const
    // references away, so the types match, but a renamed slot or changed parameters would still
    // compile and fail only at run time.
    void takeCredentials(const QString& username, const QString& password) { answers.append({username, password}); }
};

// Finds the prompt among the application's top-level widgets, as ServicePrompts is not asked for
// it. Returns null when none is on screen; the dialog is not the caller's to delete.
SimpleCredentialsDialog* openCredentialsDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Visibility matters because a closed dialog can remain in the list until its deferred
        // deletion is delivered.
        if (auto* dialog = qobject_cast<SimpleCredentialsDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Drives ServicePrompts directly, with no service behind it. Each row gets fresh prompts from
// init(); the test then calls one entry point, lets MessageWindowTestAnswer press the buttons or
// clicks in the real dialog, and compares the signals, the captured addresses and the caller's
// slot. Most checks follow the call without waiting, so they also fix that the prompt has finished
// by the time it returns.
class TestServicePrompts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newVersion_data();
    void newVersion();
    void disclaimer_data();
    void disclaimer();
    void disclaimerWithoutConfiguration();
    void proxyPromptAnswersTheCaller_data();
    void proxyPromptAnswersTheCaller();
    void proxyGiveUpAnswersEmptyLaterWithoutDialog();

private:
    std::unique_ptr<ServicePrompts> m_Prompts;
    // Null unless a test fills it; only disclaimer() does.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<DesktopUrlCapture> m_Urls;
};

void TestServicePrompts::init()
{
    m_Urls = std::make_unique<DesktopUrlCapture>(CapturedSchemes);
    // The first callback reads m_Config each time it is called, so a test may set the
    // configuration after init(), and one that sets none hands the prompts a null pointer.
    m_Prompts = std::make_unique<ServicePrompts>(
        [this]() -> const Vorn::Configuration::Config* { return m_Config.get(); }, [] { return false; });
}

void TestServicePrompts::cleanup()
{
    // The prompts go first, since their callback still reads m_Config.
    m_Prompts.reset();
    m_Config.reset();
    m_Urls.reset();
    // Deferred deletions normally wait for an event loop; delivering them here keeps a dialog from
    // one row out of the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestServicePrompts::newVersion_data()
{
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("url");
    // Held as an int to fit the column type; newVersion() casts it back to a Button.
    QTest::addColumn<int>("answer"); // the button pressed in the first box
    QTest::addColumn<QStringList>("titles"); // of the boxes shown, in order
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("quits");
    const QString web = QStringLiteral("https://zarn.example/download");
    const QString first = QStringLiteral("New Mandatory Version Available");
    const QString optional = QStringLiteral("New Version Available");
    const QString info = QStringLiteral("New Version");
    const QString error = QStringLiteral("Error Downloading New Version");
    QTest::newRow("mandatory, refused") << true << web << int(QDialogButtonBox::Close) << QStringList {first} << false
                                        << true;
    QTest::newRow("mandatory, accepted") << true << web << int(QDialogButtonBox::Yes) << QStringList {first, info}
                                         << true << true;
    // The one row that does not quit: declining an optional version lets the program carry on,
    // whereas refusing a mandatory one ends it.
    QTest::newRow("optional, declined") << false << web << int(QDialogButtonBox::No) << QStringList {optional} << false
                                        << false;
    QTest::newRow("optional, accepted") << false << web << int(QDialogButtonBox::Yes) << QStringList {optional, info}
                                        << true << true;
    // Accepting still quits here although nothing was opened; the third box tells the user why.
    QTest::newRow("accepted, not a web address") << false << "file:///usr/bin/sh" << int(QDialogButtonBox::Yes)
                                                 << QStringList {optional, info, error} << false << true;
}

void TestServicePrompts::newVersion()
{
    QFETCH(bool, mandatory);
    QFETCH(QString, url);
    QFETCH(int, answer);
    QFETCH(QStringList, titles);
    QFETCH(bool, opened);
    QFETCH(bool, quits);
    MessageWindowTestAnswer boxes;
    // Enough answers for the longest row. The first goes to the question and each Ok to a box that
    // follows; a row with one title, such as a refusal, leaves both unused.
    boxes.press(Button(answer)).press(QDialogButtonBox::Ok).press(QDialogButtonBox::Ok);
    QSignalSpy quit(m_Prompts.get(), &ServicePrompts::quitRequested);

    m_Prompts->newVersionFound(mandatory, QUrl(url));

    QStringList shown;
    for (const MessageWindowTestAnswer::Shown& box : boxes.shown()) {
        shown.append(box.title);
        QVERIFY(box.answered);
    }
    // Comparing the whole list catches a missing, extra or misplaced box. It also guards at(0)
    // below: every row has at least one title, and a mismatch leaves the function here.
    QCOMPARE(shown, titles);
    QCOMPARE(boxes.shown().at(0).buttons,
        mandatory ? QDialogButtonBox::Yes | QDialogButtonBox::Close : QDialogButtonBox::Yes | QDialogButtonBox::No);
    // Only the row with the file: address has three titles, so only there does a box at index 2
    // exist.
    if (titles.size() > 2) {
        QCOMPARE(boxes.shown().at(2).text,
            QStringLiteral("Failed to launch default web browser with the following address: %1").arg(url));
        // The address is inserted into the message, so plain text keeps any markup in it from
        // being rendered.
        QCOMPARE(boxes.shown().at(2).textFormat, Qt::PlainText);
    }
    QCOMPARE(m_Urls->opened, opened ? QList<QUrl> {QUrl(url)} : QList<QUrl>());
    QCOMPARE(quit.count(), quits ? 1 : 0);
}

void TestServicePrompts::disclaimer_data()
{
    // The mode is stored under setting 397 and the address under 398 when disclaimer() builds the
    // configuration.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("declinedAddress");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<QString>("outcome"); // "accepted", "rejected" or "quit"
    QTest::addColumn<bool>("opened");
    const QString page = QStringLiteral("https://zarn.example/e911");
    const int ok = QDialogButtonBox::Ok;
    const int cancel = QDialogButtonBox::Cancel;
    QTest::newRow("accepted") << "" << page << ok << true << "accepted" << false;
    QTest::newRow("refused") << "" << page << cancel << true << "rejected" << true;
    // Same answer as the row above, but the mode turns the refusal into a quit, and
    // disclaimerRejected must then stay silent.
    QTest::newRow("refused, exit mode") << "exit" << page << cancel << true << "quit" << true;
    QTest::newRow("disabled: only Ok") << "disabled" << page << ok << false << "accepted" << false;
    // The refusal itself still counts; just the opening of the address is dropped.
    QTest::newRow("refused, address not a web page") << ""
                                                     << "file:///etc/passwd" << cancel << true << "rejected" << false;
}

void TestServicePrompts::disclaimer()
{
    QFETCH(QString, mode);
    QFETCH(QString, declinedAddress);
    QFETCH(int, answer);
    QFETCH(bool, withCancel);
    QFETCH(QString, outcome);
    QFETCH(bool, opened);
    // Must be in place before the dialog is requested, because the prompts fetch the configuration
    // through the callback set up in init().
    m_Config = SimFixtures::config(QStringLiteral("t"), ConfigValues {{397, mode}, {398, declinedAddress}});
    MessageWindowTestAnswer boxes;
    boxes.press(Button(answer));
    QSignalSpy accepted(m_Prompts.get(), &ServicePrompts::disclaimerAccepted);
    QSignalSpy rejected(m_Prompts.get(), &ServicePrompts::disclaimerRejected);
    QSignalSpy quit(m_Prompts.get(), &ServicePrompts::quitRequested);

    m_Prompts->onShowDisclaimerDialog();

    QCOMPARE(boxes.shown().size(), 1);
    const MessageWindowTestAnswer::Shown& box = boxes.shown().at(0);
    QVERIFY(box.answered);
    QCOMPARE(box.title, QStringLiteral("E911 Disclosure"));
    QVERIFY(box.text.startsWith(QLatin1String("WARNING: Do not use your soft phone to dial 911")));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    // Ok | Cancel is already a flag set while a lone Ok is an enum value, so the second branch is
    // converted to give both the same type.
    QCOMPARE(box.buttons,
        withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                   : QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    // The three counts together prove that exactly one signal was sent: "quit" expects 0, 0 and 1.
    QCOMPARE(accepted.count(), outcome == QLatin1String("accepted") ? 1 : 0);
    QCOMPARE(rejected.count(), outcome == QLatin1String("rejected") ? 1 : 0);
    QCOMPARE(quit.count(), outcome == QLatin1String("quit") ? 1 : 0);
    QCOMPARE(m_Urls->opened, opened ? QList<QUrl> {QUrl(declinedAddress)} : QList<QUrl>());
}

// With m_Config null the box must still appear with both buttons. Closing it from the title bar
// counts as a refusal, and there is no address to open.
void TestServicePrompts::disclaimerWithoutConfiguration()
{
    MessageWindowTestAnswer boxes;
    boxes.closeFromTitleBar();
    QSignalSpy rejected(m_Prompts.get(), &ServicePrompts::disclaimerRejected);
    m_Prompts->onShowDisclaimerDialog();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().at(0).buttons, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(m_Urls->opened.isEmpty());
}

void TestServicePrompts::proxyPromptAnswersTheCaller_data()
{
    QTest::addColumn<bool>("secured");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("HTTP, OK") << false << true;
    QTest::newRow("HTTPS, Cancel") << true << false;
}

void TestServicePrompts::proxyPromptAnswersTheCaller()
{
    QFETCH(bool, secured);
    QFETCH(bool, confirm);
    ProxyCaller caller;
    // The leading false asks for a dialog; proxyGiveUpAnswersEmptyLaterWithoutDialog() passes
    // true. The receiver and slot name say where the answer goes.
    m_Prompts->onRequestProxyCredentials(false, QStringLiteral("anna"), QString(), secured, &caller,
        QString::fromLatin1(SLOT(takeCredentials(QString, QString))));
    // The guarded pointer turns null when the dialog is deleted, which the last check relies on.
    QPointer<SimpleCredentialsDialog> dialog = openCredentialsDialog();
    QVERIFY(dialog);
    const QString scheme = secured ? QStringLiteral("HTTPS") : QStringLiteral("HTTP");
    QCOMPARE(dialog->windowTitle(), scheme + QStringLiteral(" Connectivity"));
    // A single arg() fills both %1 markers, so the scheme appears twice. The word "Secured" stays
    // in the text for HTTP too.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(),
        QStringLiteral("Secured %1 proxy was detected during %1 connectivity test. Ask system administrator for "
                       "valid credentials in order to access the network. If credentials are not provided, some of "
                       "the application's features may be unavailable.")
            .arg(scheme));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("usernameEdit"))->text(), QStringLiteral("anna"));
    QVERIFY(caller.answers.isEmpty());

    // Typed in both rows, so the Cancel row also shows that a password already entered is not
    // passed on.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit")), QStringLiteral("pw"));
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(confirm ? QStringLiteral("okButton") : QStringLiteral("cancelButton")),
        Qt::LeftButton);
    QCOMPARE(caller.answers.size(), 1);
    // Cancel still answers the caller, with two empty strings, rather than leaving it waiting.
    const QStringList expected
        = confirm ? QStringList {QStringLiteral("anna"), QStringLiteral("pw")} : QStringList {QString(), QString()};
    QCOMPARE(caller.answers.at(0), expected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestServicePrompts::proxyGiveUpAnswersEmptyLaterWithoutDialog()
{
    ProxyCaller caller;
    m_Prompts->onRequestProxyCredentials(true, QStringLiteral("anna"), QStringLiteral("old"), false, &caller,
        QString::fromLatin1(SLOT(takeCredentials(QString, QString))));
    QVERIFY(!openCredentialsDialog());
    // Queued: the caller hears it after its own signal has returned.
    QVERIFY(caller.answers.isEmpty());
    // Runs the event loop until the queued call is delivered; the check above would fail if the
    // answer came straight from the request.
    QTRY_COMPARE(caller.answers.size(), 1);
    // The known name and old password are not echoed back: giving up yields empty strings for
    // both.
    QCOMPARE(caller.answers.at(0), (QStringList {QString(), QString()}));
    QVERIFY(!openCredentialsDialog());
}

QTEST_MAIN(TestServicePrompts)
#include "tst_service_prompts.moc"
