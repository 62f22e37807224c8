/*
 * Exercises the reference-counted list through walks, copies, appends, assignments and deliberate
 * misuse, and checks both its contents and the log records it causes. The element type counts its
 * live instances; compared with a baseline that initTestCase takes first, the count tells shared
 * data from copied data and shows leaks. Equality of iterators serves as proof that two lists use
 * the same nodes. The misuse cases work on the list's data object directly and compare the
 * captured records with fixed texts.
 */
#include "log_records.h"
#include "zu/container/list.h"

#include <QtTest>

using Zu::Container::List;
using Zu::Container::ListData;

namespace {

// Expected texts have the form level, bar, message, with 4 for an error. A failed assertion gives
// two entries: this text, then the bare word below, which carries no level.
const QString kInvalidUsage = QStringLiteral("4|Assertion 'm_Cur' failed: Invalid usage!");
const QString kBacktrace = QStringLiteral("backtrace");

// Counts live instances, so that leaked or doubly destroyed elements show.
struct Element
{
    Element(const QString& name = QString())
        : name(name)
    {
        ++alive;
    }
    // Written out because an implicit copy would not be counted, and its destruction would then
    // push the count too low. Declaring it also suppresses the implicit move constructor, so a
    // move is counted as a copy.
    Element(const Element& other)
        : name(other.name)
    {
        ++alive;
    }
    // Assignment neither creates nor ends an instance, so the count stays as it is.
    Element& operator=(const Element&) = default;
    ~Element() { --alive; }

    QString name;
    static int alive;
};
int Element::alive = 0;

QStringList names(const List<Element>& list)
{
    QStringList result;
    for (const Element& element : list)
        result.append(element.name);
    return result;
}

// Each temporary element dies at the end of its append, so only the elements held by the list stay
// in the count: {"a", "b"} raises it by 2.
List<Element> makeList(const QStringList& names)
{
    List<Element> list;
    for (const QString& name : names)
        list.append(Element(name));
    return list;
}

} // namespace

class TestList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row, as cleanup() runs after it, when the locals of the test function
    // are gone. A leak is thus reported in the row that caused it.
    void init() { QCOMPARE(Element::alive, m_Baseline); }
    void cleanup() { QCOMPARE(Element::alive, m_Baseline); }

    void walksInOrder_data();
    void walksInOrder();
    void copiesShareData();
    void appendCopiesSharedData_data();
    void appendCopiesSharedData();
    void assignmentSharesData();
    void misuseRecords_data();
    void misuseRecords();

private:
    int m_Baseline = 0;
};

// Has to run before the first count is compared: the lasting element is created on first use, and
// if that happened inside a later test it would look like a leak.
void TestList::initTestCase()
{
    // The element handed out at the end is a default one that lives as long as the program.
    LogCapture capture;
    (void)*List<Element>().end();
    m_Baseline = Element::alive;
    QCOMPARE(m_Baseline, 1);
}

void TestList::walksInOrder_data()
{
    QTest::addColumn<QStringList>("elements");

    QTest::newRow("empty") << QStringList();
    QTest::newRow("one") << QStringList {"ringer"};
    QTest::newRow("several") << QStringList {"a", "b", "c", "b"};
}

void TestList::walksInOrder()
{
    QFETCH(QStringList, elements);

    // Declared outside the block so that it is still listening when the list is destroyed at the
    // block's end.
    LogCapture capture;
    {
        const List<Element> list = makeList(elements);
        QCOMPARE(list.count(), elements.size());
        QCOMPARE(list.isEmpty(), elements.isEmpty());
        QCOMPARE(list.begin() == list.end(), elements.isEmpty());
        QCOMPARE(names(list), elements);
        // The texts are plain strings and add nothing here: the row "several" gives 1 + 4 = 5 live
        // elements.
        QCOMPARE(Element::alive, m_Baseline + elements.size());
    }
    // A correct walk and release writes nothing.
    QCOMPARE(recordTexts(capture), QStringList());
}

void TestList::copiesShareData()
{
    const List<Element> list = makeList({"a", "b"});
    {
        const List<Element> copy(list);
        // Same data, same nodes.
        QVERIFY(copy.begin() == list.begin());
        QVERIFY(copy.end() == list.end());
        QCOMPARE(Element::alive, m_Baseline + 2);
        QCOMPARE(names(copy), names(list));
    }
    // The copy has released its share by now; the data must survive because the original still
    // refers to them.
    QCOMPARE(names(list), (QStringList {"a", "b"}));

    // Iterators of different data never compare equal, not even at their ends.
    const List<Element> other = makeList({"a", "b"});
    QVERIFY(other.end() != list.end());

    // Walking a copy, as for-each does, leaves the original intact.
    int walked = 0;
    // The temporary list lives until the loop ends, then drops its share of the data.
    for (const Element& element : List<Element>(list)) {
        Q_UNUSED(element);
        ++walked;
    }
    QCOMPARE(walked, 2);
    // Two elements each for list and other, which were built separately; neither the earlier copy
    // nor the temporary added any.
    QCOMPARE(Element::alive, m_Baseline + 4);
}

void TestList::appendCopiesSharedData_data()
{
    QTest::addColumn<QStringList>("elements");
    // The number of lists on the same data, the original included, so "shared by four" means three
    // copies.
    QTest::addColumn<int>("sharers");

    QTest::newRow("empty, shared by two") << QStringList() << 2;
    QTest::newRow("three, shared by two") << QStringList {"a", "b", "c"} << 2;
    QTest::newRow("two, shared by four") << QStringList {"a", "b"} << 4;
}

