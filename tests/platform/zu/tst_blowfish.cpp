/*
 * Checks Blowfish in CBC mode against libgcrypt called directly, so the byte layout is tested and
 * not just that both directions agree. A ciphertext is an 8-byte IV followed by whole blocks of
 * padded text. Tests key a cipher through cipherWith and testKey, cross between QByteArray and
 * Bytes at each call, and take rawCbc and pkcs7 as the reference. A refusal shows as an empty
 * result plus a logged error, so a LogCapture is started after the setup whose messages should not
 * count.
 */
#include "support/log_capture.h"
#include "zu/crypto/blowfish.h"

#include <QtTest>

#include <gcrypt.h>

using Zu::Bytes;
using Zu::Crypto::Blowfish;

namespace {

const int ErrorLevel = Zu::Core::Logging::Error;

QByteArray toArray(const Bytes& bytes)
{
    return QByteArray(bytes.data(), int(bytes.size()));
}

Bytes toBytes(const QByteArray& array)
{
    return Bytes::Copy(array.constData(), size_t(array.size()));
}

// Bytes step by 7 from the seed and wrap at 256, so none repeats at the sizes used here: 'k' (107)
// gives 107, 114, 121. The default of 56 is the longest key keySizes expects to be accepted.
QByteArray testKey(char seed, int size = 56)
{
    QByteArray key(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        key[i] = char(seed + 7 * i);
    return key;
}

Blowfish cipherWith(const QByteArray& key)
{
    Blowfish cipher;
    // QVERIFY cannot be used in a function that returns a value, so a refused key ends the whole
    // run.
    if (!cipher.Initialize(toBytes(key), Blowfish::CBC))
        qFatal("test key refused");
    return cipher;
}

// libgcrypt directly, independent of the class under test: CBC over whole blocks.
QByteArray rawCbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& data)
{
    // libgcrypt expects this call before its other functions, and the reference may run before the
    // class has used the library.
    gcry_check_version(nullptr);
    gcry_cipher_hd_t handle = nullptr;
    QByteArray out(data.size(), Qt::Uninitialized);
    bool ok = !gcry_cipher_open(&handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, 0)
        && !gcry_cipher_setkey(handle, key.constData(), size_t(key.size()))
        && !gcry_cipher_setiv(handle, iv.constData(), size_t(iv.size()));
    if (ok && encrypt)
        ok = !gcry_cipher_encrypt(handle, out.data(), size_t(out.size()), data.constData(), size_t(data.size()));
    else if (ok)
        ok = !gcry_cipher_decrypt(handle, out.data(), size_t(out.size()), data.constData(), size_t(data.size()));
    // Also reached when a step above failed; closing a null handle does nothing.
    gcry_cipher_close(handle);
    return ok ? out : QByteArray();
}

// Adds 1 to 8 bytes, each holding the number added. 7 bytes get one 0x01; 0 or 8 bytes get a full
// block of 0x08, so the last byte can be read as a count in every case.
QByteArray pkcs7(const QByteArray& plain)
{
    const int pad = 8 - plain.size() % 8;
    return plain + QByteArray(pad, char(pad));
}

} // namespace

class TestBlowfish : public QObject
{
    Q_OBJECT

private slots:
    void modeTwoIsCbc();
    void roundTrip_data();
    void roundTrip();
    void freshIvForEveryEncryption();
    void ivTakesPartInDeciphering();
    void copiesKeepTheKey();
    void keySizes_data();
    void keySizes();
    void refusedInitializationLeavesNoKey();
    void withoutKeyNothingHappens();
    void rejectsMalformedInput_data();
    void rejectsMalformedInput();
    void rejectsBadPadding_data();
    void rejectsBadPadding();
    void wrongKeyNeverGivesThePlaintext();
    void damagedBlockNeverGivesThePlaintext();
};

void TestBlowfish::modeTwoIsCbc()
{
    QCOMPARE(int(Blowfish::CBC), 2);
}

void TestBlowfish::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("one short of a block") << QByteArray("1234567");
    QTest::newRow("one block") << QByteArray("12345678");
    QTest::newRow("two blocks") << QByteArray("0123456789abcdef");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße, Ελλάδα, 日本語 ✓").toUtf8();
    QTest::newRow("binary with zeros") << QByteArray("\0\x01\xff\0\x80\0\0\x08", 8) + QByteArray(3, '\0');
    // The text itself ends in 0x01. Deciphering must strip only the eight bytes added after it,
    // not this one as well.
    QTest::newRow("ends like padding") << QByteArray("abcdefg\x01", 8);
    QTest::newRow("large") << QByteArray(100003, 'q');
}

