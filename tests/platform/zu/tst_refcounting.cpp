/*
 * Checks intrusive reference counting in two layers: the counter in RefCountable and the SmartPtr
 * that drives it. Data tables pair a starting count with the exact log records, the resulting
 * count and the deletion verdict expected from one operation. Most tests plant a count with
 * setReferenceCount, open a LogCapture, run the operation and compare the captured texts after
 * placeholders such as {obj} and {ptr} are replaced by real addresses. The order matters: setup
 * that itself counts or traces has to come before the capture, or its records would end up in the
 * comparison. Tests that leave an odd count behind put a normal one back before their smart
 * pointers go out of scope.
 */
#include "log_records.h"
#include "zu/core/ref_countable.h"
#include "zu/core/refcounting/smart_ptr.h"

#include <QObject>
#include <QtTest>

#include <optional>
#include <utility>

using Zu::Core::RefCountable;
using Zu::Core::Refcounting::SmartPtr;

namespace {

// The digit before the bar is the record's level: in these tables 0 goes with trace records, 2
// with the ZU_LOG_INFO of ~Probe and 4 with failed assertions. The assertion text is matched
// literally, so renaming m_RefCount or rewording a condition breaks these strings.
const QString kRefcountError = QStringLiteral("4|Assertion 'm_RefCount > 0' failed: Refcount error!");
const QString kRefcountMax = QStringLiteral("4|Assertion 'm_RefCount < REFCOUNT_MAX' failed: Refcount error!");
// Expected when a SmartPtr is accessed or reassigned while its pointee is at the limit, whereas
// kRefcountMax is expected from the counter itself while it is being lowered.
const QString kPointeeMax
    = QStringLiteral("4|Assertion '!m_T || m_T->ReferenceCount() < REFCOUNT_MAX' failed: Refcount error!");
const QString kNullDereference = QStringLiteral("4|Assertion 'm_T' failed: NULL pointer dereference");
// In the expected lists this follows each counting record and each failed assertion, but not the
// "SmartPtr ... calling" records.
const QString kBacktrace = QStringLiteral("backtrace");

// A counted object that reports its destruction as a record, so that deletion shows in sequences.
class Probe : public RefCountable
{
public:
    // The defaults give a quiet, self-deleting object. A Probe on the stack may still have
    // deleteOnZero set, because Unreference only returns the verdict and leaves the deletion to
    // its caller.
    explicit Probe(const char* name = "Probe", bool deleteOnZero = true, bool trace = false)
        : RefCountable(name, deleteOnZero, trace)
    {
    }
    // Written at info level whether or not tracing is on, so a deletion shows up even in tests
    // that expect silence from the counter.
    ~Probe() override { ZU_LOG_INFO << "destroyed " << typeName(); }

    using RefCountable::setReferenceCount;
};

// QObject has to be the first base for moc. RefCountable therefore sits at a different address
// from the object itself, a difference that tracesQObjectPointee relies on.
class ObjectProbe : public QObject, public RefCountable
{
    Q_OBJECT

public:
    // Tracing is on from the start, so both the pointer records and the counting records are
    // written at low counts.
    explicit ObjectProbe(bool* destroyed)
        : RefCountable("ObjectProbe", true, true)
        , m_Destroyed(destroyed)
    {
    }
    // Reports through a flag outside the object, which can still be read once the object is gone.
    ~ObjectProbe() override { *m_Destroyed = true; }

private:
    // Borrowed from the test, and has to outlive this object because the destructor writes through
    // it.
    bool* m_Destroyed;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once per row of the
// function with the same name plus _data. Renaming one of such a pair without the other separates
// the test from its table.
class TestRefcounting : public QObject
{
    Q_OBJECT

private slots:
    void countsReferences_data();
    void countsReferences();
    void countingRecords_data();
    void countingRecords();
    void ordersByAddress();

