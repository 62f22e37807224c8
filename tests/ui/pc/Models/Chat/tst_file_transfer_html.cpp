/*
 * Checks the HTML that the chat page shows for a file transfer against strings built here from one
 * fixed transfer. Small builders make the expected markup, the data functions pair a TransferView
 * with the details and progress bar it must give, and the test slots hand that view to
 * FileTransferHtml. Full entries, updates and the progress offset are tested apart. The last two
 * tests bring in PageTokens, whose short tokens stand in the page in place of the real ids.
 */
#include "Models/Chat/file_transfer_html.h"
#include "Models/Chat/page_tokens.h"

#include <QtTest>

using Models::Chat::FileTransferHtml;
using Models::Chat::PageTokens;
using Models::Chat::TransferView;

// addColumn and QFETCH look the column type up in Qt's meta-type system, so this must stand at
// global scope and before the first use as a column.
Q_DECLARE_METATYPE(TransferView)

namespace {

// Base view for the rows; its 2048 bytes appear as 2.0 KB. Fields not set here keep TransferView's
// own defaults, and rows depend on them: an untouched percent must give offset -51, as 0 does.
TransferView transfer(int state, bool outgoing = false)
{
    TransferView ft;
    ft.token = QStringLiteral("t7");
    ft.fileName = QStringLiteral("notes.txt");
    ft.size = 2048;
    ft.state = state;
    ft.outgoing = outgoing;
    return ft;
}

// The two-argument arg fills both places in one pass, so text inserted for the first is not
// searched for the second.
QString entry(const QString& actions, const QString& details)
{
    return QStringLiteral(
        "<div class='filetransfer' id='filetransfer-t7'><div class='filename'><span><bdi>notes.txt</bdi></span>"
        "<span>%1</span></div><div class='filedetails'>%2</div></div>")
        .arg(actions, details);
}

QString progress(int offset)
{
    return QStringLiteral("<img class='progressbar' id='progressbar-t7' "
                          "src='qrc:/windows/CommunicationsWindow/Chat/progressbar_stroke.png' "
                          "style='background-position: %1px 0px;' />")
        .arg(offset);
}

// The token is in double quotes because the onclick attribute is in single quotes, so a token must
// contain neither.
QString cancelLink(const QString& text)
{
    return text
        + QStringLiteral(" | <span class='ft_button' onclick='window.qml.cancelClicked(\"t7\"); return false;'>Cancel "
                         "Transfer</span>");
}

const QString ReadMore
    = QStringLiteral(" <span class='ft_button' onclick='window.qml.showProhibitedExtensionsClicked(); return "
                     "false;'>Read more...</span>");

} // namespace

// QtTest runs the private slots in declaration order and finds a test's table by its name plus
// _data, so the two names must change together.
class TestFileTransferHtml : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void updates_data();
    void updates();
    void progressOffset_data();
    void progressOffset();
    void hostileNameAndId();
    void tokens();
};

