/*
 * Checks that plain QObjects, once registered, receive the language changes that Qt delivers to
 * widgets, by way of one hidden top-level widget. Recorder objects write each event they get into
 * lists owned by the test class, and changeLanguage() raises two changes by installing and
 * removing a translator. Registration is static and outlives a test function, so cleanup()
 * destroys the relay and empties the lists after each one.
 */
#include "Utils/text/qobject_language_change.h"

#include "support/marking_translator.h"

#include <QApplication>
#include <QtTest>

using Utils::QObjectLanguageChange;

namespace {

// A plain object that notes every event it receives.
class Recorder : public QObject
{
public:
    // Several recorders share one log, which shows the order between objects. The lists are not
    // owned and must outlive the recorder.
    Recorder(const QString& name, QStringList* log, QList<QEvent*>* events)
        : m_Name(name)
        , m_Log(log)
        , m_Events(events)
    {
    }

    bool event(QEvent* e) override
    {
        m_Log->append(m_Name + QLatin1Char(':') + QString::number(e->type()));
        // The address is kept for comparing identity only. Once delivery is over the event may be
        // gone, so it must not be dereferenced later.
        m_Events->append(e);
        return QObject::event(e);
    }

private:
    QString m_Name;
    QStringList* m_Log;
    QList<QEvent*>* m_Events;
};

// The language change Qt raises when the user picks another language: a translator comes in
// and its change reaches the top-level widgets through the event loop.
void changeLanguage()
{
    MarkingTranslator translator("TestContext");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Delivers the first change before the second is raised. Qt merges pending LanguageChange
    // events for the same widget, and the tests count two.
    QCoreApplication::processEvents();
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
}

QString languageChange(const QString& name)
{
    return name + QLatin1Char(':') + QString::number(QEvent::LanguageChange);
}

// What one object notes for changeLanguage(): installing and removing the translator.
QStringList languageChangedTwice(const QString& name)
{
    return {languageChange(name), languageChange(name)};
}

} // namespace

class TestQObjectLanguageChange : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void languageChangeReachesObjectsInRegistrationOrder();
    void registeringTwiceDeliversOnce();
    void destroyedObjectIsRemoved();
    void otherChangeEventsAreNotPassedOn();
    void destroyRemovesTheRelayAndItsWidget();

private:
    QStringList m_Log;
    QList<QEvent*> m_Events;
};

void TestQObjectLanguageChange::cleanup()
{
    // Without this the relay's widget and its registrations would reach the next test, where
    // exactly one top-level widget is expected.
    QObjectLanguageChange::destroy();
    m_Log.clear();
    m_Events.clear();
}

void TestQObjectLanguageChange::languageChangeReachesObjectsInRegistrationOrder()
{
    Recorder second(QStringLiteral("second"), &m_Log, &m_Events);
    Recorder first(QStringLiteral("first"), &m_Log, &m_Events);
    QObjectLanguageChange::registerObject(&second);
    QObjectLanguageChange::registerObject(&first);

    changeLanguage();

    // Installing and removing the translator each change the language once.
    const QStringList once {languageChange(QStringLiteral("second")), languageChange(QStringLiteral("first"))};
    // The log must read second, first, second, first: a full round for installing, then one for
    // removing.
    QCOMPARE(m_Log, once + once);
    QCOMPARE(m_Events.at(0), m_Events.at(1)); // the same event object reaches both
}

void TestQObjectLanguageChange::registeringTwiceDeliversOnce()
{
    Recorder object(QStringLiteral("object"), &m_Log, &m_Events);
    QObjectLanguageChange::registerObject(&object);
    QObjectLanguageChange::registerObject(&object);

    changeLanguage();

    QCOMPARE(m_Log, languageChangedTwice(QStringLiteral("object")));
}

void TestQObjectLanguageChange::destroyedObjectIsRemoved()
{
    auto* gone = new Recorder(QStringLiteral("gone"), &m_Log, &m_Events);
    Recorder kept(QStringLiteral("kept"), &m_Log, &m_Events);
    QObjectLanguageChange::registerObject(gone);
    QObjectLanguageChange::registerObject(&kept);
    // Deleted while still registered; a pointer left in the relay would be used by the next
    // language change.
    delete gone;
    // Drops whatever was noted before the change, so the comparison covers the change alone.
    m_Log.clear();

    changeLanguage();

    QCOMPARE(m_Log, languageChangedTwice(QStringLiteral("kept")));
}

void TestQObjectLanguageChange::otherChangeEventsAreNotPassedOn()
{
    Recorder object(QStringLiteral("object"), &m_Log, &m_Events);
    QObjectLanguageChange::registerObject(&object);
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    // Registering is what creates this widget, and it must stay the only one, since the test sends
    // its events straight to it.
    QCOMPARE(topLevel.size(), 1);
    QVERIFY(!topLevel.first()->isVisible());

    for (QEvent::Type type : {QEvent::FontChange, QEvent::PaletteChange, QEvent::StyleChange, QEvent::LocaleChange}) {
        QEvent change(type);
        QCoreApplication::sendEvent(topLevel.first(), &change);
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_Log, QStringList());

    // The counterpart to the empty log above: it proves that this widget does relay, so the
    // silence was due to the event types.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(topLevel.first(), &change);
    QCOMPARE(m_Log, QStringList {languageChange(QStringLiteral("object"))});
    // The address must match, so the event itself is handed on and not a copy.
    QCOMPARE(m_Events, QList<QEvent*> {&change});
}

void TestQObjectLanguageChange::destroyRemovesTheRelayAndItsWidget()
{
    Recorder object(QStringLiteral("object"), &m_Log, &m_Events);
    QObjectLanguageChange::registerObject(&object);
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);

    QObjectLanguageChange::destroy();
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    // The object is still alive here but no longer registered, so it must hear nothing.
    changeLanguage();
    QCOMPARE(m_Log, QStringList());

    // A later registration starts afresh.
    QObjectLanguageChange::registerObject(&object);
    changeLanguage();
    QCOMPARE(m_Log, languageChangedTwice(QStringLiteral("object")));
}

// The relay needs a widget and so a QApplication; a main without GUI support would not do.
QTEST_MAIN(TestQObjectLanguageChange)
#include "tst_qobject_language_change.moc"