    void pointerLifetime_data();
    void pointerLifetime();
    void lifetimeThresholds_data();
    void lifetimeThresholds();
    void assignmentRecords_data();
    void assignmentRecords();
    void accessRecords_data();
    void accessRecords();
    void assignmentReleasesOldBeforeReferencingNew();
    void assignmentFromPointer();
    void selfAssignmentKeepsCount();
    void tracesQObjectPointee();
};

// The rows differ in how far the count climbs and in what the final Unreference should answer.
void TestRefcounting::countsReferences_data()
{
    QTest::addColumn<int>("references");
    QTest::addColumn<bool>("deleteOnZero");

    QTest::newRow("one, delete on zero") << 1 << true;
    QTest::newRow("three, delete on zero") << 3 << true;
    QTest::newRow("three, kept on zero") << 3 << false;
}

// Walks the count up to the given number and back down. With three references the counts seen are
// 1, 2, 3, then 2, 1, and finally 0, where the return value has to equal deleteOnZero.
void TestRefcounting::countsReferences()
{
    QFETCH(int, references);
    QFETCH(bool, deleteOnZero);

    LogCapture capture;
    Probe probe("Probe", deleteOnZero);
    QCOMPARE(probe.ReferenceCount(), 0u);
    for (int i = 1; i <= references; ++i) {
        probe.Reference();
        QCOMPARE(probe.ReferenceCount(), quint32(i));
    }
    // Stops at 1 so that the last release, the one whose answer depends on deleteOnZero, is
    // checked on its own below.
    for (int i = references - 1; i > 0; --i) {
        QVERIFY(!probe.Unreference());
        QCOMPARE(probe.ReferenceCount(), quint32(i));
    }
    // The probe lives on the stack and is used again on the next line, so a true result here is a
    // request to delete and not a deletion already done.
    QCOMPARE(probe.Unreference(), deleteOnZero);
    QCOMPARE(probe.ReferenceCount(), 0u);
    // Untraced counts below the limit stay silent.
    QCOMPARE(recordTexts(capture), QStringList());
}

// One row is one call to Reference or Unreference, chosen by the first column, from a planted
// count. The rows cluster around 0 and 10000, where the behaviour changes, and the quiet
// neighbours pin the exact edge.
void TestRefcounting::countingRecords_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<bool>("deleteOnZero");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("countAfter");
    QTest::addColumn<bool>("result");

    // The %1 is filled in here per row, while {obj} waits until the probe exists and its address
    // is known.
    const QString up = QStringLiteral("0|{obj} Refcount upping to %1 for Probe");
    const QString down = QStringLiteral("0|{obj} Refcount lowering to %1 for Probe");

    QTest::newRow("reference traced") << true << 0u << true << true << QStringList {up.arg(1), kBacktrace} << 1u
                                      << false;
    // For an untraced object the count before the call decides: going from 9998 to 9999 and from
    // 9999 to 10000 is silent, and the first record appears when the count is already 10000.
    QTest::newRow("reference below limit") << true << 9998u << false << true << QStringList() << 9999u << false;
    QTest::newRow("reference at 9999") << true << 9999u << false << true << QStringList() << 10000u << false;
    QTest::newRow("reference at limit") << true << 10000u << false << true << QStringList {up.arg(10001), kBacktrace}
                                        << 10001u << false;
    // Adding one to the largest quint32 gives 0, so the record announces 0 and the check for a
    // positive count then fails. The count is left at 0.
    QTest::newRow("reference wraps") << true << 0xffffffffu << false << true
                                     << QStringList {up.arg(0), kBacktrace, kRefcountError, kBacktrace} << 0u << false;