void TestBlowfish::roundTrip()
{
    QFETCH(QByteArray, plain);
    const QByteArray key = testKey('k');
    const Blowfish cipher = cipherWith(key);
    LogCapture log;

    const QByteArray sealed = toArray(cipher.Encrypt(toBytes(plain)));
    // IV, then whole blocks holding the padded text.
    QCOMPARE(sealed.size(), 8 + pkcs7(plain).size());
    // Shorter texts turn up in random ciphertext by chance; the exact comparison below covers them.
    if (plain.size() >= 8)
        QVERIFY(!sealed.contains(plain));
    // Opening the result with the reference, using its first 8 bytes as the IV, catches mistakes
    // that Encrypt and Decrypt share and that a round trip would hide.
    QCOMPARE(rawCbc(false, key, sealed.left(8), sealed.mid(8)), pkcs7(plain));

    QCOMPARE(toArray(cipher.Decrypt(toBytes(sealed))), plain);
    // For the empty row a failed Decrypt would also return nothing; only the clean log tells
    // success from refusal.
    QCOMPARE(log.messages(ErrorLevel), QStringList());
}

void TestBlowfish::freshIvForEveryEncryption()
{
    const Blowfish cipher = cipherWith(testKey('a'));
    const QByteArray plain("the same text twice");
    const QByteArray first = toArray(cipher.Encrypt(toBytes(plain)));
    const QByteArray second = toArray(cipher.Encrypt(toBytes(plain)));
    // Key and text are the same, so only a new IV can make the outputs differ. CBC chains that
    // difference into the blocks after it.
    QVERIFY(first.left(8) != second.left(8));
    QVERIFY(first.mid(8) != second.mid(8));
    QCOMPARE(toArray(cipher.Decrypt(toBytes(first))), plain);
    QCOMPARE(toArray(cipher.Decrypt(toBytes(second))), plain);
}

void TestBlowfish::ivTakesPartInDeciphering()
{
    // In CBC a bit flipped in the IV flips the same bit of the first plaintext byte.
    const Blowfish cipher = cipherWith(testKey('i'));
    QByteArray sealed = toArray(cipher.Encrypt(toBytes(QByteArray("configuration"))));
    sealed[0] = char(sealed.at(0) ^ 0x20);
    QCOMPARE(toArray(cipher.Decrypt(toBytes(sealed))), QByteArray("Configuration"));
}

void TestBlowfish::copiesKeepTheKey()
{
    const QByteArray plain("handed to the client by value");
    QByteArray sealed;
    Blowfish assigned;
    {
        Blowfish original = cipherWith(testKey('c'));
        sealed = toArray(original.Encrypt(toBytes(plain)));
        // One copy is assigned over an unkeyed cipher and one is constructed. The assigned one is
        // used after the block, when the original has been both refused a new key and destroyed.
        assigned = original;
        const Blowfish copy(original);
        QCOMPARE(toArray(copy.Decrypt(toBytes(sealed))), plain);
        // A failed re-initialisation of the original must not touch the copies.
        QVERIFY(!original.Initialize(Bytes(), Blowfish::CBC));
    }
    QCOMPARE(toArray(assigned.Decrypt(toBytes(sealed))), plain);
}

void TestBlowfish::keySizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << 0 << false;
    QTest::newRow("1 byte") << 1 << true;
    QTest::newRow("16 bytes") << 16 << true;
    QTest::newRow("56 bytes") << 56 << true;
    QTest::newRow("57 bytes") << 57 << false;
}

void TestBlowfish::keySizes()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    const QByteArray key = testKey('z', size);
    LogCapture log;

    Blowfish cipher;
    QCOMPARE(cipher.Initialize(toBytes(key), Blowfish::CBC), accepted);
    if (accepted) {
        // The whole key counts: changing its last byte spoils the deciphering.
        const QByteArray sealed = toArray(cipher.Encrypt(toBytes(QByteArray("key size"))));
        // The reference gets all bytes of the key, so a class that cut or padded it differently
        // would fail here.
        QCOMPARE(rawCbc(false, key, sealed.left(8), sealed.mid(8)), pkcs7("key size"));
        QByteArray other = key;
        other[size - 1] = char(other.at(size - 1) ^ 1);
        QVERIFY(rawCbc(false, other, sealed.left(8), sealed.mid(8)) != pkcs7("key size"));
    } else {
        QCOMPARE(log.messages(ErrorLevel).size(), 1);
    }
}

void TestBlowfish::refusedInitializationLeavesNoKey()
{
    const QByteArray secret("SECRETKEYSECRETKEY");
    Blowfish cipher = cipherWith(secret);
    LogCapture log;

    // The 18-byte key has an accepted length, so the mode alone causes this refusal. The next call
    // shows that the earlier key is gone too, and the 78-byte key after it is refused for its
    // length. Each of the three should log at least one error, and none may quote the key.
    QVERIFY(!cipher.Initialize(toBytes(secret), static_cast<Blowfish::Mode>(1)));
    QVERIFY(cipher.Encrypt(toBytes(QByteArray("text"))).isEmpty());
    QVERIFY(!cipher.Initialize(toBytes(secret + QByteArray(60, 'S')), Blowfish::CBC));

    QVERIFY(log.messages(ErrorLevel).size() >= 3);
    for (const QString& message : log.messages())
        QVERIFY2(!message.contains(QLatin1String("SECRETKEY")), qPrintable(message));
}

