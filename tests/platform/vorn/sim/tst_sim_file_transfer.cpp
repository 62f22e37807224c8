// File transfers of a one-to-one chat through the service: offers to the user accepted into a
// folder, declined, cancelled or failing half-way, refused for their type, and the user's own files
// sent, declined, stopped for their size or refused for their type. A received file lands in the
// folder the user chose under the base name of the offered one, and no part of it is left behind
// when the transfer does not complete.
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/test_main.h"
#include "vorn/controllers/chat_endpoint.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/ft_model.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/service.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::Controllers::XmppChat;
using Vorn::Data::FTAdapter;
using Vorn::Models::FTModel;

namespace {

// User is the account that signs in, Ada offers files and takes those sent to her, and Bert is the
// one listed under "declineFiles" below.
const QString User = QStringLiteral("x@example.net");
const QString Ada = QStringLiteral("ada@example.net");
const QString Bert = QStringLiteral("bert@example.net");

// Contents travel in chunks of 1000 bytes, and several tests count on it: 2850 bytes make chunks
// of 1000, 1000 and 850. Changing "chunk" changes the progress expected there and the point at
// which a transfer beyond its size is stopped.
const QByteArray Members
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}], "
                        "'chat': {'stepMs': 5, 'chunk': 1000, 'declineFiles': ['bert@example.net']}");

// Every file below the folder, by its path relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    // Hidden and system entries are listed too, so a partly written file under a dotted name would
    // be found as well. A link to a file counts as a file, which linkIsNeverWrittenThrough relies
    // on.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, so the list is sorted to be comparable with a fixed one.
    found.sort();
    return found;
}

} // namespace

// A test signs in, gets a transfer through offer() or startFileTransfer(), and follows its
// FTAdapter until it reaches an end state. The session is new for each run, but m_Dir is shared by
// all of them, so tests that look at what was written work in a folder of their own, named after
// the data row.
class TestSimFileTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after every test function and every data row, so no transfer or request
    // of one run is counted in the next.
    void cleanup() { m_Sim.reset(); }
    void safeFileNames_data();
    void safeFileNames();
    void sizeLimits_data();
    void sizeLimits();
    void acceptedOfferIsWrittenIntoTheChosenFolder_data();
    void acceptedOfferIsWrittenIntoTheChosenFolder();
    void unfinishedOfferLeavesNothing_data();
    void unfinishedOfferLeavesNothing();
    void senderBreakingItsOfferLeavesNothing_data();
    void senderBreakingItsOfferLeavesNothing();
    void offerOfUnknownSizeIsHeldToTheProvidersLimit_data();
    void offerOfUnknownSizeIsHeldToTheProvidersLimit();
    void linkIsNeverWrittenThrough_data();
    void linkIsNeverWrittenThrough();
    void offerOfARefusedTypeIsRejected();
    void unansweredOfferTimesOut();
    void sentFileRunsToItsEnd_data();
    void sentFileRunsToItsEnd();
    void refusedTypeIsNotSent();
    void tooLargeFileIsStoppedAtOnce();

private:
    void signIn(const QMap<int, QString>& config = {});
    // An offer of the file from Ada and its transfer as the client holds it.
    FTAdapter* offer(const QString& fileName, const QByteArray& contents);
    XmppChat* chatWith(const QString& address);
    // This and the accessors below reach through m_Sim, so they may be used only after signIn().
    Vorn::Controllers::FtController* transfers() const { return m_Sim.session->getFtController(); }
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }
    Vorn::Sim::ChatDomain& domain() const { return m_Sim.service->chat(); }

    SimSession m_Sim;
    QTemporaryDir m_Dir;
};

void TestSimFileTransfer::initTestCase()
{
    QVERIFY(m_Dir.isValid());
    // QSignalSpy keeps signal arguments as QVariant values, for which these types must be known to
    // the meta-type system before the first spy is made.
    qRegisterMetaType<FTAdapter*>();
    qRegisterMetaType<FTAdapter::State>();
    qRegisterMetaType<FTAdapter::RejectReason>();
}