void TestFileTransferHtml::entries_data()
{
    QTest::addColumn<TransferView>("ft");
    QTest::addColumn<QString>("html");

    const QString offer = QStringLiteral(
        "<div class='ft_buttons'><span class='ft_button' onclick='window.qml.acceptClicked(\"t7\"); return "
        "false;'>Accept</span> | <span class='ft_button' onclick='window.qml.cancelClicked(\"t7\"); return "
        "false;'>Decline</span></div>");
    // The three states must give the same offer; the number in the row name tells them apart in a
    // failure report.
    for (int state : {1, 3, 12})
        QTest::addRow("incoming offer, state %d", state) << transfer(state) << entry(offer, "File Size 2.0 KB");
    // A size of -1 is not formatted as a number: the details say unknown and both buttons stay.
    TransferView sizeless = transfer(12);
    sizeless.size = -1;
    QTest::newRow("incoming offer of no told size") << sizeless << entry(offer, "File Size unknown");
    QTest::newRow("outgoing offer") << transfer(12, true) << entry(progress(-51), cancelLink("Waiting..."));
    // usable outranks the state: 12 would give buttons, but here only the failure text is left.
    TransferView unusable = transfer(12);
    unusable.usable = false;
    QTest::newRow("unusable offer") << unusable << entry(QString(), "Transfer failed");
    // The bar follows percent, 50 giving -25, while the loaded count is written as 0 all the same.
    TransferView running = transfer(6);
    running.percent = 50;
    QTest::newRow("receiving") << running
                               << entry(progress(-25),
                                      cancelLink("Receiving file <span id='ft_loaded-t7'>0</span> of 2.0 KB"));
    // Streaming into a row copies the view, so changing the variable for the next row leaves the
    // earlier one as it was.
    running.outgoing = true;
    QTest::newRow("sending") << running
                             << entry(progress(-25),
                                    cancelLink("Sending file <span id='ft_loaded-t7'>0</span> of 2.0 KB"));
    QTest::newRow("sent") << transfer(7, true) << entry(QString(), "File sent");
    QTest::newRow("cancelled") << transfer(8) << entry(QString(), "Transfer cancelled");
    TransferView large = transfer(8);
    large.tooLarge = true;
    QTest::newRow("incoming too large")
        << large
        << entry(QString(), "File Size 2.0 KB. The incoming file is too large. The transfer has been cancelled.");
    // The size message must win even with usable false, which by itself gives the plain failure
    // text.
    large.outgoing = true;
    large.usable = false;
    QTest::newRow("outgoing too large")
        << large
        << entry(QString(), "File Size 2.0 KB. The outgoing file is too large. The transfer has been cancelled.");
    TransferView refused = transfer(8);
    refused.refusedType = true;
    QTest::newRow("refused type") << refused
                                  << entry(QString(), "Transfer cancelled, file type not allowed." + ReadMore);
    QTest::newRow("failed") << transfer(9) << entry(QString(), "Transfer failed");
    // An address that was plain http: refused offers and uploads say so.
    TransferView insecure = transfer(8);
    insecure.insecureAddress = true;
    QTest::newRow("offer over plain http")
        << insecure << entry(QString(), "Not fetched: the file was offered over plain http, which is not secure.");
    // The direction picks the sentence: the incoming view speaks of the offer, the outgoing one of
    // the upload address.
    insecure = transfer(9, true);
    insecure.insecureAddress = true;
    QTest::newRow("upload to plain http")
        << insecure << entry(QString(), "Not sent: the server's upload address is plain http, which is not secure.");
    QTest::newRow("timed out") << transfer(10) << entry(QString(), "Transfer timed out");
    QTest::newRow("encryption") << transfer(18) << entry(QString(), "Transfer failed. Incompatible encryption level.");
    // For state 19 a full entry depends on fileExists: set, it gives the two links; left alone, as
    // in the next row, the text that the file does not exist.
    TransferView received = transfer(19);
    received.fileExists = true;
    QTest::newRow("received")
        << received
        << entry(QString(),
               "<span class='ft_button' onclick='window.qml.openFileClicked(\"t7\"); return false;'>File received, "
               "click "
               "to open</span> | <span class='ft_button' onclick='window.qml.showInFolderClicked(\"t7\"); return "
               "false;'>Show in Folder</span>");
    QTest::newRow("received, file gone") << transfer(19) << entry(QString(), "The file does not exist");
    // A state with no display gives an empty string, not an empty frame.
    QTest::newRow("unknown state") << transfer(4) << QString();
}

void TestFileTransferHtml::entries()
{
    QFETCH(TransferView, ft);
    QFETCH(QString, html);
    QCOMPARE(FileTransferHtml::entry(ft), html);
}

void TestFileTransferHtml::updates_data()
{
    QTest::addColumn<TransferView>("ft");
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("withProgress");

    QTest::newRow("running") << transfer(6) << cancelLink("Receiving file <span id='ft_loaded-t7'>0</span> of 2.0 KB")
                             << true;
    QTest::newRow("sent") << transfer(7, true) << "File sent" << false;
    QTest::newRow("failed") << transfer(9) << "Transfer failed" << false;
    QTest::newRow("cancelled") << transfer(8) << "Transfer cancelled" << false;
    TransferView refused = transfer(8, true);
    refused.refusedType = true;
    QTest::newRow("refused, sending") << refused << "Transfer cancelled, file type not allowed." << false;
    // The same refusal turned to incoming gives empty details in an update, though a full entry
    // has the text and its Read more link.
    refused.outgoing = false;
    QTest::newRow("refused, receiving") << refused << "" << false;
    TransferView insecure = transfer(8);
    insecure.insecureAddress = true;
    QTest::newRow("offer over plain http")
        << insecure << "Not fetched: the file was offered over plain http, which is not secure." << false;
    insecure = transfer(9, true);
    insecure.insecureAddress = true;
    QTest::newRow("upload to plain http")
        << insecure << "Not sent: the server's upload address is plain http, which is not secure." << false;
    // fileExists is left alone on purpose: a full entry would then report a missing file, but an
    // update shows the links regardless.
    TransferView received = transfer(19);
    QTest::newRow("received, no existence test")
        << received
        << "<span class='ft_button' onclick='window.qml.openFileClicked(\"t7\"); return false;'>File received, click "
           "to open</span> | <span class='ft_button' onclick='window.qml.showInFolderClicked(\"t7\"); return "
           "false;'>Show in Folder</span>"
        << false;
}

