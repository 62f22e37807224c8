// A long demo session on a fast clock: the demo's own service (the busy Lobby talking every 12 s,
// Echo Bot, Cleo's file offers, the busy lamps, the prompts of a first sign-in), with the user's
// calls out, calls ringing in, contacts' presence changing and a chat with Echo Bot every ten
// minutes of the service's time. The Lobby's talk is the clock: 300 lines an hour. At the start
// and the end the test reports the heap and the live objects by kind; the end may hold no more
// than what the session keeps on purpose (the messages of its chats, the call log), and no more
// objects than at the start. (No leak check here: LeakSanitizer's tracer fails once a page's
// threads have run, see cmake/zarn_test.cmake; tst_soak_cycles checks at its quiet points.) ZARN_SOAK_HOURS sets the
// hours (1 unless set; scripts/soak.sh runs 8), ZARN_SOAK_TIME_SCALE how much faster the service's clock runs (240
// unless set).
#include "application_steps.h"
#include "isolated_application_main.h"
#include "soak_steps.h"
#include "support/heap_figures.h"
#include "support/live_objects.h"
#include "support/soak_figures.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sim/service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

namespace {

// The demo without its add-in's call and its offline mode: the soak's own calls and chats stand for
// the user's, and a call left up would ask before each of them.
QByteArray withoutAddinCallAndOfflineMode(const QByteArray& json)
{
    QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonArray accounts = root.value(QLatin1String("accounts")).toArray();
    for (QJsonValueRef value : accounts) {
        QJsonObject account = value.toObject();
        account.remove(QStringLiteral("offlineMode"));
        if (account.contains(QLatin1String("calls"))) {
            QJsonObject calls = account.value(QLatin1String("calls")).toObject();
            calls.remove(QStringLiteral("addinCalls"));
            account.insert(QStringLiteral("calls"), calls);
        }
        value = account;
    }
    root.insert(QStringLiteral("accounts"), accounts);
    return QJsonDocument(root).toJson();
}

const QString User = QStringLiteral("demo@zarn.example");
const QString Password = QStringLiteral("demo");
const QString EchoBot = QStringLiteral("echo@zarn.example");
const QString Lobby = QStringLiteral("lobby@rooms.zarn.example");
const QString Ada = QStringLiteral("ada.lovelace@zarn.example");
const QString AdasNumber = QStringLiteral("+49 (30) 5550-101");
// What the Lobby says in ten minutes of the service's clock: a line every twelve seconds.
const int LinesPerBlock = 50;
const int BlocksPerHour = 6;

// The heap a message the session keeps may take (the model's row, the page model's copy and the
// history's entry, each with its texts), and what the start's caches may still add.
const qint64 BytesPerKeptMessage = 8 * 1024;
const qint64 FixedBound = 2 * 1024 * 1024;
// Objects that may come and go between two readings: timers and replies in flight.
const int ObjectSlack = 64;
// The objects an entry of the history (a call, a chat, a file offer) may bring: its row in the
// history pane, its delegate's items, a file offer's transfer.
const int ObjectsPerHistoryEntry = 48;
// Qt's software scene graph keeps the texture a closed window made for a picture another window
// still shows; not the program's own (see the report of the soak), and counted apart.
const QByteArray KeptTexture = "QSGSoftwarePixmapTexture";

int setting(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

using ApplicationSteps::app;
using SoakSteps::controller;

} // namespace

class TestSoakSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hoursOfTheDemoKeepOnlyWhatTheyShould();

private:
    int contactId(const QString& im) const;
    int lobbyLines() const;
    // The messages the session keeps in its chats' models.
    int keptMessages() const;
    void tenMinutesOfUse(int block);

    Vorn::Sim::Service m_Service;
    int m_Echo = 0;
    int m_Ada = 0;
    QList<int> m_Watched; // contacts whose presence changes
};

void TestSoakSession::initTestCase()
{
    if (!HeapFigures::available())
        QSKIP("measures the sanitizers' heap: the sanitizer build only");
    QVERIFY2(HeapFigures::leakCheckEnabled(), "the leak check is off (ASAN_OPTIONS)");
    LiveObjects::install();
    m_Service.setTimeScale(setting("ZARN_SOAK_TIME_SCALE", 240));
    QFile demo(QCoreApplication::applicationDirPath() + QStringLiteral("/demo_service.json"));
    QVERIFY2(demo.open(QIODevice::ReadOnly), qPrintable(demo.fileName()));
    ApplicationSteps::startOn(m_Service, withoutAddinCallAndOfflineMode(demo.readAll()));
    m_Echo = contactId(EchoBot);
    m_Ada = contactId(Ada);
    QVERIFY(m_Echo > 0 && m_Ada > 0);
    m_Watched = {contactId(QStringLiteral("bert.zander@zarn.example")),
        contactId(QStringLiteral("fay.vance@zarn.example")), contactId(QStringLiteral("gus.ulm@zarn.example"))};
    QVERIFY(!m_Watched.contains(0));
}

int TestSoakSession::contactId(const QString& im) const
{
    const std::optional<Vorn::Sim::Account> account = m_Service.account(User);
    for (const Vorn::Contacts::ContactRecord& contact : account->contacts)
        if (contact.imAddress() == im)
            return contact.id;
    return 0;
}