    QTest::newRow("unreference traced") << false << 2u << true << true << QStringList {down.arg(1), kBacktrace} << 1u
                                        << false;
    // The verdict is true only when the count reaches 0 and deleteOnZero is set; the "kept on
    // zero" row below reaches 0 as well but expects false.
    QTest::newRow("unreference last, delete on zero")
        << false << 1u << true << true << QStringList {down.arg(0), kBacktrace} << 0u << true;
    QTest::newRow("unreference last, kept on zero") << false << 1u << false << false << QStringList() << 0u << false;
    QTest::newRow("unreference below limit") << false << 9999u << false << true << QStringList() << 9998u << false;
    // Lowering is checked against the count before the call. At 10000 the assertion is recorded,
    // yet the count still drops to 9999, so a failed assertion here logs and carries on.
    QTest::newRow("unreference at limit")
        << false << 10000u << false << true << QStringList {down.arg(9999), kBacktrace, kRefcountMax, kBacktrace}
        << 9999u << false;
    QTest::newRow("unreference above limit")
        << false << 10001u << false << true << QStringList {down.arg(10000), kBacktrace, kRefcountMax, kBacktrace}
        << 10000u << false;
    // Must not wrap: the count stays 0 and the caller is not told to delete.
    QTest::newRow("unreference at zero") << false << 0u << false << true
                                         << QStringList {down.arg(4294967295u), kBacktrace, kRefcountError, kBacktrace}
                                         << 0u << false;
}

// Runs the single operation of a row and checks the three things it can affect: the records, the
// count and the verdict.
void TestRefcounting::countingRecords()
{
    QFETCH(bool, reference);
    QFETCH(quint32, count);
    QFETCH(bool, trace);
    QFETCH(bool, deleteOnZero);
    QFETCH(QStringList, expected);
    QFETCH(quint32, countAfter);
    QFETCH(bool, result);

    Probe probe("Probe", deleteOnZero, trace);
    // Jumps straight to the count, which makes rows near 10000 and 0xffffffff practical without
    // billions of Reference calls.
    probe.setReferenceCount(count);
    LogCapture capture;
    // Reference yields no verdict, so this stays false for those rows and their result column has
    // to be false too.
    bool returned = false;
    if (reference)
        probe.Reference();
    else
        returned = probe.Unreference();

    // Addresses change from run to run, so the placeholders can be filled in only now.
    QCOMPARE(recordTexts(capture), expandRecords(expected, {{"obj", addressText(&probe)}}));
    QCOMPARE(probe.ReferenceCount(), countAfter);
    QCOMPARE(returned, result);
    // The records name where they come from.
    for (const auto& record : capture.records())
        QCOMPARE(record.logger, QStringLiteral("AppLogger"));
}

// Elements of one array have ascending addresses, which makes the expected order certain; two
// separate locals would give no such guarantee. The last check requires that an object is not less
// than itself.
void TestRefcounting::ordersByAddress()
{
    Probe probes[2];
    const RefCountable& first = probes[0];
    const RefCountable& second = probes[1];
    QVERIFY(first < second);
    QVERIFY(!(second < first));
    QVERIFY(!(first < first));
}

// The copies come on top of the first pointer, so "last of three" is written as 2.
void TestRefcounting::pointerLifetime_data()
{
    QTest::addColumn<bool>("deleteOnZero");
    QTest::addColumn<int>("copies");

    QTest::newRow("single pointer deletes") << true << 0;
    QTest::newRow("last of three deletes") << true << 2;
    QTest::newRow("kept on zero survives") << false << 0;
    QTest::newRow("kept on zero survives three") << false << 2;
}

// Follows a pointee from its first pointer to its last. With two copies the count goes 1, 2, 3,
// back to 1 when the list is cleared, and to 0 at the end of the inner scope.
void TestRefcounting::pointerLifetime()
{
    QFETCH(bool, deleteOnZero);
    QFETCH(int, copies);

    // On the heap because the smart pointer deletes it when deleteOnZero is set. In the other rows
    // the test keeps ownership and deletes it at the end.
    Probe* probe = new Probe("Probe", deleteOnZero);
    LogCapture capture;
    {
        SmartPtr<Probe> pointer(probe);
        QCOMPARE(probe->ReferenceCount(), 1u);
        QList<SmartPtr<Probe>> more;
        for (int i = 0; i < copies; ++i) {
            // After this append i + 1 copies are in the list, and the outer pointer adds one more,
            // hence i + 2.
            more.append(pointer);
            QCOMPARE(probe->ReferenceCount(), quint32(i + 2));
        }
        QCOMPARE(pointer.Raw(), probe);
        // Dropping the copies must leave the pointee alive for the pointer that remains; the empty
        // record list below shows that no destructor has run.
        more.clear();
        QCOMPARE(probe->ReferenceCount(), 1u);
        QCOMPARE(recordTexts(capture), QStringList());
    }
    // Where the pointee was deleted, probe no longer points to a live object, so the log is the
    // one thing left to examine. Its count may be read only in the other branch.
    if (deleteOnZero) {
        QCOMPARE(recordTexts(capture), QStringList {QStringLiteral("2|destroyed Probe")});
    } else {
        QCOMPARE(recordTexts(capture), QStringList());
        QCOMPARE(probe->ReferenceCount(), 0u);
        delete probe;
    }
}

// A row plants a count, then constructs, copies or destroys one SmartPtr. SmartPtr records and
// counting records have different thresholds, so the rows sit on both sides of each.
void TestRefcounting::lifetimeThresholds_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("countAfter");

