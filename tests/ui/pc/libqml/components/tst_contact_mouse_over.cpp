// The hover card: what it shows of a contact and of a history entry (as plain text), its hiding
// after the contact was last set, and where it opens beside the cursor.
#include "Providers/factory.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/utils/style.h"
#include "support/qml_test_main.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/history/record.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/presence/presence_data.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using Vorn::Contacts::Properties;

// Text of the named item, or "(hidden)" when the scene isn't loaded, the item isn't there or it
// isn't visible. Those three read alike, so a test that expects "(hidden)" doesn't prove that the
// item exists. A QQuickItem's visibility follows its parent items and not the widget, so texts can
// be read from a card that was never shown.
QString shownText(QML::ContactMouseOver& card, const char* name)
{
    auto* item = card.rootObject() ? card.rootObject()->findChild<QQuickItem*>(QLatin1String(name)) : nullptr;
    if (!item || !item->isVisible())
        return QStringLiteral("(hidden)");
    return item->property("text").toString();
}

// Unlike shownText, this needs a loaded scene, so activate() must have succeeded first. It ignores
// visibility, and its -1 for a missing item equals no Qt::TextFormat value, so a comparison with
// Qt::PlainText also fails when the item is gone.
int textFormat(QML::ContactMouseOver& card, const char* name)
{
    auto* item = card.rootObject()->findChild<QQuickItem*>(QLatin1String(name));
    return item ? item->property("textFormat").toInt() : -1;
}

// The caller owns the contact and hands the card a bare pointer. The address is the same for each
// contact made here; only the names vary.
std::unique_ptr<Vorn::Contacts::IContact> makeContact(const QString& first, const QString& last)
{
    auto contact = std::make_unique<Vorn::Contacts::IContact>(7);
    contact->setPropertyValue(Properties::FirstName, first);
    contact->setPropertyValue(Properties::LastName, last);
    contact->setJid(QStringLiteral("ann@example.net"));
    return contact;
}

} // namespace

// Each test builds its own card, loads its scene with activate(), sets what to show and then reads
// the QML items by name. Neither the cards nor the contacts are shared between tests, so no test
// depends on another having run.
class TestContactMouseOver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsAContactAsPlainText();
    void showsHistoryEntries_data();
    void showsHistoryEntries();
    void affiliationAboveTheName_data();
    void affiliationAboveTheName();
    void hidesAfterTheContactWasLastSet();
    void withoutAFactoryNothingLoads();
    void placementBesideTheCursor_data();
    void placementBesideTheCursor();

private:
    QML::Style m_Style;
    // Made once in initTestCase and lent to the cards as a bare pointer; as a member it outlives
    // the cards, which are locals of the tests.
    std::unique_ptr<Providers::Factory> m_Factory;
};

void TestContactMouseOver::initTestCase()
{
    // The null services are enough here: the tests set contacts and history entries directly.
    m_Factory = std::make_unique<Providers::Factory>(
        nullptr, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr, nullptr);
}

void TestContactMouseOver::showsAContactAsPlainText()
{
    QML::ContactMouseOver card(m_Factory.get());
    // Loads the scene without showing the card, which the next check confirms.
    QVERIFY(card.activate());
    QVERIFY(!card.isVisible());
    auto contact = makeContact(QStringLiteral("<b>Ann</b>"), QStringLiteral("Lee"));
    contact->getPresence()->update(Vorn::Presence::PresenceData::Busy, QStringLiteral("<i>in a meeting</i>"),
        QStringLiteral("<a href='x'>Berlin</a>"), QDateTime());
    card.setContact(contact.get());

    // The tags must come out letter by letter: first name "<b>Ann</b>", one space, then "Lee".
    QCOMPARE(shownText(card, "nameText"), QStringLiteral("<b>Ann</b> Lee"));
    QCOMPARE(shownText(card, "statusText"), QStringLiteral("<i>in a meeting</i>"));
    QVERIFY(shownText(card, "locationText").startsWith(QStringLiteral("<a href='x'>Berlin</a>")));
    QCOMPARE(shownText(card, "entryText"), QStringLiteral("(hidden)"));
    QCOMPARE(shownText(card, "jidText"), QStringLiteral("(hidden)"));
    // Covers the items hidden at this point too, since they would show contact data once they
    // appear.
    for (const char* name : {"nameText", "statusText", "locationText", "entryText", "jidText", "affiliationText"})
        QCOMPARE(textFormat(card, name), int(Qt::PlainText));
    QVERIFY(card.rootObject()->width() >= 200);

    // Set after the contact, so the address has to appear without the contact being set again.
    card.setExtended(true);
    QCOMPARE(shownText(card, "jidText"), QStringLiteral("ann@example.net"));

    // A very long name is cut.
    auto longName = makeContact(QString(200, QLatin1Char('x')), QString());
    card.setContact(longName.get());
    // 200 letters become the first 150 plus three dots, 153 in all. The empty last name must leave
    // no trailing space.
    QCOMPARE(shownText(card, "nameText"), QString(150, QLatin1Char('x')) + QStringLiteral("..."));
}

