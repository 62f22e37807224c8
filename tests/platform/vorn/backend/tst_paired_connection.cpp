// The events of both connections of one sign-in (Backend::PairedConnection) reach the session, also
// from a connection the SIP plugin made: its class stands on the program's own Connection, since the
// plugin takes the back-end interface from the program's shared library (tests/layers refuses a
// plugin with a copy of its own, whose connections' events could not be passed on).
#include "support/build_tree.h"
#include "vorn/backend/call_record.h"
#include "vorn/backend/paired_service.h"
#include "vorn/backend/plugin_service.h"
#include "vorn/backend/sub_session_type.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Vorn::Backend::CallRecord;
using Vorn::Backend::Connection;
using Vorn::Backend::PairedService;
using Vorn::Backend::PluginService;
using Vorn::Backend::Request;
using Vorn::Backend::Service;
using Vorn::Backend::SubSessionType;

// A connection that only tells events, as the test makes it.
class EventsConnection : public Connection
{
public:
    EventsConnection(const QString& address, QObject* parent)
        : Connection(address, parent)
    {
    }

    void signIn(const QString&, const QString&, const QString&, bool) override { }
    void signOut() override { }
    int send(Request::Kind, const QVariantMap&) override { return 0; }
    int sendWithSecret(Request::Kind, const QVariantMap&, const QString&) override { return 0; }
};

// Hands out connections; the test keeps the last one. From the plugin they are the SIP back end's,
// made by its service as at a SIP sign-in, else the test's own.
class RecordingService : public Service
{
public:
    explicit RecordingService(bool fromPlugin)
    {
        if (fromPlugin)
            m_Plugin = std::make_unique<PluginService>(
                QStringLiteral("zarn_sip"), QStringList {BuildTree::path(ZARN_PLUGIN_DIR)});
    }

    Connection* connectTo(const QString& address, QObject* parent) override
    {
        if (m_Plugin)
            m_Last = m_Plugin->connectTo(address, parent);
        else
            m_Last = new EventsConnection(address, parent);
        return m_Last;
    }
    Connection* last() const { return m_Last; }
    // A SIP login address for the plugin's connections.
    QString address(const QString& own) const { return m_Plugin ? QStringLiteral("sip://127.0.0.1") : own; }
    bool pluginMissing() const { return m_Plugin && !m_Plugin->isLoaded(); }

private:
    std::unique_ptr<PluginService> m_Plugin;
    Connection* m_Last = nullptr;
};

} // namespace

class TestPairedConnection : public QObject
{
    Q_OBJECT
private slots:
    void eventsOfBothArePassedOn_data();
    void eventsOfBothArePassedOn();
};

void TestPairedConnection::eventsOfBothArePassedOn_data()
{
    QTest::addColumn<bool>("chatFromPlugin");
    QTest::addColumn<bool>("callsFromPlugin");
    QTest::newRow("both the program's") << false << false;
    QTest::newRow("calls from the SIP plugin") << false << true;
    QTest::newRow("both from the SIP plugin") << true << true;
}

void TestPairedConnection::eventsOfBothArePassedOn()
{
    QFETCH(bool, chatFromPlugin);
    QFETCH(bool, callsFromPlugin);
    RecordingService chatService(chatFromPlugin);
    RecordingService callsService(callsFromPlugin);
    PairedService service(&chatService, &callsService);
    const QString address = chatService.address(QStringLiteral("test://chat")) + QLatin1Char(' ')
        + callsService.address(QStringLiteral("test://calls"));
    std::unique_ptr<Connection> paired(service.connectTo(address, nullptr));
    QVERIFY(paired);
    QVERIFY2(!chatService.pluginMissing() && !callsService.pluginMissing(), "the SIP plugin did not load");
    Connection* chat = chatService.last();
    Connection* calls = callsService.last();
    QVERIFY(chat && calls);
    for (const auto& [connection, fromPlugin] : {std::pair(chat, chatFromPlugin), std::pair(calls, callsFromPlugin)}) {
        if (fromPlugin) {
            QCOMPARE(connection->metaObject()->className(), "Vorn::Sip::Connection");
            QVERIFY(connection->metaObject()->inherits(&Connection::staticMetaObject));
        }
    }
    QSignalSpy subSessions(paired.get(), &Connection::subSessionChanged);
    QSignalSpy callsChanged(paired.get(), &Connection::callChanged);
    QSignalSpy presence(paired.get(), &Connection::presenceChanged);

    // The registrar went away: the banner hears of it.
    emit calls->subSessionChanged(SubSessionType::Sip, false);
    QCOMPARE(subSessions.size(), 1);
    QCOMPARE(subSessions.at(0), QVariantList({int(SubSessionType::Sip), false}));
    CallRecord call;
    call.session = 7;
    call.state = CallRecord::Incoming;
    emit calls->callChanged(call);
    QCOMPARE(callsChanged.size(), 1);
    QCOMPARE(callsChanged.at(0).at(0).value<CallRecord>().session, 7);
    emit chat->presenceChanged(3, 1, QStringLiteral("away"));
    QCOMPARE(presence.size(), 1);
    QCOMPARE(presence.at(0), QVariantList({3, 1, QStringLiteral("away")}));
    emit chat->subSessionChanged(SubSessionType::Xmpp, true);
    QCOMPARE(subSessions.size(), 2);
    QCOMPARE(subSessions.at(1), QVariantList({int(SubSessionType::Xmpp), true}));
}

QTEST_GUILESS_MAIN(TestPairedConnection)
#include "tst_paired_connection.moc"