// Starts a session for User with the given settings on top of the fixture. Members and settings
// are put in place before signing in. A failed check in here ends only this helper, not the test
// that called it.
void TestSimFileTransfer::signIn(const QMap<int, QString>& config)
{
    m_Sim.load(SimFixtures::oneAccount(Members));
    QMap<int, QString> values = config;
    // Set after copying the caller's values, so it holds in every test, even if a caller were to
    // pass the same key.
    values.insert(361, QStringLiteral("true"));
    m_Sim.config = SimFixtures::config(QStringLiteral("A"), values);
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(transfers());
}

// Lets the service offer a file whose announced size is its real one, and returns the client's
// transfer, or null if none appears in time or it carries another id. Tests in which size and
// contents disagree call offerFile() themselves.
FTAdapter* TestSimFileTransfer::offer(const QString& fileName, const QByteArray& contents)
{
    FTModel* model = transfers()->getCreateFTModel(Ada);
    if (!model)
        return nullptr;
    // The spy is attached before the offer is made, since the signal could otherwise be missed.
    // wait() counts only signals that arrive while it waits, so this relies on the offer reaching
    // the client through the event loop and not inside offerFile().
    QSignalSpy added(model, &FTModel::newFTAdded);
    const QString id = domain().offerFile(User, Ada, fileName, contents.size(), contents);
    if (id.isEmpty() || !added.wait())
        return nullptr;
    auto* ft = added.first().first().value<FTAdapter*>();
    return ft && ft->getId() == id ? ft : nullptr;
}

// Opens a chat with the address by sending the request itself and waiting for the session. Null
// comes back if no session is ready in time or its chat is not an XmppChat.
XmppChat* TestSimFileTransfer::chatWith(const QString& address)
{
    QSignalSpy ready(controller(), &Vorn::Controllers::CommsSessionController::sessionReady);
    controller()->getRequestChannel()->send(
        Request::StartChat, {{QStringLiteral("addresses"), QStringList {address}}}, controller(), nullptr, nullptr);
    if (!ready.wait())
        return nullptr;
    const auto* session = ready.last().first().value<CommunicationSession*>();
    return qobject_cast<XmppChat*>(session->getChatInterface());
}

