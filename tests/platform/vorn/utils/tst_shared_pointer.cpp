/*
 * Follows QObjects that the tests own and destroy themselves, through DestructionObserver and
 * SharedPointer. The usual path is to make an object in a unique_ptr, point at it, reset the
 * unique_ptr and check that the pointer has turned null or that the observer's counter has moved.
 * Slots ending in _data build the rows Qt Test feeds to the slot of the same name, where a string
 * in the row picks the operation to run.
 */
#include "vorn/utils/destruction_observer.h"
#include "vorn/utils/shared_pointer.h"

#include <QtTest>

#include <memory>
#include <optional>

using Vorn::Utils::DestructionObserver;
using Vorn::Utils::SharedPointer;

namespace {

class Contact : public QObject
{
    Q_OBJECT

public:
    QString name() const { return objectName(); }
};

// An interface that is not a QObject, implemented by one.
class IGroup
{
public:
    virtual ~IGroup() = default;
    virtual QString title() const = 0;
};

// QObject must be the first base for moc, so the IGroup part lies at another address in the
// object. The interface test depends on this split.
class Group : public QObject, public IGroup
{
    Q_OBJECT

public:
    QString title() const override { return QStringLiteral("Friends"); }
};

// Makes the protected observedDestroyed() hook readable: a running count, and whether observed()
// was still set during the latest call. The count is never reset, so later checks compare totals.
class CountingObserver : public DestructionObserver
{
    Q_OBJECT

public:
    using DestructionObserver::DestructionObserver;
    int notifications = 0;
    bool stillObservingWhenNotified = false;

protected:
    void observedDestroyed() override
    {
        ++notifications;
        stillObservingWhenNotified = observed() != nullptr;
    }
};

} // namespace

class TestSharedPointer : public QObject
{
    Q_OBJECT

private slots:
    void observerNotifiedOnce();
    void observerAttachAndDetach_data();
    void observerAttachAndDetach();
    void observerCopyObservesSameObject();
    void observerDestroyedFirst();

    void defaultIsNull();
    void accessesObject();
    void everyPointerTurnsNull_data();
    void everyPointerTurnsNull();
    void assignment_data();
    void assignment();
    void interfacePointerTurnsNull();
    void constObjectPointer();
    void ownsNothing();
};

void TestSharedPointer::observerNotifiedOnce()
{
    auto object = std::make_unique<QObject>();
    CountingObserver observer(object.get());
    QCOMPARE(observer.observed(), object.get());
    object.reset();
    // The count comes first because the flag below also stays false when the hook never runs.
    QCOMPARE(observer.notifications, 1);
    QVERIFY(!observer.stillObservingWhenNotified);
    QCOMPARE(observer.observed(), nullptr);
}

void TestSharedPointer::observerAttachAndDetach_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("notificationsFromFirst");
    QTest::addColumn<int>("notificationsFromSecond");

    QTest::newRow("unchanged") << QStringLiteral("none") << 1 << 0;
    QTest::newRow("detached") << QStringLiteral("detach") << 0 << 0;
    // Moving to the second object must drop the first: the first death counts 0, then the second
    // counts 1.
    QTest::newRow("attached to another") << QStringLiteral("attach second") << 0 << 1;
    QTest::newRow("attached to nothing") << QStringLiteral("attach null") << 0 << 0;
    // Attaching to the object already observed must not register twice, so one death still counts
    // 1 and not 2.
    QTest::newRow("attached again") << QStringLiteral("attach first") << 1 << 0;
}

void TestSharedPointer::observerAttachAndDetach()
{
    QFETCH(QString, change);
    QFETCH(int, notificationsFromFirst);
    QFETCH(int, notificationsFromSecond);

    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    CountingObserver observer(first.get());
    if (change == QLatin1String("detach"))
        observer.detach();
    else if (change == QLatin1String("attach second"))
        observer.attach(second.get());
    else if (change == QLatin1String("attach null"))
        observer.attach(nullptr);
    else if (change == QLatin1String("attach first"))
        observer.attach(first.get());

    first.reset();
    QCOMPARE(observer.notifications, notificationsFromFirst);
    second.reset();
    // The counter is cumulative, so the expected value is a sum: "attach second" reads 0 after the
    // first death and 0 + 1 = 1 here.
    QCOMPARE(observer.notifications, notificationsFromFirst + notificationsFromSecond);
    QCOMPARE(observer.observed(), nullptr);
}

void TestSharedPointer::observerCopyObservesSameObject()
{
    auto object = std::make_unique<QObject>();
    CountingObserver original(object.get());
    // The copy is a plain DestructionObserver made from the base part of the original, so it has
    // no counter. The original must still count 1, not 2, though two observers follow the object.
    const DestructionObserver copy(original);
    QCOMPARE(copy.observed(), object.get());
    object.reset();
    QCOMPARE(copy.observed(), nullptr);
    QCOMPARE(original.notifications, 1);
}

void TestSharedPointer::observerDestroyedFirst()
{
    auto object = std::make_unique<QObject>();
    auto observer = std::make_unique<CountingObserver>(object.get());
    observer.reset();
    // The object's destruction must not reach the observer that is gone (the sanitizer build checks).
    object.reset();
}

void TestSharedPointer::defaultIsNull()
{
    const SharedPointer<Contact> pointer;
    QVERIFY(pointer.isNull());
    QVERIFY(!pointer);
    QCOMPARE(pointer.data(), nullptr);
    QVERIFY(pointer == nullptr);
    QCOMPARE(pointer.observed(), nullptr);
}