void TestList::appendCopiesSharedData()
{
    QFETCH(QStringList, elements);
    QFETCH(int, sharers);

    const List<Element> original = makeList(elements);
    QList<List<Element>> copies;
    for (int i = 1; i < sharers; ++i)
        copies.append(original);

    // The reference stays valid because nothing is added to copies after this point.
    List<Element>& changed = copies.last();
    changed.append(Element("new"));

    QCOMPARE(names(original), elements);
    QCOMPARE(names(changed), elements + QStringList {"new"});
    QCOMPARE(changed.count(), elements.size() + 1);
    // Holds for the empty row too: both lists started without nodes, but the append gave the
    // changed one data of its own.
    QVERIFY(changed.begin() != original.begin());
    for (int i = 0; i + 1 < copies.size(); ++i)
        QVERIFY(copies.at(i).begin() == original.begin());
    // The number of sharers plays no part, as one set of elements is copied once. For three
    // elements this is 1 + 2 * 3 + 1 = 8.
    QCOMPARE(Element::alive, m_Baseline + 2 * elements.size() + 1);

    // Data of its own is appended to in place.
    const auto firstNode = changed.begin();
    changed.append(Element("more"));
    QVERIFY(changed.begin() == firstNode);
    QCOMPARE(Element::alive, m_Baseline + 2 * elements.size() + 2);
}

void TestList::assignmentSharesData()
{
    List<Element> target = makeList({"x"});
    const List<Element> source = makeList({"a", "b"});
    target = source;
    QVERIFY(target.begin() == source.begin());
    // The element "x" is gone: assignment released the old data of target, whose only owner it
    // was.
    QCOMPARE(Element::alive, m_Baseline + 2);

    // Self-assignment by way of a reference. At this point target and source share the data.
    List<Element>& alias = target;
    target = alias;
    QCOMPARE(names(target), (QStringList {"a", "b"}));

    target = List<Element>();
    QVERIFY(target.isEmpty());
    QCOMPARE(names(source), (QStringList {"a", "b"}));
}

void TestList::misuseRecords_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("dereference end of empty list")
        << QStringLiteral("dereference empty end") << QStringList {kInvalidUsage, kBacktrace};
    QTest::newRow("dereference end") << QStringLiteral("dereference end") << QStringList {kInvalidUsage, kBacktrace};
    QTest::newRow("increment end") << QStringLiteral("increment end") << QStringList {kInvalidUsage, kBacktrace};
    // One node is counted as two, so one is left over after the node is released. That is reported
    // twice, by the release and then by the destructor.
    QTest::newRow("nodes miscounted") << QStringLiteral("release miscounted")
                                      << QStringList {"4|Assertion 'm_Count == 0' failed: Inconsistency", kBacktrace,
                                             "4|Assertion 'm_Count == 0' failed: Count should be zero", kBacktrace};
    QTest::newRow("data destroyed while referenced")
        << QStringLiteral("destroy referenced")
        << QStringList {"4|Assertion 'm_Refcount == 0' failed: Refcount should be zero", kBacktrace};
    // The order of the texts is the order in which the destructor makes its checks.
    QTest::newRow("data destroyed holding nodes")
        << QStringLiteral("destroy with nodes")
        << QStringList {"4|Assertion 'm_Count == 0' failed: Count should be zero", kBacktrace,
               "4|Assertion 'm_First == 0' failed: First should be null", kBacktrace,
               "4|Assertion 'm_Last == 0' failed: Last should be null", kBacktrace,
               "4|Assertion 'm_Refcount == 0' failed: Refcount should be zero", kBacktrace};
}

void TestList::misuseRecords()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);

    // The lists and the node are made before the capture begins and outlive it, so that its
    // records come from the chosen operation alone.
    const List<Element> empty;
    const List<Element> list = makeList({"a"});
    ListData<Element>::Node node {Element("n"), nullptr};
    QStringList texts;
    {
        LogCapture capture;
        if (operation == QLatin1String("dereference empty end")) {
            QCOMPARE((*empty.end()).name, QString());
        } else if (operation == QLatin1String("dereference end")) {
            auto it = list.begin();
            ++it;
            QCOMPARE(it->name, QString());
        } else if (operation == QLatin1String("increment end")) {
            auto it = list.end();
            // Incrementing at the end is reported but leaves the iterator where it was.
            QVERIFY(++it == list.end());
        } else if (operation == QLatin1String("release miscounted")) {
            auto data = new ListData<Element>;
            // New data start with no references, so this single one makes the Unreference() below
            // the last, which also destroys the object.
            data->Reference();
            data->append(Element("a"));
            data->m_Count = 2;
            data->Unreference();
        } else if (operation == QLatin1String("destroy referenced")) {
            auto data = new ListData<Element>;
            data->Reference();
            delete data;
        } else if (operation == QLatin1String("destroy with nodes")) {
            // The node is not the data's to free: the destructor only reports it.
            auto data = new ListData<Element>;
            // First and last are the same node, as in a list of one element. The node lives on the
            // stack, so an attempt to free it would be an error.
            data->m_First = data->m_Last = &node;
            data->m_Count = 1;
            data->Reference();
            delete data;
        } else {
            QFAIL("unknown operation");
        }
        // Read while the capture still exists; the comparison follows after it has ended.
        texts = recordTexts(capture);
    }
    QCOMPARE(texts, expected);
}

QTEST_GUILESS_MAIN(TestList)
#include "tst_list.moc"