    // {ptr} is the address of the smart pointer itself, {obj} that of the counted object.
    const QString ref = QStringLiteral("0|SmartPtr {ptr} calling Reference() for {obj}");
    const QString unref = QStringLiteral("0|SmartPtr {ptr} calling Unreference() for {obj}");
    const QString up = QStringLiteral("0|{obj} Refcount upping to %1 for Probe");
    const QString down = QStringLiteral("0|{obj} Refcount lowering to %1 for Probe");

    // A fresh pointee (count 0) is the normal case for construction: nothing is written.
    QTest::newRow("construct, fresh") << QStringLiteral("construct") << 0u << false << QStringList() << 1u;
    QTest::newRow("construct, 9999") << QStringLiteral("construct") << 9999u << false << QStringList() << 10000u;
    // At 10000 only the counter speaks. The pointer's own record joins in from 10001, one step
    // later, as the next row shows.
    QTest::newRow("construct, 10000") << QStringLiteral("construct") << 10000u << false
                                      << QStringList {up.arg(10001), kBacktrace} << 10001u;
    QTest::newRow("construct, 10001") << QStringLiteral("construct") << 10001u << false
                                      << QStringList {ref, up.arg(10002), kBacktrace} << 10002u;
    QTest::newRow("construct, traced") << QStringLiteral("construct") << 0u << true
                                       << QStringList {ref, up.arg(1), kBacktrace} << 1u;

    QTest::newRow("copy, 1") << QStringLiteral("copy") << 1u << false << QStringList() << 2u;
    // A copy is made from a pointer that already holds a reference, so a pointee at 0 is unusual
    // here and gets the pointer's record. The counter stays silent because 0 is far below its
    // limit.
    QTest::newRow("copy, 0") << QStringLiteral("copy") << 0u << false << QStringList {ref} << 1u;
    QTest::newRow("copy, 10000") << QStringLiteral("copy") << 10000u << false << QStringList {up.arg(10001), kBacktrace}
                                 << 10001u;
    QTest::newRow("copy, 10001") << QStringLiteral("copy") << 10001u << false
                                 << QStringList {ref, up.arg(10002), kBacktrace} << 10002u;
    QTest::newRow("copy, traced") << QStringLiteral("copy") << 1u << true << QStringList {ref, up.arg(2), kBacktrace}
                                  << 2u;