void TestContactMouseOver::showsHistoryEntries_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("missed");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("details");

    // Both incoming and missed are set, and the text must say missed: that flag wins over the
    // direction.
    QTest::newRow("missed call") << int(Vorn::History::Record::Call) << true << true << false
                                 << "Missed Call +1 555 0100";
    QTest::newRow("incoming call") << int(Vorn::History::Record::Call) << true << false << false
                                   << "Incoming Call +1 555 0100";
    QTest::newRow("outgoing call") << int(Vorn::History::Record::Call) << false << false << false
                                   << "Outgoing Call +1 555 0100";
    // Only the start of the line is given, because the test compares it as a prefix; what follows
    // the comma is left open.
    QTest::newRow("voice mail") << int(Vorn::History::Record::VoiceMail) << true << false << false << "Voice, ";
    QTest::newRow("video mail") << int(Vorn::History::Record::VoiceMail) << true << false << true << "Video, ";
}

void TestContactMouseOver::showsHistoryEntries()
{
    QFETCH(int, type);
    QFETCH(bool, incoming);
    QFETCH(bool, missed);
    QFETCH(bool, video);
    QFETCH(QString, details);

    Vorn::History::Record record;
    record.type = Vorn::History::Record::Type(type);
    record.address = QStringLiteral("+1 555 0100");
    record.name = QStringLiteral("<b>Caller</b>");
    record.time = QDateTime(QDate(2026, 3, 4), QTime(10, 5));
    record.incoming = incoming;
    record.missed = missed;
    record.video = video;
    record.duration = 65;
    Vorn::Models::TimelineEntry entry(record, nullptr, nullptr);

    QML::ContactMouseOver card(m_Factory.get());
    QVERIFY(card.activate());
    // The card gets a pointer to the local entry. With the contact then set to null, the name can
    // come only from the record.
    card.setTimelineEntry(&entry);
    card.setContact(nullptr);
    QCOMPARE(shownText(card, "nameText"), QStringLiteral("<b>Caller</b>"));
    // The second line carries the details from the data row; the first need only be non-empty, so
    // its wording isn't pinned.
    const QStringList lines = shownText(card, "entryText").split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(1).startsWith(details), qPrintable(lines.at(1)));
    QVERIFY(!lines.at(0).isEmpty());
    // A history entry shows no presence lines.
    QCOMPARE(shownText(card, "statusText"), QStringLiteral("(hidden)"));
    QCOMPARE(shownText(card, "locationText"), QStringLiteral("(hidden)"));
}

void TestContactMouseOver::affiliationAboveTheName_data()
{
    QTest::addColumn<int>("affiliation");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0 << "(hidden)";
    QTest::newRow("pending") << 1 << "pending chat";
    QTest::newRow("owner") << 2 << "owner";
    QTest::newRow("admin") << 3 << "moderator";
    // A value outside the known ones shows nothing, just as 0 does, yet still counts as a change.
    QTest::newRow("unknown") << 9 << "(hidden)";
}

