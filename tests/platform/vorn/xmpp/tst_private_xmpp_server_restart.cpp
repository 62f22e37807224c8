#include "private_server_fixture.h"

#include <QTcpServer>
#include <QtTest>

// The test server's restart (the one ZARN_XMPP_SERVER names) on a port another program took; its
// other starts are tst_vorn_private_xmpp_server_starts.
class TestPrivateXmppServerRestart : public PrivateServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initServer(); }
    void cleanup() { cleanupServer(); }
    void restartRefusesATakenPort();
};

// The clients know the port, so a restart does not move to another one; nor does it take another
// program's listener for the server.
void TestPrivateXmppServerRestart::restartRefusesATakenPort()
{
    m_Server.stop();
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(m_Server.port())));
    QString error;
    QVERIFY(!m_Server.start(&error));
    QVERIFY2(error.contains(QLatin1String("taken")), qPrintable(error));
    QVERIFY(!m_Server.isRunning());
    squatter.close();
    QVERIFY2(m_Server.start(&error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestPrivateXmppServerRestart)
#include "tst_private_xmpp_server_restart.moc"