    QTest::newRow("destroy, 2") << QStringLiteral("destroy") << 2u << false << QStringList() << 1u;
    // Destroying at 10000 gives the counter's record and assertion without the pointer's record,
    // the same one-step gap as for construction.
    QTest::newRow("destroy, 10000") << QStringLiteral("destroy") << 10000u << false
                                    << QStringList {down.arg(9999), kBacktrace, kRefcountMax, kBacktrace} << 9999u;
    QTest::newRow("destroy, 10001") << QStringLiteral("destroy") << 10001u << false
                                    << QStringList {unref, down.arg(10000), kBacktrace, kRefcountMax, kBacktrace}
                                    << 10000u;
    // Nothing is left to release: the record names 4294967295, the value 0 - 1 wraps to, but the
    // count is held at 0.
    QTest::newRow("destroy, 0") << QStringLiteral("destroy") << 0u << false
                                << QStringList {unref, down.arg(4294967295u), kBacktrace, kRefcountError, kBacktrace}
                                << 0u;
    QTest::newRow("destroy, traced") << QStringLiteral("destroy") << 2u << true
                                     << QStringList {unref, down.arg(1), kBacktrace} << 1u;
}

// Builds whatever the operation needs, plants the count and trace flag, and then records one
// constructor or destructor call.
void TestRefcounting::lifetimeThresholds()
{
    QFETCH(QString, operation);
    QFETCH(quint32, count);
    QFETCH(bool, trace);
    QFETCH(QStringList, expected);
    QFETCH(quint32, countAfter);

    // Kept on zero, so that every row can look at the count afterwards.
    Probe probe("Probe", false);
    // Optionals let the test choose the moment at which a pointer is constructed or destroyed, so
    // that this one step falls inside the capture.
    std::optional<SmartPtr<Probe>> source;
    std::optional<SmartPtr<Probe>> pointer;
    // Copying and destroying need an existing pointer. It has to be made before the count is
    // planted, since its own Reference would otherwise shift the starting value by one.
    if (operation != QLatin1String("construct"))
        source.emplace(&probe);
    probe.setReferenceCount(count);
    probe.setTraceEnabled(trace);

    // Held in an optional so that capturing can end before the checks and the cleanup.
    std::optional<LogCapture> capture;
    capture.emplace();
    const void* pointerAddress = nullptr;
    if (operation == QLatin1String("construct")) {
        pointer.emplace(&probe);
        pointerAddress = &*pointer;
    } else if (operation == QLatin1String("copy")) {
        pointer.emplace(*source);
        pointerAddress = &*pointer;
    } else {
        // Taken before the reset, because afterwards the optional holds no pointer whose address
        // could be asked for. It is stored in place, so this is the address the destructor sees.
        pointerAddress = &*source;
        source.reset();
    }
    // Copied out first, as the capture is closed on the next line.
    const QStringList texts = recordTexts(*capture);
    capture.reset();

    QCOMPARE(texts, expandRecords(expected, {{"ptr", addressText(pointerAddress)}, {"obj", addressText(&probe)}}));
    QCOMPARE(probe.ReferenceCount(), countAfter);
    // Prepares a quiet cleanup. After "copy" both optionals still hold a pointer, so a count of 2
    // goes to 1 and then 0; with the planted counts their destructors could trip the assertions
    // again.
    probe.setTraceEnabled(false);
    probe.setReferenceCount(2);
}