void TestSimFileTransfer::safeFileNames_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << QStringLiteral("notes.txt") << QStringLiteral("notes.txt");
    // Only what follows the last separator counts, of either kind, so no offered name can lead out
    // of the folder.
    QTest::newRow("climbing out") << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("backslashes") << QStringLiteral("..\\..\\boot.ini") << QStringLiteral("boot.ini");
    QTest::newRow("absolute") << QStringLiteral("/tmp/x.sh") << QStringLiteral("x.sh");
    // When nothing usable remains, the name is "file" and never empty.
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("file");
    QTest::newRow("folder only") << QStringLiteral("dir/") << QStringLiteral("file");
    QTest::newRow("empty") << QString() << QStringLiteral("file");
    // Markup is not removed. The slash of the closing tag cuts like any separator, which leaves
    // "b>.txt".
    QTest::newRow("markup stays text") << QStringLiteral("<b>a</b>.txt") << QStringLiteral("b>.txt");
    // Shown as "invoice_exe.txt" were the override kept.
    QTest::newRow("right-to-left override")
        << QString::fromUtf8("invoice_\u202Etxt.exe") << QStringLiteral("invoice_txt.exe");
    QTest::newRow("isolates and marks") << QString::fromUtf8("\u2066a\u2069\u200Fb\u061C.pdf")
                                        << QStringLiteral("ab.pdf");
    // Only the control characters go. The printable rest of the escape sequence, "[31m", stays as
    // plain text.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x1b[31m\x7f.txt") << QStringLiteral("abc[31m.txt");
    QTest::newRow("line separator") << QString::fromUtf8("a\u2028b.txt") << QStringLiteral("ab.txt");
    QTest::newRow("byte-order mark first") << QString::fromUtf8("\uFEFFreport.txt") << QStringLiteral("report.txt");
    // After the cut at the slash, removing the control character leaves "..", which must still end
    // as "file". Dots therefore have to be looked at after the controls are gone, not before.
    QTest::newRow("controls hiding dots") << QStringLiteral("x/.\x01.") << QStringLiteral("file");
    // Never hidden, never a file a shell or the desktop reads or runs by its name.
    QTest::newRow("hidden") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
    // Dots and blanks are stripped from the front together. Taking off only the first dot would
    // leave a name that still hides behind the next ones.
    QTest::newRow("hidden behind dots and blanks") << QStringLiteral(". ..profile") << QStringLiteral("profile");
    // The name stays readable and gets ".txt" appended, which changes the type by which a desktop
    // would treat it.
    QTest::newRow("launcher") << QStringLiteral("Invoice.desktop") << QStringLiteral("Invoice.desktop.txt");
    QTest::newRow("launcher in capitals") << QStringLiteral("x.DESKTOP") << QStringLiteral("x.DESKTOP.txt");
    QTest::newRow("autorun") << QStringLiteral("Autorun.inf") << QStringLiteral("Autorun.inf.txt");
    QTest::newRow("folder settings") << QStringLiteral("desktop.ini") << QStringLiteral("desktop.ini.txt");
    // A separator that URL decoding brings out, once or more often, cuts like one.
    QTest::newRow("encoded separator") << QStringLiteral("..%2F.bashrc") << QStringLiteral("bashrc");
    QTest::newRow("encoded backslash") << QStringLiteral("a%5cb.txt") << QStringLiteral("b.txt");
    // Decoding once gives "..%2F..%2Fautorun", decoding again "../../autorun". The cut leaves
    // "autorun", which gets ".txt" even without an extension of its own.
    QTest::newRow("twice encoded separator")
        << QStringLiteral("..%252F..%252Fautorun") << QStringLiteral("autorun.txt");
    // Decoding is needed here to find the separator, and it also brings out a right-to-left
    // override (U+202E), which must be removed after decoding.
    QTest::newRow("encoded override behind an encoded separator")
        << QStringLiteral("x%2Finvoice%E2%80%AEgnp.exe") << QStringLiteral("invoicegnp.exe");
    // Decoding would give "100% done.txt", which has no separator, so the name is kept exactly as
    // offered.
    QTest::newRow("percent without a separator stays")
        << QStringLiteral("100%25 done.txt") << QStringLiteral("100%25 done.txt");
    // 196 letters and the four bytes of ".txt" make 200. The stem is shortened rather than the
    // end, so the type of the file survives.
    QTest::newRow("long, extension kept") << QString(400, QLatin1Char('a')) + QStringLiteral(".txt")
                                          << QString(196, QLatin1Char('a')) + QStringLiteral(".txt");
    QTest::newRow("long without extension") << QString(400, QLatin1Char('b')) << QString(200, QLatin1Char('b'));
    // Four bytes each: 49 of them and the extension fit, and no pair is split.
    QTest::newRow("long, four-byte characters") << QString::fromUtf8("\U0001F600").repeated(100)
            + QStringLiteral(".png") << QString::fromUtf8("\U0001F600").repeated(49) + QStringLiteral(".png");
}

void TestSimFileTransfer::safeFileNames()
{
    QFETCH(QString, offered);
    QFETCH(QString, safe);
    const QString name = FTAdapter::safeFileName(offered);
    QCOMPARE(name, safe);
    // The limit is in UTF-8 bytes, not characters. One of the four-byte characters above takes two
    // QChars but four bytes, so counting QChars would let names through that are too long.
    QVERIFY(name.toUtf8().size() <= FTAdapter::MaxFileNameBytes);
}

void TestSimFileTransfer::sizeLimits_data()
{
    QTest::addColumn<QString>("limitKb");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("tooLarge");
    // A null text means that the setting is not made at all, unlike "0" in the next row, which is
    // made and still sets no limit.
    QTest::newRow("no limit") << QString() << qint64(1) << false;
    QTest::newRow("zero is no limit") << QStringLiteral("0") << qint64(1) << false;
    // The limit is in units of 1024 bytes and is itself allowed: 2 gives 2048 bytes, and 2049 is
    // the first size refused.
    QTest::newRow("at the limit") << QStringLiteral("2") << qint64(2048) << false;
    QTest::newRow("over the limit") << QStringLiteral("2") << qint64(2049) << true;
}