void TestContactMouseOver::affiliationAboveTheName()
{
    QFETCH(int, affiliation);
    QFETCH(QString, text);

    QML::ContactMouseOver card(m_Factory.get());
    QVERIFY(card.activate());
    // Connected before the first call, so it counts both. Setting 2 twice must signal once;
    // setting 0 signals nothing, as the card starts with 0.
    QSignalSpy changed(&card, &QML::ContactMouseOver::affiliationChanged);
    card.setAffiliation(affiliation);
    card.setAffiliation(affiliation);
    QCOMPARE(changed.count(), affiliation == 0 ? 0 : 1);
    QCOMPARE(shownText(card, "affiliationText"), text);
}

void TestContactMouseOver::hidesAfterTheContactWasLastSet()
{
    QML::ContactMouseOver card(m_Factory.get());
    QVERIFY(card.activate());
    QCOMPARE(card.hideTimer()->interval(), 5000);
    QVERIFY(card.hideTimer()->isSingleShot());
    // Long enough that it never runs out while the test looks at it.
    card.hideTimer()->setInterval(60000);
    auto contact = makeContact(QStringLiteral("Ann"), QStringLiteral("Lee"));
    card.setContact(contact.get());
    card.show();
    // Taken once the card is shown, to compare with the size after the same contact is set again.
    const QSize size = card.size();
    QVERIFY(card.hideTimer()->isActive());

    // The same contact again: same size, the countdown starts over (here from a stopped one).
    card.hideTimer()->stop();
    // Created after the first setContact, so it sees only the repeated one, which must not signal
    // a change.
    QSignalSpy contactChanged(&card, &QML::ContactMouseOver::contactChanged);
    card.setContact(contact.get());
    QCOMPARE(contactChanged.count(), 0);
    QCOMPARE(card.size(), size);
    // The timer was stopped just above, so being active now proves that setContact started it,
    // even for an unchanged contact.
    QVERIFY(card.hideTimer()->isActive());
    QVERIFY(card.isVisible());

    // Once it runs out, the card hides.
    card.hideTimer()->setInterval(1);
    // Starts the countdown again with the 1 ms interval, so the check below needn't wait out a
    // real delay.
    card.setContact(contact.get());
    QTRY_VERIFY(!card.isVisible());
}

void TestContactMouseOver::withoutAFactoryNothingLoads()
{
    // With a null factory activate() reports failure and leaves no root object, the case shownText
    // guards against.
    QML::ContactMouseOver card(nullptr);
    QVERIFY(!card.activate());
    QVERIFY(!card.rootObject());
}

void TestContactMouseOver::placementBesideTheCursor_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("position");

    const QRect screen(0, 0, 1000, 800);
    const QSize card(200, 100);
    Q_UNUSED(card)
    QTest::newRow("room to the right and below") << QPoint(100, 100) << screen << QPoint(105, 100);
    // To the right the card would span 905 to 1105, past 1000, so it goes left: 900 - 5 - 200 =
    // 695.
    QTest::newRow("right edge: to the left") << QPoint(900, 100) << screen << QPoint(695, 100);
    // Below, 750 + 100 = 850 passes 800, so the card's bottom edge sits at the cursor: 750 - 100 =
    // 650.
    QTest::newRow("bottom edge: above") << QPoint(100, 750) << screen << QPoint(105, 650);
    QTest::newRow("corner: left and above") << QPoint(900, 750) << screen << QPoint(695, 650);
    // Neither side fits: the right would end at 355 of 300, the left would start at -55. The card
    // then starts 5 from the border and 5 below the cursor, at y 105.
    QTest::newRow("narrow screen: at the left border") << QPoint(150, 100) << QRect(0, 0, 300, 800) << QPoint(5, 105);
    // The right edge is the screen's own, 2000: 1905 + 200 = 2105 passes it, hence 1900 - 205 =
    // 1695.
    QTest::newRow("second screen") << QPoint(1900, 100) << QRect(1000, 0, 1000, 800) << QPoint(1695, 100);
}

void TestContactMouseOver::placementBesideTheCursor()
{
    QFETCH(QPoint, cursor);
    QFETCH(QRect, screen);
    QFETCH(QPoint, position);

    // A static call on plain numbers, so no card or real screen is involved. The expected
    // positions all assume this 200 by 100 size.
    QCOMPARE(QML::ContactMouseOver::placement(cursor, screen, QSize(200, 100)), position);
}

ZARN_QML_TEST_MAIN(TestContactMouseOver)
#include "tst_contact_mouse_over.moc"