// Each row assigns a new pointee to a pointer that holds another, with the two counts planted
// independently so that the releasing and the referencing half can be provoked separately.
void TestRefcounting::assignmentRecords_data()
{
    QTest::addColumn<quint32>("oldCount");
    QTest::addColumn<quint32>("newCount");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("oldCountAfter");
    QTest::addColumn<quint32>("newCountAfter");

    // The probes are named Old and New, so the tail of a record tells the two halves of the
    // assignment apart.
    const QString ref = QStringLiteral("0|SmartPtr {ptr} calling Reference() for {new}");
    const QString unref = QStringLiteral("0|SmartPtr {ptr} calling Unreference() for {old}");
    const QString up = QStringLiteral("0|{new} Refcount upping to %1 for New");
    const QString down = QStringLiteral("0|{old} Refcount lowering to %1 for Old");

    QTest::newRow("shared to shared") << 2u << 1u << QStringList() << 1u << 2u;
    // The thresholds are those of destruction for the old pointee and of copying for the new one.
    QTest::newRow("fresh new pointee") << 2u << 0u << QStringList {ref} << 1u << 1u;
    QTest::newRow("old at 9999") << 9999u << 1u << QStringList() << 9998u << 2u;
    // The held pointee is checked before it is released, so kPointeeMax comes ahead of the
    // lowering record. The counter then adds its own assertion for the same count of 10000.
    QTest::newRow("old at 10000") << 10000u << 1u
                                  << QStringList {kPointeeMax, kBacktrace, down.arg(9999), kBacktrace, kRefcountMax,
                                         kBacktrace}
                                  << 9999u << 2u;
    QTest::newRow("old at 10001") << 10001u << 1u
                                  << QStringList {kPointeeMax, kBacktrace, unref, down.arg(10000), kBacktrace,
                                         kRefcountMax, kBacktrace}
                                  << 10000u << 2u;
    // A new pointee at the limit draws the counter's record but not kPointeeMax: the assignment
    // applies that check to the pointee being left.
    QTest::newRow("new at 10000") << 2u << 10000u << QStringList {up.arg(10001), kBacktrace} << 1u << 10001u;
    QTest::newRow("new at 10001") << 2u << 10001u << QStringList {ref, up.arg(10002), kBacktrace} << 1u << 10002u;
}

// Assigns once between two stack probes and compares the records of both halves in a single
// sequence.
void TestRefcounting::assignmentRecords()
{
    QFETCH(quint32, oldCount);
    QFETCH(quint32, newCount);
    QFETCH(QStringList, expected);
    QFETCH(quint32, oldCountAfter);
    QFETCH(quint32, newCountAfter);

    Probe oldProbe("Old", false);
    Probe newProbe("New", false);
    // Made while both counts are still 0, then the counts are overwritten; planting them first
    // would leave oldCount one too high.
    SmartPtr<Probe> pointer(&oldProbe);
    oldProbe.setReferenceCount(oldCount);
    newProbe.setReferenceCount(newCount);

    std::optional<LogCapture> capture;
    capture.emplace();
    pointer = &newProbe;
    // Read before Raw() is called below, since Raw() writes a record of its own when the new
    // pointee has reached 10000.
    const QStringList texts = recordTexts(*capture);
    capture.reset();

    QCOMPARE(texts,
        expandRecords(expected,
            {{"ptr", addressText(&pointer)}, {"old", addressText(&oldProbe)}, {"new", addressText(&newProbe)}}));
    QCOMPARE(oldProbe.ReferenceCount(), oldCountAfter);
    QCOMPARE(newProbe.ReferenceCount(), newCountAfter);
    QCOMPARE(pointer.Raw(), &newProbe);
    // The pointer still holds newProbe and will release it on leaving the scope; from 2 that
    // passes without a record.
    newProbe.setReferenceCount(2);
}

// Crosses three ways of reading the pointer with counts just below, at and above the limit, then
// repeats them on an empty pointer.
void TestRefcounting::accessRecords_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<QStringList>("expected");

    for (const char* operation : {"->", "const ->", "Raw"}) {
        const QString name = QString::fromLatin1(operation);
        QTest::addRow("%s, 9999", operation) << name << false << 9999u << QStringList();
        // Access complains from 10000 on, with one assertion and its backtrace. Unlike the counter
        // it has no separate trace record.
        QTest::addRow("%s, 10000", operation) << name << false << 10000u << QStringList {kPointeeMax, kBacktrace};
        QTest::addRow("%s, 10001", operation) << name << false << 10001u << QStringList {kPointeeMax, kBacktrace};
    }
    // Only dereferencing complains about an empty pointer; Raw is how callers test it.
    QTest::newRow("->, empty") << QStringLiteral("->") << true << 0u << QStringList {kNullDereference, kBacktrace};
    QTest::newRow("const ->, empty") << QStringLiteral("const ->") << true << 0u
                                     << QStringList {kNullDereference, kBacktrace};
    QTest::newRow("Raw, empty") << QStringLiteral("Raw") << true << 0u << QStringList();
}