// An update consists of the two inner divs without the outer element that carries the id. The bar
// is expected at -51 because no row sets percent.
void TestFileTransferHtml::updates()
{
    QFETCH(TransferView, ft);
    QFETCH(QString, details);
    QFETCH(bool, withProgress);
    QCOMPARE(FileTransferHtml::update(ft),
        QStringLiteral("<div class='filename'><span><bdi>notes.txt</bdi></span><span>%1</span></div><div "
                       "class='filedetails'>%2</div>")
            .arg(withProgress ? progress(-51) : QString(), details));
    // Pending states send nothing.
    QCOMPARE(FileTransferHtml::update(transfer(12)), QString());
    // QString compares null and empty as equal, so either result passes.
    QCOMPARE(FileTransferHtml::update(transfer(4)), QString());
}

// The values agree with 51 * (percent - 100) / 100 in integer arithmetic, which cuts toward zero:
// 50 gives -2550 / 100 = -25, and 1 gives -5049 / 100 = -50.
void TestFileTransferHtml::progressOffset_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("offset");
    QTest::newRow("0") << 0 << -51;
    QTest::newRow("1") << 1 << -50;
    QTest::newRow("50") << 50 << -25;
    QTest::newRow("100") << 100 << 0;
}

void TestFileTransferHtml::progressOffset()
{
    QFETCH(int, percent);
    QFETCH(int, offset);
    QCOMPARE(FileTransferHtml::progressOffset(percent), offset);
}

// The id could break out of the onclick string and the name out of its element. The id must
// therefore be replaced by its token, while the name stays readable in escaped form.
void TestFileTransferHtml::hostileNameAndId()
{
    PageTokens tokens(QStringLiteral("t"));
    const QString hostileId = QStringLiteral("x\"); alert('id'); (\"");
    TransferView ft = transfer(12);
    ft.token = tokens.tokenFor(hostileId);
    ft.fileName = QStringLiteral("<img src=x onerror=\"alert('name')\">.txt");
    const QString html = FileTransferHtml::entry(ft);
    QVERIFY(!html.contains(hostileId));
    // One search covers both inputs, since id and name each contain an alert call with an
    // apostrophe.
    QVERIFY(!html.contains(QLatin1String("alert('")));
    QVERIFY(!html.contains(QLatin1String("<img src=x")));
    QVERIFY(html.contains(QLatin1String("&lt;img src=x onerror=&quot;alert(&#39;name&#39;)&quot;&gt;.txt")));
    QVERIFY(html.contains(QLatin1String("window.qml.acceptClicked(\"t1\")")));
    QVERIFY(html.contains(QLatin1String("id='filetransfer-t1'")));
    QCOMPARE(tokens.idFor(QStringLiteral("t1")), hostileId);
}

// Tokens are the prefix and a running number. Asking again for a known id returns its first token
// without using up a number, and existingToken answers for an unknown id with an empty string.
void TestFileTransferHtml::tokens()
{
    PageTokens tokens(QStringLiteral("t"));
    QCOMPARE(tokens.tokenFor(QStringLiteral("a")), QStringLiteral("t1"));
    QCOMPARE(tokens.tokenFor(QStringLiteral("b")), QStringLiteral("t2"));
    QCOMPARE(tokens.tokenFor(QStringLiteral("a")), QStringLiteral("t1"));
    QCOMPARE(tokens.existingToken(QStringLiteral("b")), QStringLiteral("t2"));
    QCOMPARE(tokens.existingToken(QStringLiteral("c")), QString());
    QCOMPARE(tokens.idFor(QStringLiteral("t2")), QStringLiteral("b"));
    // The lookup goes one way: an id given as a token finds nothing, and neither does a token that
    // was never handed out.
    QCOMPARE(tokens.idFor(QStringLiteral("b")), QString());
    QCOMPARE(tokens.idFor(QStringLiteral("t9")), QString());
}

// No application object is created, as nothing here waits on an event loop.
QTEST_APPLESS_MAIN(TestFileTransferHtml)
#include "tst_file_transfer_html.moc"