int TestSoakSession::lobbyLines() const
{
    Vorn::Controllers::XmppChat* room = app()->session()->getXmppChatController()->roomChat(Lobby);
    return room && room->getChatModel() ? room->getChatModel()->getMessages().size() : 0;
}

int TestSoakSession::keptMessages() const
{
    int kept = 0;
    for (const SoakSteps::CommunicationSession* session : controller()->commsList())
        if (session->getChatInterface() && session->getChatInterface()->getChatModel())
            kept += session->getChatInterface()->getChatModel()->getMessages().size();
    return kept;
}

void TestSoakSession::tenMinutesOfUse(int block)
{
    // A call out that Ada answers and the user ends.
    SoakSteps::answeredCall(m_Ada);
    if (QTest::currentTestFailed())
        return;
    // A call in from Ada that nobody answers: it stops ringing after the service's ring time (on the
    // soak's clock, soon), a missed call.
    Vorn::Sim::CallsDomain& calls = m_Service.calls();
    const int ringing = calls.ringIn(User, AdasNumber);
    QTRY_VERIFY(!calls.call(User, ringing));
    QTRY_VERIFY(std::none_of(controller()->commsList().cbegin(), controller()->commsList().cend(),
        [ringing](const SoakSteps::CommunicationSession* each) { return each->getId() == ringing; }));
    // Colleagues come and go.
    const QList<int> states = {Vorn::Presence::PresenceData::Available, Vorn::Presence::PresenceData::Busy,
        Vorn::Presence::PresenceData::Away, Vorn::Presence::PresenceData::Offline};
    for (int i = 0; i < m_Watched.size(); ++i)
        QVERIFY(m_Service.setPresence(User, m_Watched.at(i), states.at((block + i) % states.size())));
    // A word with Echo Bot, in a window opened and closed again.
    SoakSteps::echoedChat(m_Echo, EchoBot, QStringLiteral("Ten minutes more: %1").arg(block));
}

void TestSoakSession::hoursOfTheDemoKeepOnlyWhatTheyShould()
{
    const int hours = setting("ZARN_SOAK_HOURS", 1);
    QElapsedTimer clock;
    clock.start();
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok);
    ApplicationSteps::signIn(User, Password);
    QTRY_VERIFY(app()->session()->contactsManager()->getContact(m_Echo));
    app()->session()->getXmppChatController()->joinRoom(Lobby);
    QTRY_VERIFY(lobbyLines() > 0);

    // The start is read after the first ten minutes: what a session builds once is built by then.
    tenMinutesOfUse(0);
    QTRY_VERIFY_WITH_TIMEOUT(lobbyLines() >= LinesPerBlock, 60000);
    const SoakFigures start = SoakFigures::take();
    const QMap<QByteArray, int> startClasses = LiveObjects::byClass();
    const int startKept = keptMessages();
    const int startHistory = m_Service.account(User)->history.size();
    SoakFigures::report(
        QString::asprintf("start|%lld ms|%s|%d messages kept", clock.elapsed(), qPrintable(start.text()), startKept));

    const int blocks = hours * BlocksPerHour;
    for (int block = 1; block < blocks; ++block) {
        tenMinutesOfUse(block);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(lobbyLines() >= (block + 1) * LinesPerBlock, 60000);
    }

    const SoakFigures end = SoakFigures::take();
    const int endKept = keptMessages();
    const int endHistory = m_Service.account(User)->history.size();
    const QMap<QByteArray, int> endClasses = LiveObjects::byClass();
    SoakFigures::report(QString::asprintf("end|%lld ms|%s|%d messages kept|%d Lobby lines", clock.elapsed(),
        qPrintable(end.text()), endKept, lobbyLines()));
    SoakFigures::report(
        QString::asprintf("grown classes|%s", qPrintable(SoakFigures::growth(startClasses, endClasses, 10))));
    const qint64 bound = FixedBound + BytesPerKeptMessage * qMax(0, endKept - startKept);
    QVERIFY2(end.heapBytes - start.heapBytes <= bound,
        qPrintable(
            QStringLiteral("the heap grew by %1 bytes (bound %2)").arg(end.heapBytes - start.heapBytes).arg(bound)));
    const int textures = endClasses.value(KeptTexture) - startClasses.value(KeptTexture);
    const int objectBound = ObjectSlack + ObjectsPerHistoryEntry * (endHistory - startHistory);
    SoakFigures::report(QStringLiteral("objects|%1 more, %2 of them textures; %3 more history entries, bound %4")
                            .arg(end.objects - start.objects)
                            .arg(textures)
                            .arg(endHistory - startHistory)
                            .arg(objectBound));
    QVERIFY2(end.objects - textures <= start.objects + objectBound,
        qPrintable(QStringLiteral("%1 QObjects at the end, %2 at the start").arg(end.objects).arg(start.objects)));
    QVERIFY2(end.windows <= start.windows, qPrintable(end.text()));
    QVERIFY2(end.models <= start.models, qPrintable(end.text()));
    QVERIFY2(end.timers <= start.timers + ObjectSlack, qPrintable(end.text()));
    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSoakSession>(argc, argv);
}

#include "tst_soak_session.moc"