void TestSimFileTransfer::sizeLimits()
{
    QFETCH(QString, limitKb);
    QFETCH(qint64, size);
    QFETCH(bool, tooLarge);
    QMap<int, QString> values;
    if (!limitKb.isNull())
        values.insert(173, limitKb);
    const auto config = SimFixtures::config(QStringLiteral("A"), values);
    // With true the limit under key 173 applies, the same one that stops a file being sent in
    // tooLargeFileIsStoppedAtOnce.
    QCOMPARE(FTAdapter::isFileSizeTooLarge(config.get(), size, true), tooLarge);
    // The other direction has its own limit, unset here.
    QVERIFY(!FTAdapter::isFileSizeTooLarge(config.get(), size, false));
    // Without settings to ask there is no limit.
    QVERIFY(!FTAdapter::isFileSizeTooLarge(nullptr, size, true));
}

void TestSimFileTransfer::acceptedOfferIsWrittenIntoTheChosenFolder_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("folderChosen");
    // Here accept() is given a full path, so the user's name wins over the offered one. In the
    // other rows it is given only the folder and has to add the cleaned name itself.
    QTest::newRow("a file name chosen") << QStringLiteral("report.txt") << QStringLiteral("mine.txt") << false;
    QTest::newRow("into a folder") << QStringLiteral("report.txt") << QStringLiteral("report.txt") << true;
    QTest::newRow("climbing name into a folder")
        << QStringLiteral("../../../evil.txt") << QStringLiteral("evil.txt") << true;
    QTest::newRow("backslashed name into a folder")
        << QStringLiteral("..\\..\\evil.bin") << QStringLiteral("evil.bin") << true;
    QTest::newRow("dots into a folder") << QStringLiteral("..") << QStringLiteral("file") << true;
    // Alone, a name of that form is a path among the program's resources, which a file of it would
    // have left the folder for the working directory.
    QTest::newRow("resource-like name into a folder")
        << QStringLiteral(":evil.txt") << QStringLiteral(":evil.txt") << true;
}

void TestSimFileTransfer::acceptedOfferIsWrittenIntoTheChosenFolder()
{
    QFETCH(QString, offered);
    QFETCH(QString, saved);
    QFETCH(bool, folderChosen);
    signIn();
    const QString outer = m_Dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    const QString inbox = outer + QStringLiteral("/inbox");
    QVERIFY(QDir().mkpath(inbox));
    // 19 bytes repeated 150 times make 2850, which travel as chunks of 1000, 1000 and 850.
    const QByteArray contents = QByteArray("line of the report\n").repeated(150);

    FTAdapter* ft = offer(offered, contents);
    QVERIFY(ft);
    QCOMPARE(ft->getState(), FTAdapter::WaitingForUser);
    QCOMPARE(ft->getDirection(), int(FTAdapter::Receiving));
    QCOMPARE(ft->getSize(), qint64(contents.size()));
    QVERIFY(ft->isUsable());
    QCOMPARE(ft->getRemotePartyId(), Ada);
    // The name is already cleaned when the offer is shown, not only when the file is saved.
    QVERIFY(!ft->getFileName().contains(QLatin1Char('/')));
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(ft->getId()).hasMatch());

    FTModel* model = transfers()->getCreateFTModel(Ada);
    // Checks the model's signals and indexes against each other for the rest of the test, while
    // the transfer changes state and progress.
    QAbstractItemModelTester tester(model);
    QCOMPARE(model->getFt(ft->getId()), ft);
    QCOMPARE(model->getLastFt(), ft);
    QSignalSpy ask(model, &FTModel::askSaveLocation);
    // The click only asks where to save. The transfer starts with accept() once a place is known,
    // and an unknown id asks nothing.
    model->acceptFtClicked(ft->getId());
    QCOMPARE(ask.count(), 1);
    model->acceptFtClicked(QStringLiteral("no-such-id"));
    QCOMPARE(ask.count(), 1);

    QSignalSpy states(ft, &FTAdapter::stateChanged);
    QSignalSpy progress(ft, &FTAdapter::progressChanged);
    ft->accept(folderChosen ? inbox : inbox + QLatin1Char('/') + saved);
    QTRY_COMPARE(ft->getState(), FTAdapter::Received);
    QList<int> seen;
    for (const QList<QVariant>& change : qAsConst(states))
        seen.append(change.first().value<FTAdapter::State>());
    // Each state is reported once and in this order, although a transfer sends more than one chunk
    // while Transferring.
    QCOMPARE(seen, (QList<int> {FTAdapter::Accepted, FTAdapter::Transferring, FTAdapter::Received}));
    // Three chunks give two progress signals, the first after 1000 bytes with 1000 * 100 / 2850 =
    // 35 percent in whole numbers. The transfer still stands at 100 percent at the end.
    QCOMPARE(progress.count(), 2);
    QCOMPARE(progress.first().at(1).toInt(), 1000 * 100 / contents.size());
    QCOMPARE(progress.first().at(2).toLongLong(), qint64(1000));
    QCOMPARE(ft->getPercent(), 100);

    QCOMPARE(ft->getLocalPath(), inbox + QLatin1Char('/') + saved);
    QFile file(ft->getLocalPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
    // The file is the only thing written, and it stays in the chosen folder.
    QCOMPARE(filesBelow(outer), QStringList {QStringLiteral("inbox/") + saved});
    // An ended transfer is not cancelled any more.
    ft->cancelTransfer();
    // There is no signal to wait for when nothing should happen, so the event loop runs for a
    // moment to let a wrong state change show itself.
    QTest::qWait(20);
    QCOMPARE(ft->getState(), FTAdapter::Received);
}

