#include "support/tone_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// How far a recording has got, read while its recorder still writes it and after it closed it.
class TestToneFiles : public QObject
{
    Q_OBJECT
private slots:
    void recordedSeconds_data();
    void recordedSeconds();

private:
    QTemporaryDir m_Dir;
};

namespace {

constexpr int HeaderSize = 44;
// What the recorder under way is taken to write: 16 kHz mono, two bytes a sample.
constexpr ToneFiles::RecordFormat WhileOpen {16000, 1};
constexpr int BytesASecond = 2 * 16000;

} // namespace

void TestToneFiles::recordedSeconds_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<double>("seconds");
    // Closed: its header says 8 kHz, which counts rather than the format taken while open.
    const QString tone = m_Dir.filePath(QStringLiteral("tone.wav"));
    QFile closed(tone);
    QVERIFY(ToneFiles::writeTone(tone, 1000, 2) && closed.open(QIODevice::ReadOnly));
    QTest::newRow("closed") << closed.readAll() << 2.0;
    const QByteArray unwrittenHeader(HeaderSize, '\0');
    QTest::newRow("being written, header not yet") << unwrittenHeader + QByteArray(BytesASecond / 2, '\x11') << 0.5;
    QTest::newRow("being written, nothing yet") << unwrittenHeader << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
    QTest::newRow("shorter than a header") << QByteArray(HeaderSize - 1, '\0') << 0.0;
    QTest::newRow("no wave") << QByteArray(HeaderSize + BytesASecond, 'x') << 0.0;
}

void TestToneFiles::recordedSeconds()
{
    QFETCH(QByteArray, contents);
    QFETCH(double, seconds);
    const QString path = m_Dir.filePath(QStringLiteral("heard.wav"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), qint64(contents.size()));
    file.close();
    QCOMPARE(ToneFiles::recordedSeconds(path, WhileOpen), seconds);
}

QTEST_GUILESS_MAIN(TestToneFiles)
#include "tst_tone_files.moc"