// Reads the pointer once in the way the row names and checks the records, the returned address and
// that reading left the count alone.
void TestRefcounting::accessRecords()
{
    QFETCH(QString, operation);
    QFETCH(bool, empty);
    QFETCH(quint32, count);
    QFETCH(QStringList, expected);

    Probe probe("Probe", false);
    SmartPtr<Probe> pointer(empty ? nullptr : &probe);
    // Planted after construction, which has already raised the count to 1 in the rows with a
    // pointee.
    probe.setReferenceCount(count);

    std::optional<LogCapture> capture;
    capture.emplace();
    const Probe* result = nullptr;
    // The operator is called by name so that its result is just stored. With an empty pointer the
    // usual arrow syntax would go on to reach through null.
    if (operation == QLatin1String("->"))
        result = pointer.operator->();
    else if (operation == QLatin1String("const ->"))
        result = std::as_const(pointer).operator->();
    else
        result = pointer.Raw();
    const QStringList texts = recordTexts(*capture);
    capture.reset();

    QCOMPARE(texts, expected);
    // An empty pointer hands back null even after the failed assertion, so the assertion reports
    // the misuse without changing the result.
    QCOMPARE(result, static_cast<const Probe*>(empty ? nullptr : &probe));
    QCOMPARE(probe.ReferenceCount(), count);
    // Releasing at the planted 10000 would trip the counter's assertion; from 1 the assignment of
    // nullptr brings a kept probe quietly to 0.
    probe.setReferenceCount(1);
    pointer = nullptr;
}

// Fixes the order inside an assignment: the old pointee is lowered, and here deleted, before the
// first record about the new one appears. Both probes are traced so that every step leaves a
// record.
void TestRefcounting::assignmentReleasesOldBeforeReferencingNew()
{
    Probe* oldProbe = new Probe("Old", true, true);
    Probe* newProbe = new Probe("New", true, true);
    // Created before the capture starts, so its own Reference for the old probe is not part of the
    // expected sequence.
    SmartPtr<Probe> pointer(oldProbe);

    LogCapture capture;
    pointer = newProbe;
    const QStringList expected {
        QStringLiteral("0|SmartPtr {ptr} calling Unreference() for {old}"),
        QStringLiteral("0|{old} Refcount lowering to 0 for Old"),
        kBacktrace,
        QStringLiteral("2|destroyed Old"),
        QStringLiteral("0|SmartPtr {ptr} calling Reference() for {new}"),
        QStringLiteral("0|{new} Refcount upping to 1 for New"),
        kBacktrace,
    };
    QCOMPARE(recordTexts(capture),
        expandRecords(expected,
            {{"ptr", addressText(&pointer)}, {"old", addressText(oldProbe)}, {"new", addressText(newProbe)}}));
    QCOMPARE(newProbe->ReferenceCount(), 1u);
    // The pointer deletes this probe at the end of the scope; switching tracing off keeps that
    // last release from writing counting records.
    newProbe->setTraceEnabled(false);
}