void TestSharedPointer::accessesObject()
{
    Contact contact;
    contact.setObjectName(QStringLiteral("alice"));
    const SharedPointer<Contact> pointer(&contact);
    QVERIFY(!pointer.isNull());
    QVERIFY(bool(pointer));
    QCOMPARE(pointer.data(), &contact);
    QCOMPARE(pointer->name(), QStringLiteral("alice"));
    QCOMPARE((*pointer).name(), QStringLiteral("alice"));
    QVERIFY(pointer == &contact);
    QVERIFY(&contact == pointer);
    Contact other;
    QVERIFY(pointer != &other);
    QVERIFY(&other != pointer);
    QVERIFY(pointer != SharedPointer<Contact>(&other));
    QVERIFY(pointer == SharedPointer<Contact>(&contact));
}

void TestSharedPointer::everyPointerTurnsNull_data()
{
    QTest::addColumn<QString>("made");

    QTest::newRow("made from the object") << QStringLiteral("object");
    QTest::newRow("copied") << QStringLiteral("copy");
    QTest::newRow("assigned") << QStringLiteral("assign");
    QTest::newRow("assigned from the object") << QStringLiteral("assign object");
}

void TestSharedPointer::everyPointerTurnsNull()
{
    QFETCH(QString, made);

    auto contact = std::make_unique<Contact>();
    // Stays alive throughout and outlives the pointer, so in the assign rows a pointer still tied
    // to its old target would not turn null.
    Contact unrelated;
    const SharedPointer<Contact> first(contact.get());
    // The optional delays construction until the row is known, so the branch can pick the
    // constructor or assignment under test.
    std::optional<SharedPointer<Contact>> pointer;
    if (made == QLatin1String("object")) {
        pointer.emplace(contact.get());
    } else if (made == QLatin1String("copy")) {
        pointer.emplace(first);
    } else if (made == QLatin1String("assign")) {
        pointer.emplace(&unrelated);
        *pointer = first;
    } else {
        pointer.emplace(&unrelated);
        *pointer = contact.get();
    }
    // Proves the pointer was set before the contact dies; otherwise one that was null from the
    // start would pass the checks below.
    QCOMPARE(pointer->data(), contact.get());
    QCOMPARE(pointer->observed(), contact.get());

    contact.reset();
    QVERIFY(first.isNull());
    QVERIFY(pointer->isNull());
    QCOMPARE(pointer->data(), nullptr);
    QVERIFY(!*pointer);
}

void TestSharedPointer::assignment_data()
{
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<bool>("nullAfterOldDies");
    QTest::addColumn<bool>("nullAfterNewDies");

    // The pointer has left the old contact, whose death must change nothing: false first, then
    // true when the new one dies.
    QTest::newRow("another object") << QStringLiteral("other") << false << true;
    // Assigning null detaches from the old object.
    QTest::newRow("null") << QStringLiteral("null") << true << true;
    QTest::newRow("the same object") << QStringLiteral("same") << true << true;
}

void TestSharedPointer::assignment()
{
    QFETCH(QString, assigned);
    QFETCH(bool, nullAfterOldDies);
    QFETCH(bool, nullAfterNewDies);

    auto oldContact = std::make_unique<Contact>();
    auto newContact = std::make_unique<Contact>();
    SharedPointer<Contact> pointer(oldContact.get());
    // Starts null and stays so in the "null" row, which matches neither branch.
    SharedPointer<Contact> source;
    if (assigned == QLatin1String("other"))
        source = SharedPointer<Contact>(newContact.get());
    else if (assigned == QLatin1String("same"))
        source = SharedPointer<Contact>(oldContact.get());

    pointer = source;
    QCOMPARE(pointer.data(), source.data());
    QCOMPARE(pointer.observed(), source.observed());

    oldContact.reset();
    QCOMPARE(pointer.isNull(), nullAfterOldDies);
    newContact.reset();
    QCOMPARE(pointer.isNull(), nullAfterNewDies);
    QCOMPARE(pointer.observed(), nullptr);
}

void TestSharedPointer::interfacePointerTurnsNull()
{
    auto group = std::make_unique<Group>();
    const SharedPointer<IGroup> pointer(group.get());
    QCOMPARE(pointer->title(), QStringLiteral("Friends"));
    // observed() gives the QObject part, although the arrow works on the IGroup part, which has no
    // destroyed() signal of its own.
    QCOMPARE(pointer.observed(), static_cast<QObject*>(group.get()));
    group.reset();
    QVERIFY(pointer.isNull());
}

void TestSharedPointer::constObjectPointer()
{
    auto session = std::make_unique<QObject>();
    const QObject* constSession = session.get();
    QList<SharedPointer<const QObject>> waiting {SharedPointer<const QObject>(constSession)};
    // Appending copies the element and may move the list's storage; both entries must keep
    // following the session through that.
    waiting.append(waiting.first());
    QCOMPARE(waiting.at(1).data(), constSession);
    session.reset();
    for (const auto& pointer : waiting)
        QVERIFY(pointer.isNull());
}

void TestSharedPointer::ownsNothing()
{
    Contact contact;
    contact.setObjectName(QStringLiteral("bob"));
    {
        // Two pointers to a contact on the stack leave scope here. Had either deleted it, the read
        // of its name below would touch a dead object.
        SharedPointer<Contact> pointer(&contact);
        SharedPointer<Contact> copy(pointer);
        Q_UNUSED(copy);
    }
    QCOMPARE(contact.name(), QStringLiteral("bob"));
}

// These tests need no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSharedPointer)
#include "tst_shared_pointer.moc"
