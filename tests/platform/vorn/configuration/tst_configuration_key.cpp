/*
 * Checks how the configuration key is read from an INI file: the value of configurationKey in the
 * [security] group, decoded from Base64, counts only when it is exactly 56 bytes long. Each data
 * row writes its text into a fresh temporary directory and compares what readConfigurationKey()
 * returns. An empty array is the answer to the refused inputs here, be it a wrong length, a wrong
 * group or a file that does not exist.
 */
#include "support/text_files.h"
#include "vorn/configuration/configuration_key.h"

#include <QTemporaryDir>
#include <QtTest>

class TestConfigurationKey : public QObject
{
    Q_OBJECT

private slots:
    void readsTheKey_data();
    void readsTheKey();
    void missingFile();
};

void TestConfigurationKey::readsTheKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");

    QByteArray key(56, Qt::Uninitialized);
    // Distinct bytes falling from 0xf0 to 0x4b (240 - 3 * 55 = 75), so a cut or swapped byte shows
    // in the comparison.
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(0xf0 - 3 * i);
    const QString base64 = QString::fromLatin1(key.toBase64());
    QVERIFY(base64.contains(QLatin1Char('+')) || base64.contains(QLatin1Char('/')) || base64.contains('='));

    QTest::newRow("56 bytes") << QStringLiteral("[security]\nconfigurationKey=%1\n").arg(base64) << key;
    QTest::newRow("among other settings")
        << QStringLiteral("[settings]\nsimplifiedSslHandling=true\n\n[security]\nconfigurationKey=%1\nother=1\n")
               .arg(base64)
        << key;
    // 55, 56 and 57 bytes all encode to 76 Base64 characters, so only the decoded size tells them
    // apart.
    QTest::newRow("55 bytes")
        << QStringLiteral("[security]\nconfigurationKey=%1\n").arg(QString::fromLatin1(key.left(55).toBase64()))
        << QByteArray();
    QTest::newRow("57 bytes")
        << QStringLiteral("[security]\nconfigurationKey=%1\n").arg(QString::fromLatin1((key + 'x').toBase64()))
        << QByteArray();
    QTest::newRow("not Base64") << QStringLiteral("[security]\nconfigurationKey=%1\n").arg(base64.left(70) + "!!")
                                << QByteArray();
    QTest::newRow("other group") << QStringLiteral("[settings]\nconfigurationKey=%1\n").arg(base64) << QByteArray();
    QTest::newRow("empty") << QStringLiteral("[security]\nconfigurationKey=\n") << QByteArray();
}

void TestConfigurationKey::readsTheKey()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("application_setting.ini"));
    writeText(file, text);
    QCOMPARE(Vorn::Configuration::readConfigurationKey(file), key);
}

void TestConfigurationKey::missingFile()
{
    QTemporaryDir dir;
    QVERIFY(Vorn::Configuration::readConfigurationKey(dir.filePath(QStringLiteral("none.ini"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestConfigurationKey)
#include "tst_configuration_key.moc"
