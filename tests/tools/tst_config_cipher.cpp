/*
 * Checks the tool that enciphers and deciphers configuration files, and the two enciphered
 * configurations found in the build tree. The tests read the key from the settings file, open the
 * sealed bytes themselves with Blowfish in CBC mode, and compare the result with its source or
 * load it into a Config. The tool runs only as a child process, so its exit code and its output
 * file are all that the tests judge. Because the deciphering here does not go through the tool, a
 * mistake that cancels itself out over the tool's two directions would still show.
 */
#include "support/build_tree.h"
#include "support/text_files.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/configuration_key.h"
#include "zu/crypto/blowfish.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These strings are built during static initialisation, before an application object exists, so
// BuildTree::path has to work without one.
const QString Tool = BuildTree::path(CONFIG_CIPHER);
const QString Settings = BuildTree::path(CONFIG_SETTINGS);
const QString DemoSource = BuildTree::path(CONFIG_DEMO_SOURCE);
const QString DemoBuilt = BuildTree::path(CONFIG_DEMO_BUILT);
const QString XmppBuilt = BuildTree::path(CONFIG_XMPP_BUILT);

// A file that cannot be opened gives the same empty array as an empty file, so a test that
// compares two reads has to check that one of them is not empty.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cipher that the application builds from the installation settings file.
Zu::Crypto::Blowfish installationCipher()
{
    // 56 bytes are 448 bits, the longest key Blowfish takes. The size is tested first, so that
    // Copy never reads 56 bytes from a shorter key. Without a key no later result would mean
    // anything, hence qFatal, which ends the whole run instead of failing one test.
    const QByteArray key = Vorn::Configuration::readConfigurationKey(Settings);
    Zu::Crypto::Blowfish cipher;
    if (key.size() != 56 || !cipher.Initialize(Zu::Bytes::Copy(key.constData(), 56), Zu::Crypto::Blowfish::CBC))
        qFatal("no usable key in the settings file");
    return cipher;
}

QByteArray decipher(const Zu::Crypto::Blowfish& cipher, const QByteArray& sealed)
{
    const Zu::Bytes plain = cipher.Decrypt(Zu::Bytes::Use(sealed.constData(), size_t(sealed.size())));
    return QByteArray(plain.data(), int(plain.size()));
}