void TestSimFileTransfer::unfinishedOfferLeavesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("state");
    QTest::newRow("declined") << QStringLiteral("decline") << int(FTAdapter::Cancelled);
    QTest::newRow("cancelled while running") << QStringLiteral("cancel") << int(FTAdapter::Cancelled);
    QTest::newRow("failing while running") << QStringLiteral("fail") << int(FTAdapter::Failed);
}

void TestSimFileTransfer::unfinishedOfferLeavesNothing()
{
    QFETCH(QString, how);
    QFETCH(int, state);
    signIn();
    // Slow enough to stop half-way.
    const QString folder = m_Dir.filePath(how);
    QVERIFY(QDir().mkpath(folder));
    // 50 chunks of 1000 bytes, so that there is time to act after the first one.
    FTAdapter* ft = offer(QStringLiteral("big.bin"), QByteArray(50000, 'x'));
    QVERIFY(ft);
    if (how == QLatin1String("decline")) {
        // Declining and cancelling are the same click. What differs is when it comes: here before
        // accept(), below with part of the file already received.
        transfers()->getCreateFTModel(Ada)->cancelFtClicked(ft->getId());
    } else {
        ft->accept(folder);
        // Waiting for the first bytes makes sure there is something to clean up. Stopping earlier
        // would leave the folder empty without proving anything.
        QTRY_VERIFY(ft->getTransferred() > 0);
        if (how == QLatin1String("cancel"))
            transfers()->getCreateFTModel(Ada)->cancelFtClicked(ft->getId());
        else
            QVERIFY(domain().failTransfer(User, ft->getId()));
    }
    QTRY_COMPARE(int(ft->getState()), state);
    QVERIFY(ft->getTransferred() < ft->getSize());
    QCOMPARE(filesBelow(folder), QStringList());
}

void TestSimFileTransfer::senderBreakingItsOfferLeavesNothing_data()
{
    // "offered" is the size announced, "sent" the number of bytes that really come.
    QTest::addColumn<qint64>("offered");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("cancelAsked");
    // Stopped at the first chunk that goes beyond the offer, not written to the end.
    QTest::newRow("more than offered") << qint64(300) << 50000 << int(FTAdapter::Cancelled) << true;
    // Two chunks bring 2000 bytes and the third would make 3000, one beyond the 2999 announced.
    // The client stops the transfer itself, which is why a cancel request is expected.
    QTest::newRow("one byte more") << qint64(2999) << 3000 << int(FTAdapter::Cancelled) << true;
    // The sender has finished with bytes missing, so there is nothing left to cancel. The transfer
    // fails and no request goes out.
    QTest::newRow("fewer than offered") << qint64(3000) << 1500 << int(FTAdapter::Failed) << false;
    QTest::newRow("one byte fewer") << qint64(3000) << 2999 << int(FTAdapter::Failed) << false;
}

