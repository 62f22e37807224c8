// Drops reach a communications window from any program: only local files and contacts the list
// holds get through, whatever else the data carries.
#include "Utils/drag_drop/dropped_data.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/contacts/contacts.h"

#include <QMimeData>
#include <QtTest>

namespace {

// The object has no parent, so the caller owns it; each test puts it in a unique_ptr. The bytes
// are stored as given instead of through setUrls, which lets a row hold comments, blank lines and
// text that is no URL.
QMimeData* uriList(const QByteArray& text)
{
    auto* data = new QMimeData();
    data->setData(QStringLiteral("text/uri-list"), text);
    return data;
}

QMimeData* contactDrag(const QByteArray& text)
{
    auto* data = new QMimeData();
    data->setData(QStringLiteral("application/zarn.contact"), text);
    return data;
}

} // namespace

// Qt Test runs the private slots, initTestCase first and once. A slot ending in _data fills the
// rows for the slot it is named after, which then runs once for each row.
class TestDroppedData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void localFiles_data();
    void localFiles();
    void contactIds_data();
    void contactIds();
    void nothingWithoutDataOrManager();

private:
    // Filled once in initTestCase and shared by the later tests, so its ids must match those the
    // contactIds rows expect.
    Vorn::Contacts::Contacts m_Contacts;
};

void TestDroppedData::initTestCase()
{
    QList<Vorn::Contacts::ContactRecord> records;
    // The gap between 2 and 7 makes 3 an unknown id that still lies within the range of known
    // ones.
    for (int id : {1, 2, 7}) {
        Vorn::Contacts::ContactRecord record;
        record.id = id;
        records << record;
    }
    m_Contacts.load(Vorn::Contacts::ContactRecord(), records, {});
    QVERIFY(m_Contacts.getContact(7));
    // The own contact can be looked up under id 0, so a lookup that succeeds is not enough to let
    // a dropped id through.
    QVERIFY(m_Contacts.getContact(0));
}

void TestDroppedData::localFiles_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("local files in order") << QByteArray("file:///tmp/a.txt\r\nfile:///home/u/b%20c.pdf\r\n")
                                          << QStringList {"/tmp/a.txt", "/home/u/b c.pdf"};
    QTest::newRow("web addresses left out")
        << QByteArray("https://evil.example/x.exe\r\nfile:///tmp/a.txt\r\nhttp://h/y\r\n")
        << QStringList {"/tmp/a.txt"};
    QTest::newRow("other schemes left out")
        << QByteArray("javascript:alert(1)\r\nsmb://host/share/f\r\nftp://h/f\r\ndata:text/plain,hi\r\n")
        << QStringList();
    // The scheme is "file", so a check of the scheme alone would accept this; the host part is
    // what makes it remote.
    QTest::newRow("remote share by file host") << QByteArray("file://fileserver/share/secret.doc\r\n") << QStringList();
    QTest::newRow("comments and empty lines")
        << QByteArray("# a comment\r\n\r\nfile:///tmp/z\r\n") << QStringList {"/tmp/z"};
    // Both lines have the file scheme but name nothing to open, so an empty path must be dropped
    // too.
    QTest::newRow("no path") << QByteArray("file://\r\nfile:\r\n") << QStringList();
    QTest::newRow("garbage") << QByteArray("\x01\x02\xff\xfe not a url") << QStringList();
}

void TestDroppedData::localFiles()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, expected);
    std::unique_ptr<QMimeData> data(uriList(list));
    QStringList paths;
    for (const QUrl& url : Utils::DroppedData::localFiles(data.get()))
        paths << url.toLocalFile();
    QCOMPARE(paths, expected);
}

void TestDroppedData::contactIds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("known ids in order") << QByteArray("7,1") << QList<int> {7, 1};
    QTest::newRow("unknown ids left out") << QByteArray("1,3,99999,2") << QList<int> {1, 2};
    QTest::newRow("never the own contact") << QByteArray("0,1") << QList<int> {1};
    // The first occurrence decides the place: 2 is taken, its repeat skipped, 1 added, and the
    // last 2 skipped again.
    QTest::newRow("each once") << QByteArray("2,2,1,2") << QList<int> {2, 1};
    QTest::newRow("negative ids") << QByteArray("-1,-7") << QList<int>();
    // Split at commas, this holds "1;2" and "<b>2</b>": neither 1 nor 2 may be salvaged from a
    // part that contains more than a number.
    QTest::newRow("malformed parts") << QByteArray("1;2, 7,x,,<b>2</b>,7") << QList<int> {7};
    QTest::newRow("overflow") << QByteArray("4294967297,1") << QList<int> {1};
    QTest::newRow("markup") << QByteArray("<script>alert(1)</script>") << QList<int>();
    // The last byte is the digit 1, a known id, so the invalid bytes before it must spoil the
    // part, not be skipped.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x31") << QList<int>();
    QTest::newRow("empty") << QByteArray() << QList<int>();
}

void TestDroppedData::contactIds()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, expected);
    std::unique_ptr<QMimeData> data(contactDrag(text));
    QCOMPARE(Utils::DroppedData::knownContactIds(data.get(), &m_Contacts), expected);
}

void TestDroppedData::nothingWithoutDataOrManager()
{
    std::unique_ptr<QMimeData> ids(contactDrag("1,2"));
    QVERIFY(Utils::DroppedData::knownContactIds(ids.get(), nullptr).isEmpty());
    QVERIFY(Utils::DroppedData::knownContactIds(nullptr, &m_Contacts).isEmpty());
    // Contacts in a URI list are not contacts, and files in a contact drag are not files.
    std::unique_ptr<QMimeData> files(uriList("file:///tmp/a"));
    QVERIFY(Utils::DroppedData::knownContactIds(files.get(), &m_Contacts).isEmpty());
    QVERIFY(Utils::DroppedData::localFiles(ids.get()).isEmpty());
    QVERIFY(Utils::DroppedData::localFiles(nullptr).isEmpty());
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDroppedData)
#include "tst_dropped_data.moc"