// Returns the tool's exit code, or -1 if it does not start, crashes or takes longer than 60
// seconds. No test expects -1, so each of these cases fails the caller. The tool's error output
// goes straight to that of the test, where its message can be read.
int runTool(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(Tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

class TestConfigCipher : public QObject
{
    Q_OBJECT

private slots:
    void builtDemoConfiguration();
    void demoConfigurationSetsTheIdsTheProgramReads();
    void xmppConfigurationCarriesOnlyWhatXmppCarries();
    void enciphersAndDeciphers();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void wrongKeyDoesNotDecipher();
};

void TestConfigCipher::builtDemoConfiguration()
{
    const QByteArray sealed = readBytes(DemoBuilt);
    const QByteArray source = readBytes(DemoSource);
    // Two unreadable files must not count as equal, so the source has to hold something before the
    // comparison below.
    QVERIFY(!source.isEmpty());
    QVERIFY(!sealed.contains("<configuration"));
    QCOMPARE(decipher(installationCipher(), sealed), source);
}

void TestConfigCipher::demoConfigurationSetsTheIdsTheProgramReads()
{
    const QByteArray plain = decipher(installationCipher(), readBytes(DemoBuilt));
    const Vorn::Configuration::Config config(Zu::Bytes::Use(plain.constData(), size_t(plain.size())), DemoBuilt);
    QCOMPARE(config.getName(), QStringLiteral("Zarn Demo"));

    // isValid() asks only whether the configuration sets the id at all; an id set to false passes
    // here, and the checks after the loop look at the values.
    const int ids[] = {0, 4, 5, 6, 61, 63, 68, 70, 75, 79, 80, 81, 85, 86, 100, 126, 128, 129, 132, 361, 377, 388, 392,
        393, 394, 395, 397, 398, 418, 419, 420, 421, 427};
    for (int id : ids)
        QVERIFY2(config.value(id).isValid(), qPrintable(QString::number(id)));
    // A full client, not the call-settings-only one, with calls, presence and chat.
    QCOMPARE(config.value(0).toBool(), false);
    QCOMPARE(config.value(85).toBool(), true);
    QCOMPARE(config.value(6).toBool(), true);
    QCOMPARE(config.value(361).toBool(), true);
    QCOMPARE(config.value(418).toBool(), false);
    QCOMPARE(config.value(419).toBool(), false);
}

void TestConfigCipher::xmppConfigurationCarriesOnlyWhatXmppCarries()
{
    const QByteArray plain = decipher(installationCipher(), readBytes(XmppBuilt));
    const Vorn::Configuration::Config config(Zu::Bytes::Use(plain.constData(), size_t(plain.size())), XmppBuilt);
    QCOMPARE(config.getName(), QStringLiteral("XMPP"));
    // Presence, chat and rooms.
    for (int id : {6, 361, 63, 129})
        QVERIFY2(config.value(id).toBool(), qPrintable(QString::number(id)));
    QCOMPARE(config.value(131).toString(), QStringLiteral("xmpp"));
    // No calls, voice mail, call settings, busy lamp, call-centre queues, shares or directory.
    for (int id : {71, 85, 100, 388, 126, 191, 192, 399, 153, 427, 295, 151, 181, 15})
        QVERIFY2(!config.value(id).toBool(), qPrintable(QString::number(id)));
    // Compared as text because toBool() is false for "0" and "false" too, which would hide a value
    // that is set.
    QVERIFY(config.value(128).toString().isEmpty());
}

void TestConfigCipher::enciphersAndDeciphers()
{
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("plain.xml"));
    const QString sealedFile = dir.filePath(QStringLiteral("config_test.xml"));
    const QString backFile = dir.filePath(QStringLiteral("back.xml"));
    // The name holds letters outside ASCII: its 5 characters take 7 bytes in UTF-8, so a tool that
    // converted the text on its way, or counted characters for bytes, would not give back the same
    // bytes.
    const QByteArray plain
        = QStringLiteral("<configuration name=\"Grüße\"><value id=\"1\">x</value></configuration>\n").toUtf8();
    writeText(plainFile, QString::fromUtf8(plain));

    // The sealed file is opened by the test's own cipher first and by the tool's --decrypt
    // afterwards, so a failure tells which direction broke.
    QCOMPARE(runTool({"--settings", Settings, "--in", plainFile, "--out", sealedFile}), 0);
    const QByteArray sealed = readBytes(sealedFile);
    QVERIFY(!sealed.contains("configuration"));
    QCOMPARE(decipher(installationCipher(), sealed), plain);

    QCOMPARE(runTool({"--decrypt", "--settings", Settings, "--in", sealedFile, "--out", backFile}), 0);
    QCOMPARE(readBytes(backFile), plain);
}

// Exit code 2 stands for a command line that is wrong in itself, 1 for a proper one whose work
// fails. The names in braces are placeholders, since the temporary directory exists only once the
// test function runs.
void TestConfigCipher::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("nothing") << QStringList() << 2;
    QTest::newRow("no settings") << QStringList {"--in", "{plain}", "--out", "{out}"} << 2;
    QTest::newRow("no output") << QStringList {"--settings", "{settings}", "--in", "{plain}"} << 2;
    QTest::newRow("value missing") << QStringList {"--settings", "{settings}", "--in", "{plain}", "--out"} << 2;
    QTest::newRow("unknown option") << QStringList {"--settings", "{settings}", "--in", "{plain}", "--out", "{out}",
        "-x"} << 2;
    QTest::newRow("settings without a key")
        << QStringList {"--settings", "{plain}", "--in", "{plain}", "--out", "{out}"} << 1;
    QTest::newRow("missing input") << QStringList {"--settings", "{settings}", "--in", "{none}", "--out", "{out}"} << 1;
    // The plain text has 25 characters, which is no multiple of Blowfish's 8-byte block, so it
    // cannot be whole CBC output.
    QTest::newRow("decrypting plain text")
        << QStringList {"--decrypt", "--settings", "{settings}", "--in", "{plain}", "--out", "{out}"} << 1;
}

void TestConfigCipher::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("plain.xml"));
    const QString outFile = dir.filePath(QStringLiteral("out.xml"));
    writeText(plainFile, QStringLiteral("<configuration name=\"A\"/>"));
    for (QString& argument : arguments) {
        argument.replace(QLatin1String("{settings}"), Settings);
        argument.replace(QLatin1String("{plain}"), plainFile);
        argument.replace(QLatin1String("{out}"), outFile);
        argument.replace(QLatin1String("{none}"), dir.filePath(QStringLiteral("none.xml")));
    }
    QCOMPARE(runTool(arguments), exitCode);
    // A refused run must not leave an output file behind, not even an empty one. The rows that
    // never pass the output's name meet this in any case.
    QVERIFY(!QFile::exists(outFile));
}

void TestConfigCipher::wrongKeyDoesNotDecipher()
{
    QTemporaryDir dir;
    const QString otherSettings = dir.filePath(QStringLiteral("application_setting.ini"));
    // The other key has the full 56 bytes and proper Base64, so the tool cannot turn it down for
    // its form; what fails has to be the deciphering.
    writeText(otherSettings,
        QStringLiteral("[security]\nconfigurationKey=%1\n").arg(QString::fromLatin1(QByteArray(56, 'w').toBase64())));
    const QString outFile = dir.filePath(QStringLiteral("out.xml"));
    const int exitCode = runTool({"--decrypt", "--settings", otherSettings, "--in", DemoBuilt, "--out", outFile});
    // Without authentication a wrong key may, rarely, get past the padding; never to the text.
    if (exitCode == 0)
        QVERIFY(readBytes(outFile) != readBytes(DemoSource));
    else
        QCOMPARE(exitCode, 1);
}

// No window is needed: the guiless main makes a QCoreApplication.
QTEST_GUILESS_MAIN(TestConfigCipher)
#include "tst_config_cipher.moc"
