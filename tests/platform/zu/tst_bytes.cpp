/*
 * Checks the byte string type in its two forms: Copy, which owns its bytes, and Use, which only
 * views the caller's. The tests change or destroy the source buffer afterwards to tell the two
 * apart, then check that comparison and the text conversions QSTB and BTQS go by content and
 * length, whichever form holds the bytes. Zero bytes inside the data and empty input get rows of
 * their own.
 */
#include "zu/bytes.h"

#include <QtTest>

#include <cstring>

using Zu::Bytes;

namespace Zu {
// Lets QCOMPARE show the bytes of a failed comparison.
char* toString(const Bytes& bytes)
{
    // QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the
    // namespace of Bytes. QTest frees the returned string with delete[].
    return QTest::toString(QByteArray(bytes.data(), int(bytes.size())));
}
} // namespace Zu

class TestBytes : public QObject
{
    Q_OBJECT

private slots:
    void copyOwnsItsBytes();
    void useViewsTheCallersBytes();
    void emptyByteStrings_data();
    void emptyByteStrings();
    void copiesOutliveTheOriginal();
    void equality_data();
    void equality();
    void textConversions_data();
    void textConversions();
};

void TestBytes::copyOwnsItsBytes()
{
    char source[] = {'k', 'e', 'y', '\0', 'x'};
    const Bytes bytes = Bytes::Copy(source, sizeof source);
    QVERIFY(bytes.data() != source);
    QCOMPARE(bytes.size(), sizeof source);
    QVERIFY(!bytes.isEmpty());
    // Wiping the source would show through if the bytes were still shared. The source has five
    // bytes and no terminator, so the zero read at index 5 below comes from Copy.
    std::memset(source, 0, sizeof source);
    QCOMPARE(QByteArray(bytes.data(), int(bytes.size())), QByteArray("key\0x", 5));
    // Owned bytes end in a zero that is not counted.
    QCOMPARE(bytes.data()[bytes.size()], '\0');
}

void TestBytes::useViewsTheCallersBytes()
{
    char source[] = "deciphered";
    const Bytes bytes = Bytes::Use(source, 4);
    // Without the casts QCOMPARE would compare two char pointers as text, not as addresses.
    QCOMPARE(static_cast<const void*>(bytes.data()), static_cast<const void*>(source));
    QCOMPARE(bytes.size(), size_t(4));
    source[0] = 'D';
    QCOMPARE(BTQS(bytes), QStringLiteral("Deci"));
}

void TestBytes::emptyByteStrings_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("nullData");

    QTest::newRow("copy of nothing") << true << true;
    QTest::newRow("copy of zero bytes") << true << false;
    QTest::newRow("view of nothing") << false << true;
    QTest::newRow("view of zero bytes") << false << false;
}

void TestBytes::emptyByteStrings()
{
    QFETCH(bool, copy);
    QFETCH(bool, nullData);

    const char source[] = "abc";
    const char* data = nullData ? nullptr : source;
    const Bytes bytes = copy ? Bytes::Copy(data, 0) : Bytes::Use(data, 0);
    QVERIFY(bytes.isEmpty());
    QCOMPARE(bytes.size(), size_t(0));
    // Even a null pointer with size 0 must give a usable data pointer, so callers need no null
    // check.
    QVERIFY(bytes.data());
    QCOMPARE(bytes, Bytes());
    QCOMPARE(BTQS(bytes), QString());
}

void TestBytes::copiesOutliveTheOriginal()
{
    Bytes kept;
    Bytes moved;
    {
        QByteArray source("short-lived");
        const Bytes original = Bytes::Copy(source.constData(), size_t(source.size()));
        source.fill('-');
        kept = original;
        Bytes temporary = original;
        moved = std::move(temporary);
        // A moved-from Bytes is still expected to hold its content, which C++ does not promise for
        // types in general.
        QCOMPARE(BTQS(temporary), QStringLiteral("short-lived"));
    }
    QCOMPARE(BTQS(kept), QStringLiteral("short-lived"));
    QCOMPARE(BTQS(moved), QStringLiteral("short-lived"));
}

void TestBytes::equality_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<bool>("leftOwned");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<bool>("rightOwned");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same bytes, copy and view") << QByteArray("abc") << true << QByteArray("abc") << false << true;
    QTest::newRow("same bytes, two views") << QByteArray("abc") << false << QByteArray("abc") << false << true;
    QTest::newRow("one byte differs") << QByteArray("abc") << true << QByteArray("abd") << true << false;
    QTest::newRow("prefix") << QByteArray("ab") << true << QByteArray("abc") << true << false;
    // A comparison that stopped at the zero, as strcmp does, would call these two equal.
    QTest::newRow("after a zero byte") << QByteArray("a\0b", 3) << true << QByteArray("a\0c", 3) << false << false;
    QTest::newRow("empty and not") << QByteArray() << true << QByteArray("a") << true << false;
}

void TestBytes::equality()
{
    QFETCH(QByteArray, left);
    QFETCH(bool, leftOwned);
    QFETCH(QByteArray, right);
    QFETCH(bool, rightOwned);
    QFETCH(bool, equal);

    // Takes the array by reference because a view points into it; left and right live until the
    // test ends.
    const auto make = [](const QByteArray& data, bool owned) {
        return owned ? Bytes::Copy(data.constData(), size_t(data.size()))
                     : Bytes::Use(data.constData(), size_t(data.size()));
    };
    const Bytes a = make(left, leftOwned);
    const Bytes b = make(right, rightOwned);
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    QCOMPARE(a != b, !equal);
}

void TestBytes::textConversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("ring_signals.xml") << QByteArray("ring_signals.xml");
    // The expected literal is split because \x9f followed directly by e would be read as one
    // longer hex escape.
    QTest::newRow("latin-1 range") << QStringLiteral("Gr\u00fc\u00dfe")
                                   << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                 "e");
    QTest::newRow("cjk") << QStringLiteral("\u96fb\u8a71") << QByteArray("\xe9\x9b\xbb\xe8\xa9\xb1");
    // One character, but two UTF-16 units in the QString and four bytes in UTF-8.
    QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001F600") << QByteArray("\xf0\x9f\x98\x80");
    // The explicit length of 3 keeps what follows the zero; without it both sides would end at
    // "a".
    QTest::newRow("embedded zero") << QString(QStringLiteral("a\0b").constData(), 3) << QByteArray("a\0b", 3);
}

void TestBytes::textConversions()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);

    const Bytes bytes = QSTB(text);
    // Each direction is checked against fixed bytes first, since a round trip alone would pass
    // with any matching pair of encodings.
    QCOMPARE(bytes, Bytes::Use(utf8.constData(), size_t(utf8.size())));
    QCOMPARE(BTQS(Bytes::Use(utf8.constData(), size_t(utf8.size()))), text);
    QCOMPARE(BTQS(bytes), text);
}

QTEST_GUILESS_MAIN(TestBytes)
#include "tst_bytes.moc"