void TestSimFileTransfer::senderBreakingItsOfferLeavesNothing()
{
    QFETCH(qint64, offered);
    QFETCH(int, sent);
    QFETCH(int, state);
    QFETCH(bool, cancelAsked);
    signIn();
    const QString folder = m_Dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    FTModel* model = transfers()->getCreateFTModel(Ada);
    QSignalSpy added(model, &FTModel::newFTAdded);
    // Offered directly instead of through offer(), which would announce the real length of the
    // contents.
    const QString id = domain().offerFile(User, Ada, QStringLiteral("doc.txt"), offered, QByteArray(sent, 'q'));
    QVERIFY(!id.isEmpty());
    QVERIFY(added.wait());
    auto* ft = added.first().first().value<FTAdapter*>();
    QCOMPARE(ft->getSize(), offered);
    ft->accept(folder);
    QTRY_COMPARE(int(ft->getState()), state);
    // The size stays as announced and is not adjusted to what arrived.
    QCOMPARE(ft->getSize(), offered);
    QCOMPARE(filesBelow(folder), QStringList());
    QCOMPARE(m_Sim.service->requests(Request::CancelFileTransfer).size(), cancelAsked ? 1 : 0);
}

void TestSimFileTransfer::offerOfUnknownSizeIsHeldToTheProvidersLimit_data()
{
    QTest::addColumn<QString>("limitKb");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("state");
    QTest::newRow("no limit") << QString() << 3000 << int(FTAdapter::Received);
    // 3 units of 1024 are exactly 3072 bytes, which still pass.
    QTest::newRow("within the limit") << QStringLiteral("3") << 3072 << int(FTAdapter::Received);
    // The limit is 2048 bytes. With chunks of 1000 it is the third that goes beyond it, so the
    // transfer is stopped while running.
    QTest::newRow("beyond the limit") << QStringLiteral("2") << 3000 << int(FTAdapter::Cancelled);
}