// Moves three pointers from one pointee to another. The counts of first and second start at 2 and
// 1, become 1 and 2 after the first assignment, and end at 0 and 3 after the second.
void TestRefcounting::assignmentFromPointer()
{
    Probe* first = new Probe("First");
    Probe* second = new Probe("Second");
    SmartPtr<Probe> a(first);
    SmartPtr<Probe> b(second);
    SmartPtr<Probe> c(first);
    QCOMPARE(first->ReferenceCount(), 2u);

    LogCapture capture;
    a = b;
    QCOMPARE(a.Raw(), second);
    QCOMPARE(first->ReferenceCount(), 1u);
    QCOMPARE(second->ReferenceCount(), 2u);

    c = a;
    QCOMPARE(c.Raw(), second);
    QCOMPARE(second->ReferenceCount(), 3u);
    // The second assignment took away the last reference to first, so that object is deleted here
    // and may not be touched below.
    QCOMPARE(recordTexts(capture), QStringList {QStringLiteral("2|destroyed First")});

    // Clearing one pointer gives back one reference. The pointers b and c still hold second and
    // delete it when they leave the scope.
    a = nullptr;
    QVERIFY(!a.Raw());
    QCOMPARE(second->ReferenceCount(), 2u);
}

// Assigning the pointee already held must do nothing at all. With tracing on, a release followed
// by a new reference would leave records even though the count came out the same, so the empty
// list proves more than the count does.
void TestRefcounting::selfAssignmentKeepsCount()
{
    Probe* probe = new Probe("Probe", true, true);
    SmartPtr<Probe> pointer(probe);
    SmartPtr<Probe> other(pointer);
    QCOMPARE(probe->ReferenceCount(), 2u);

    LogCapture capture;
    pointer = probe;
    // The reference gives the same pointer a second name, making the next line a true
    // self-assignment.
    SmartPtr<Probe>& alias = other;
    other = alias;
    // Two different smart pointers with the same pointee: this has to be as silent as assigning a
    // pointer to itself.
    pointer = other;
    QCOMPARE(probe->ReferenceCount(), 2u);
    QCOMPARE(recordTexts(capture), QStringList());
    probe->setTraceEnabled(false);
}

// Uses a pointee that is both a QObject and counted, and checks how each layer names it in its
// records.
void TestRefcounting::tracesQObjectPointee()
{
    bool destroyed = false;
    ObjectProbe* object = new ObjectProbe(&destroyed);
    // Qt's debug output for a QObject includes the class name, address and object name, so this
    // name should turn up in the pointer records.
    object->setObjectName(QStringLiteral("smileys"));
    LogCapture capture;
    {
        SmartPtr<ObjectProbe> pointer(object);
        SmartPtr<ObjectProbe> copy(pointer);
        QCOMPARE(object->ReferenceCount(), 2u);
    }
    QVERIFY(destroyed);
    // The pointee is written as the object it is, not as a bare address.
    const QStringList pointerRecords = capture.messages(Zu::Core::Logging::Trace).filter(QStringLiteral("SmartPtr "));
    // Two constructions and two destructions give one record each. Scope order puts a Reference
    // first and an Unreference last.
    QCOMPARE(pointerRecords.size(), 4);
    for (const QString& text : pointerRecords) {
        QVERIFY2(text.contains(QStringLiteral("ObjectProbe(") + addressText(object)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("smileys")), qPrintable(text));
    }
    QVERIFY(pointerRecords.at(0).contains(QStringLiteral(" calling Reference() for ")));
    QVERIFY(pointerRecords.at(3).contains(QStringLiteral(" calling Unreference() for ")));
    // The counting records name the counted base, which sits elsewhere in the object.
    const QString counted = addressText(static_cast<RefCountable*>(object));
    // The count reaches 0 once, on the second release, so exactly one such record is expected.
    QCOMPARE(
        capture.count(Zu::Core::Logging::Trace, counted + QStringLiteral(" Refcount lowering to 0 for ObjectProbe")),
        1);
}

// Runs the tests with a core application and no GUI. The .moc include that follows is needed
// because classes with Q_OBJECT are defined in this source file itself.
QTEST_GUILESS_MAIN(TestRefcounting)
#include "tst_refcounting.moc"