void TestBlowfish::withoutKeyNothingHappens()
{
    const Blowfish cipher;
    LogCapture log;
    QVERIFY(cipher.Encrypt(toBytes(QByteArray("plain"))).isEmpty());
    // 16 bytes are a well-formed length, an IV and one block, so the missing key is the only
    // reason to refuse.
    QVERIFY(cipher.Decrypt(toBytes(QByteArray(16, 'c'))).isEmpty());
    QCOMPARE(log.messages(ErrorLevel).size(), 2);
}

void TestBlowfish::rejectsMalformedInput_data()
{
    QTest::addColumn<int>("keep");

    // A valid 24-byte ciphertext (IV and two blocks) cut or extended.
    QTest::newRow("empty") << 0;
    QTest::newRow("part of the IV") << 5;
    QTest::newRow("IV only") << 8;
    QTest::newRow("IV and a partial block") << 15;
    QTest::newRow("a byte past a block") << 17;
    QTest::newRow("one byte short") << 23;
    QTest::newRow("one byte over") << 25;
}

void TestBlowfish::rejectsMalformedInput()
{
    QFETCH(int, keep);
    const Blowfish cipher = cipherWith(testKey('m'));
    QByteArray sealed = toArray(cipher.Encrypt(toBytes(QByteArray("ten bytes!"))));
    // 10 bytes of text are padded to 16, and the IV adds 8. The row sizes count on this: 17 is the
    // IV, one block and one byte.
    QCOMPARE(sealed.size(), 24);
    sealed = keep <= sealed.size() ? sealed.left(keep) : sealed + QByteArray(keep - sealed.size(), 'x');
    LogCapture log;

    QVERIFY(cipher.Decrypt(toBytes(sealed)).isEmpty());
    QCOMPARE(log.messages(ErrorLevel).size(), 1);
}

void TestBlowfish::rejectsBadPadding_data()
{
    QTest::addColumn<QByteArray>("lastBlock");

    QTest::newRow("pad byte zero") << QByteArray("abcdefg\0", 8);
    QTest::newRow("pad byte nine") << QByteArray("abcdefg\x09", 8);
    QTest::newRow("pad byte 0xff") << QByteArray("abcdefg\xff", 8);
    // The last byte asks for three bytes of 0x03 but the middle one is 0x02, so checking only the
    // last byte would let this through.
    QTest::newRow("pad bytes disagree") << QByteArray("abcde\x03\x02\x03", 8);
    QTest::newRow("eight, one short") << QByteArray("\x07\x08\x08\x08\x08\x08\x08\x08", 8);
}

void TestBlowfish::rejectsBadPadding()
{
    QFETCH(QByteArray, lastBlock);
    const QByteArray key = testKey('p');
    const QByteArray iv("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // Encrypt only writes valid padding, so the reference enciphers the bad block as it stands: 8
    // bytes of IV, 16 of text and 8 of lastBlock make 32.
    const QByteArray sealed = iv + rawCbc(true, key, iv, QByteArray("whole block.....") + lastBlock);
    QCOMPARE(sealed.size(), 32);
    LogCapture log;

    QVERIFY(cipherWith(key).Decrypt(toBytes(sealed)).isEmpty());
    QCOMPARE(log.messages(ErrorLevel).size(), 1);
}

void TestBlowfish::wrongKeyNeverGivesThePlaintext()
{
    const QByteArray plain("<configuration name=\"Demo\"/>");
    const Blowfish right = cipherWith(testKey('r'));
    const Blowfish wrong = cipherWith(testKey('w'));
    int rejected = 0;
    // Every round has a new IV and so new garbage. The 28-byte text fills four blocks and padding
    // takes at most 8 bytes, so an empty result means a refusal, not a short text.
    for (int i = 0; i < 40; ++i) {
        LogCapture log;
        const QByteArray result = toArray(wrong.Decrypt(right.Encrypt(toBytes(plain))));
        QVERIFY(result != plain);
        if (result.isEmpty()) {
            ++rejected;
            QCOMPARE(log.messages(ErrorLevel).size(), 1);
        }
    }
    // Garbage passes the padding check only now and then (about 1 in 256).
    QVERIFY(rejected > 30);
}

void TestBlowfish::damagedBlockNeverGivesThePlaintext()
{
    const Blowfish cipher = cipherWith(testKey('d'));
    const QByteArray plain = QByteArray("a text of several blocks, damaged in the middle");
    const QByteArray sealed = toArray(cipher.Encrypt(toBytes(plain)));
    // Starts after the IV. The 47-byte text gives 56 sealed bytes, and steps of 5 hit each 8-byte
    // block at least once. A damaged byte garbles its own block and flips bits in the next, so the
    // result is either refused or wrong.
    for (int at = 8; at < sealed.size(); at += 5) {
        QByteArray damaged = sealed;
        damaged[at] = char(damaged.at(at) ^ 0x5a);
        QVERIFY(toArray(cipher.Decrypt(toBytes(damaged))) != plain);
    }
}

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