void TestSimFileTransfer::offerOfUnknownSizeIsHeldToTheProvidersLimit()
{
    QFETCH(QString, limitKb);
    QFETCH(int, sent);
    QFETCH(int, state);
    QMap<int, QString> config;
    // The limit for received files is under key 174, apart from the one for sent files under 173.
    if (!limitKb.isNull())
        config.insert(174, limitKb);
    signIn(config);
    const QString folder = m_Dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    FTModel* model = transfers()->getCreateFTModel(Ada);
    QSignalSpy added(model, &FTModel::newFTAdded);
    const QByteArray contents(sent, 'u');
    // A size of -1 says that the sender does not know it.
    QVERIFY(!domain().offerFile(User, Ada, QStringLiteral("sizeless.bin"), -1, contents).isEmpty());
    QVERIFY(added.wait());
    auto* ft = added.first().first().value<FTAdapter*>();
    QCOMPARE(ft->getSize(), qint64(-1));
    // Without a size there is nothing to hold against the limit yet, so the offer is put to the
    // user even in the row that ends as cancelled. The bytes can be counted only as they arrive.
    QCOMPARE(ft->getState(), FTAdapter::WaitingForUser);
    ft->accept(folder);
    QTRY_COMPARE(int(ft->getState()), state);
    QCOMPARE(ft->getSize(), qint64(-1));
    if (state == FTAdapter::Received) {
        QFile file(folder + QStringLiteral("/sizeless.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    } else {
        QCOMPARE(filesBelow(folder), QStringList());
    }
}

void TestSimFileTransfer::linkIsNeverWrittenThrough_data()
{
    // The link of the offered name in the chosen folder, or the one the save dialog chose (it asks
    // only whether to replace it).
    QTest::addColumn<bool>("folderChosen");
    QTest::newRow("in the chosen folder") << true;
    QTest::newRow("chosen in the save dialog") << false;
}

void TestSimFileTransfer::linkIsNeverWrittenThrough()
{
    QFETCH(bool, folderChosen);
    signIn();
    const QString top = m_Dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    const QString inbox = top + QStringLiteral("/inbox");
    const QString elsewhere = top + QStringLiteral("/elsewhere.txt");
    QVERIFY(QDir().mkpath(inbox));
    // This file lies outside the inbox, and the link made below points to it. Writing to the
    // link's name in the ordinary way would replace "kept" with the offered data.
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("kept");
    target.close();
    QVERIFY(QFile::link(elsewhere, inbox + QStringLiteral("/report.txt")));
    FTAdapter* ft = offer(QStringLiteral("report.txt"), "data that must not leave the folder");
    QVERIFY(ft);
    ft->accept(folderChosen ? inbox : inbox + QStringLiteral("/report.txt"));
    // The transfer is given up instead of being saved under another name.
    QTRY_COMPARE(ft->getState(), FTAdapter::Cancelled);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("kept"));
    // The listing shows the link as a file beside its target and nothing else, so no partly
    // written file was left in either place.
    QCOMPARE(filesBelow(top), (QStringList {QStringLiteral("elsewhere.txt"), QStringLiteral("inbox/report.txt")}));
    // The link itself must also survive: replacing it with a regular file would spare the target
    // but still change what the user had there.
    QVERIFY(QFileInfo(inbox + QStringLiteral("/report.txt")).isSymLink());
}

void TestSimFileTransfer::offerOfARefusedTypeIsRejected()
{
    // The setting is a list divided by semicolons. Dots, blanks and case are evened out when it is
    // read, so ".EXE; bat" becomes "exe" and "bat".
    signIn({{172, QStringLiteral(".EXE; bat")}});
    QCOMPARE(transfers()->prohibitedExtensions(), (QStringList {QStringLiteral("exe"), QStringLiteral("bat")}));
    FTModel* model = transfers()->getCreateFTModel(Ada);
    QSignalSpy added(model, &FTModel::newFTAdded);
    // Only the name and a size are given, since the type alone decides and no contents are needed.
    // "Exe" matches "exe" in any case.
    QVERIFY(!domain().offerFile(User, Ada, QStringLiteral("setup.Exe"), 10).isEmpty());
    QVERIFY(added.wait());
    auto* ft = added.first().first().value<FTAdapter*>();
    // The spy can be attached this late because the transfer is announced first and rejected
    // afterwards. Nobody clicks anything here: the client rejects by itself.
    QSignalSpy rejected(ft, &FTAdapter::transferRejected);
    QTRY_COMPARE(ft->getState(), FTAdapter::Cancelled);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(rejected.first().first().value<FTAdapter::RejectReason>(), FTAdapter::ExtensionNotAllowed);
    QVERIFY(ft->isRejectedByExtension());
    // The service has learnt the reason too, so the sender can be told more than that the transfer
    // was cancelled.
    QCOMPARE(domain().transfers(User).last().rejectReason, int(FTAdapter::ExtensionNotAllowed));
}

void TestSimFileTransfer::unansweredOfferTimesOut()
{
    signIn();
    FTAdapter* ft = offer(QStringLiteral("later.txt"), "data");
    QVERIFY(ft);
    // True means that there was a transfer to time out. The second call at the end gives false, as
    // this one has ended by then.
    QVERIFY(domain().timeOutTransfer(User, ft->getId()));
    QTRY_COMPARE(ft->getState(), FTAdapter::TimedOut);
    // Once ended it cannot be taken any more.
    ft->accept(m_Dir.path());
    // Gives a late acceptance the time to show, had accept() started the transfer after all.
    QTest::qWait(20);
    QCOMPARE(ft->getState(), FTAdapter::TimedOut);
    QVERIFY(!domain().timeOutTransfer(User, ft->getId()));
}

void TestSimFileTransfer::sentFileRunsToItsEnd_data()
{
    QTest::addColumn<QString>("party");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("reason");
    // Ada takes the 2500 bytes to their end. Bert refuses through "declineFiles" in the fixture,
    // which ends as Cancelled like a cancel of one's own, so the reason is what tells the two
    // apart.
    QTest::newRow("accepted") << Ada << int(FTAdapter::Sent) << int(FTAdapter::NotRejected);
    QTest::newRow("declined") << Bert << int(FTAdapter::Cancelled) << int(FTAdapter::DeclinedByPeer);
}

void TestSimFileTransfer::sentFileRunsToItsEnd()
{
    QFETCH(QString, party);
    QFETCH(int, state);
    QFETCH(int, reason);
    signIn();
    XmppChat* chat = chatWith(party);
    QVERIFY(chat);
    const QString path = m_Dir.filePath(QStringLiteral("outgoing.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2500, 'a'));
    // Closing writes the buffered bytes out. The size is taken from the file on disk, and 2500 is
    // expected below.
    file.close();

    FTModel* model = transfers()->getCreateFTModel(party);
    QSignalSpy added(model, &FTModel::newFTAdded);
    transfers()->startFileTransfer(chat, path);
    QVERIFY(added.wait());
    auto* ft = added.first().first().value<FTAdapter*>();
    // Seen as soon as the transfer is in the model, before the other side has answered.
    QCOMPARE(ft->getState(), FTAdapter::Offered);
    QCOMPARE(ft->getDirection(), int(FTAdapter::Sending));
    QCOMPARE(ft->getSenderId(), User);
    QCOMPARE(ft->getLocalPath(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(ft->getSize(), qint64(2500));
    QTRY_COMPARE(int(ft->getState()), state);
    QCOMPARE(int(ft->getRejectReason()), reason);
    const Request sent = m_Sim.service->requests(Request::OfferFile).last();
    // The other side is given the base name only, not the path where the file lies on this
    // computer.
    QCOMPARE(sent.payload.value(QStringLiteral("name")).toString(), QStringLiteral("outgoing.txt"));
    QCOMPARE(sent.payload.value(QStringLiteral("size")).toLongLong(), qint64(2500));
}

void TestSimFileTransfer::refusedTypeIsNotSent()
{
    signIn({{172, QStringLiteral("sh")}});
    XmppChat* chat = chatWith(Ada);
    QVERIFY(chat);
    const QString path = m_Dir.filePath(QStringLiteral("run.SH"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file stays empty because only its extension matters, and "SH" must match the "sh" of the
    // setting.
    file.close();
    QVERIFY(!transfers()->isAcceptedFile(path));
    QSignalSpy refused(chat, &XmppChat::ftRejectedByExtension);
    transfers()->startFileTransfer(chat, path);
    // Checked without waiting: the refusal is signalled from within startFileTransfer().
    QCOMPARE(refused.count(), 1);
    // Leaves time for a request that should not be sent, so that the empty list below means
    // something.
    QTest::qWait(20);
    QVERIFY(m_Sim.service->requests(Request::OfferFile).isEmpty());
}

void TestSimFileTransfer::tooLargeFileIsStoppedAtOnce()
{
    // 1 means 1024 bytes, and the file below has 4096.
    signIn({{173, QStringLiteral("1")}});
    XmppChat* chat = chatWith(Ada);
    QVERIFY(chat);
    const QString path = m_Dir.filePath(QStringLiteral("large.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'b'));
    file.close();
    FTModel* model = transfers()->getCreateFTModel(Ada);
    QSignalSpy added(model, &FTModel::newFTAdded);
    transfers()->startFileTransfer(chat, path);
    // Unlike a refused type, a file that is too large does enter the model, so the user sees a
    // transfer that was cancelled.
    QVERIFY(added.wait());
    auto* ft = added.first().first().value<FTAdapter*>();
    QTRY_COMPARE(ft->getState(), FTAdapter::Cancelled);
    // Asked once, however many times the stop is asked for.
    ft->cancelTransfer(false);
    // One request for the stop made by the client itself and the call just above together.
    QCOMPARE(m_Sim.service->requests(Request::CancelFileTransfer).size(), 1);
    // The stop comes before the first chunk, so the service has counted no bytes for it.
    QVERIFY(domain().transfers(User).last().transferred == 0);
}

ZARN_GUILESS_TEST_MAIN(TestSimFileTransfer)
#include "tst_sim_file_transfer.moc"
