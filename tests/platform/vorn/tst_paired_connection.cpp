// The events of both connections of one sign-in (Backend::PairedConnection) reach the session,
// also from a connection made in a plugin that links the back-end layer in (the static layers of a
// Release build): its class is the program's by name and signals, but its meta-object is a copy.
#include "vorn/backend/call_record.h"
#include "vorn/backend/paired_service.h"
#include "vorn/backend/sub_session_type.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Vorn::Backend::CallRecord;
using Vorn::Backend::Connection;
using Vorn::Backend::PairedService;
using Vorn::Backend::Request;
using Vorn::Backend::Service;
using Vorn::Backend::SubSessionType;

// A connection that only tells events, as the test makes it.
class EventsConnection : public Connection
{
public:
    explicit EventsConnection(bool pluginsCopy)
        : Connection(QStringLiteral("test://"), nullptr)
        , m_PluginsCopy(pluginsCopy)
    {
    }

    // Where the plugin carries a copy of the back-end layer, its objects answer with that copy's
    // meta-object: the same class and signals at another address.
    const QMetaObject* metaObject() const override
    {
        static const QMetaObject pluginsCopy = Connection::staticMetaObject;
        return m_PluginsCopy ? &pluginsCopy : Connection::metaObject();
    }

    void signIn(const QString&, const QString&, const QString&, bool) override { }
    void signOut() override { }
    int send(Request::Kind, const QVariantMap&) override { return 0; }
    int sendWithSecret(Request::Kind, const QVariantMap&, const QString&) override { return 0; }

private:
    const bool m_PluginsCopy;
};

// Hands out such connections; the test keeps the last one.
class EventsService : public Service
{
public:
    explicit EventsService(bool pluginsCopy)
        : m_PluginsCopy(pluginsCopy)
    {
    }

    Connection* connectTo(const QString&, QObject* parent) override
    {
        m_Last = new EventsConnection(m_PluginsCopy);
        m_Last->setParent(parent);
        return m_Last;
    }
    EventsConnection* last() const { return m_Last; }

private:
    const bool m_PluginsCopy;
    EventsConnection* m_Last = nullptr;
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
    QTest::newRow("calls from a plugin") << false << true;
    QTest::newRow("both from plugins") << true << true;
}

void TestPairedConnection::eventsOfBothArePassedOn()
{
    QFETCH(bool, chatFromPlugin);
    QFETCH(bool, callsFromPlugin);
    EventsService chatService(chatFromPlugin);
    EventsService callsService(callsFromPlugin);
    PairedService service(&chatService, &callsService);
    std::unique_ptr<Connection> paired(service.connectTo(QStringLiteral("test://chat test://calls"), nullptr));
    QVERIFY(paired);
    EventsConnection* chat = chatService.last();
    EventsConnection* calls = callsService.last();
    QVERIFY(chat && calls);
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
