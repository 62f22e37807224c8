#include "sound_server.h"

#include <QtTest>

// The sound server is looked for once, and again only after the devices changed.
class tst_SoundServer : public QObject
{
    Q_OBJECT

private slots:
    void looksOnceUntilTheDevicesChange_data();
    void looksOnceUntilTheDevicesChange();
};

void tst_SoundServer::looksOnceUntilTheDevicesChange_data()
{
    // Steps: 'a' asks whether a server is there, 'd' reports changed devices. Answers: what each
    // look at the server finds, in turn.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<bool>>("available");
    QTest::addColumn<int>("looks");

    QTest::newRow("no server, many sounds")
        << QStringLiteral("aaaa") << QList<bool> {false} << QList<bool> {false, false, false, false} << 1;
    QTest::newRow("a server") << QStringLiteral("aa") << QList<bool> {true} << QList<bool> {true, true} << 1;
    QTest::newRow("a server comes with new devices")
        << QStringLiteral("aadaa") << QList<bool> {false, true} << QList<bool> {false, false, true, true} << 2;
    QTest::newRow("devices read before any sound")
        << QStringLiteral("dda") << QList<bool> {true} << QList<bool> {true} << 1;
}

void tst_SoundServer::looksOnceUntilTheDevicesChange()
{
    QFETCH(QString, steps);
    QFETCH(QList<bool>, answers);
    QFETCH(QList<bool>, available);
    QFETCH(int, looks);

    int looked = 0;
    Media::SoundServer server([&looked, &answers] { return answers.value(looked++, false); });
    QList<bool> seen;
    for (const QChar step : steps) {
        if (step == QLatin1Char('a'))
            seen.append(server.isAvailable());
        else
            server.devicesChanged();
    }
    QCOMPARE(seen, available);
    QCOMPARE(looked, looks);
}

QTEST_GUILESS_MAIN(tst_SoundServer)
#include "tst_sound_server.moc"
