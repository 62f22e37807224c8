// The "My Location" dialog: the time-zone list it reads, the choices the user makes in it, what
// each button sends and stores, and closing it.
#include "Dialogs/location_publish.h"
#include "Dialogs/time_zone_list.h"
#include "support/settings_store_fixture.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Dialogs::LocationPublish;
using Dialogs::TimeZoneList;
using Vorn::SettingsCatalogue;
using Vorn::Utils::Location::Info;

namespace {

Info automaticLocation(const QString& city, const QString& state, const QString& country)
{
    Info info;
    info.setIpAddress(QStringLiteral("10.0.0.1"));
    info.setTimeZone(QStringLiteral("-05:00"));
    info.setCity(city);
    info.setState(state);
    info.setCountry(country);
    return info;
}

// Finds a control by its object name and its type; a control of that name but another type is not
// found either. The object names are therefore part of what these tests rely on, and renaming one
// in the dialog means renaming it here. The warning puts the missing name into the test's output.
template <class T> T* child(const QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

} // namespace

// Each test builds its own dialog and works it through the controls, found by object name. What
// comes of it is read in three places: the locationChanged signal with its three arguments, the
// stored settings, and the state of the controls afterwards. Tests that need a received location
// or stored settings supply them before restoreState(), which sets up the form from both.
class TestLocationPublish : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timeZoneLines_data();
    void timeZoneLines();
    void offsets_data();
    void offsets();
    void daylightSavingShift_data();
    void daylightSavingShift();
    void computerOffsetIsSuggested();

    void formAsBuilt();
    void typingChoosesTheManualLocation();
    void publishNeedsSomethingManual();
    void publishAutomatic();
    void publishManualWithDaylightSaving();
    void noLocationKeepsTheStoredKeys();
    void closingOnlyHides();
    void description_data();
    void description();
    void restoreStateRepeatsTheLastManualChoice();
    void opensWithTheKeysOnPublishAndReturnPublishes_data();
    void opensWithTheKeysOnPublishAndReturnPublishes();

private:
    // Has to exist before a dialog is made or a setting is written. A new one for each test keeps
    // a published location from showing up in the next test as the last one used.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

void TestLocationPublish::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User}));
}

void TestLocationPublish::cleanup()
{
    m_Stores.reset();
}

// A line holds a quoted name, a field that is not used, the offset and possibly more; with fewer
// than three fields it is skipped. Entries with a negative offset are put in front one by one, the
// others are appended. A +01:00, B -03:00, C -05:00, D +09:00 thus grows as A, then B A, then C B
// A, then C B A D. A file that lists the negative offsets starting nearest to zero comes out in
// ascending order.
void TestLocationPublish::timeZoneLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("one") << QByteArray("\"Helsinki\",FI,+02:00,x\n") << QStringList {"(UTC+02:00) Helsinki"};
    QTest::newRow("negative in front, reversed")
        << QByteArray("\"A\",x,+01:00,\n\"B\",x,-03:00,\n\"C\",x,-05:00,\n\"D\",x,+09:00,\n")
        << QStringList {"(UTC-05:00) C", "(UTC-03:00) B", "(UTC+01:00) A", "(UTC+09:00) D"};
    QTest::newRow("too few fields skipped")
        << QByteArray("\"A\",+01:00\n\"B\",x,+02:00,\n") << QStringList {"(UTC+02:00) B"};
    QTest::newRow("line break stripped from the last field")
        << QByteArray("\"A\",x,+01:00\n") << QStringList {"(UTC+01:00) A"};
    QTest::newRow("Windows line break stripped")
        << QByteArray("\"A\",x,+01:00\r\n\"B\",x,-02:00\r\n") << QStringList {"(UTC-02:00) B", "(UTC+01:00) A"};
    // The literal is split after \xb8 because a hexadecimal escape takes in as many hex digits as
    // follow, and the "b" and "e" of the next letters are such digits.
    QTest::newRow("UTF-8 name") << QByteArray("\"K\xc3\xb8"
                                              "benhavn\",DK,+01:00,\n")
                                << QStringList {QString::fromUtf8("(UTC+01:00) K\xc3\xb8"
                                                                  "benhavn")};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void TestLocationPublish::timeZoneLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QCOMPARE(TimeZoneList::parse(file), entries);
}

// The offset is what stands between "(UTC" and the closing bracket, whatever text follows it. An
// entry without it gives an empty string, which is how "No Time" comes to mean no time zone.
void TestLocationPublish::offsets_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("offset");
    QTest::newRow("list") << "(UTC+02:00) Helsinki"
                          << "+02:00";
    QTest::newRow("suggestion") << "(UTC-05:00) (Computer time)"
                                << "-05:00";
    QTest::newRow("no UTC") << "No Time"
                            << "";
}

void TestLocationPublish::offsets()
{
    QFETCH(QString, entry);
    QFETCH(QString, offset);
    QCOMPARE(TimeZoneList::offsetOf(entry), offset);
}

// One hour is added to the signed value and the minutes stay as they are. For a negative offset
// the number of hours therefore shrinks: -05:00 becomes -04:00. The sign is kept even at zero, so
// -01:00 becomes -00:00 and not +00:00.
void TestLocationPublish::daylightSavingShift_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("shifted");
    QTest::newRow("+02:00") << "+02:00"
                            << "+03:00";
    QTest::newRow("-05:00") << "-05:00"
                            << "-04:00";
    QTest::newRow("-01:00") << "-01:00"
                            << "-00:00";
    QTest::newRow("+05:30") << "+05:30"
                            << "+06:30";
    QTest::newRow("+11:00") << "+11:00"
                            << "+12:00";
}

void TestLocationPublish::daylightSavingShift()
{
    QFETCH(QString, offset);
    QFETCH(QString, shifted);
    QCOMPARE(TimeZoneList::shiftedByOneHour(offset), shifted);
}

// Fixes the places at the head of the list when nothing is stored and no location has arrived: "No
// Time" at 0, the heading at 2 and the computer's own offset at 3. Other tests select by these
// indexes. The pattern at the end demands a sign and two digits on each side of the colon, the
// form in which the list's entries are written.
void TestLocationPublish::computerOffsetIsSuggested()
{
    LocationPublish dialog;
    dialog.restoreState();
    auto* combo = child<QComboBox>(dialog, "timeComboBox");
    QVERIFY(combo);
    QCOMPARE(combo->itemText(0), QStringLiteral("No Time"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Suggested times"));
    QCOMPARE(combo->itemText(3), QStringLiteral("(UTC%1) (Computer time)").arg(TimeZoneList::computerOffset()));
    QVERIFY(TimeZoneList::computerOffset().contains(QRegularExpression(QStringLiteral("^[+-]\\d\\d:\\d\\d$"))));
}

// Looks at the dialog straight after construction, without restoreState(), so these are the form's
// own defaults and owe nothing to the settings. The daylight-saving box starts disabled because no
// time zone is chosen yet. Plain text for the label matters since it repeats what the user types,
// which must not be read as markup.
void TestLocationPublish::formAsBuilt()
{
    LocationPublish dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("My Location"));
    QCOMPARE(dialog.helpContext(), QStringLiteral("locationPublish"));
    QVERIFY(child<QRadioButton>(dialog, "autoLocation")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "dstCheckBox")->isEnabled());
    QVERIFY(child<QCheckBox>(dialog, "alwaysAskCheckbox")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "regionEdit")->maxLength(), 100);
    QCOMPARE(child<QLineEdit>(dialog, "regionEdit")->placeholderText(), QStringLiteral("Set Location"));
    QCOMPARE(child<QPushButton>(dialog, "setLocationButton")->text(), QStringLiteral("Publish Location"));
    QCOMPARE(child<QPushButton>(dialog, "clearLocationButton")->text(), QStringLiteral("No Location"));
    QCOMPARE(child<QLabel>(dialog, "locationToPublish")->textFormat(), Qt::PlainText);
}

// Typing in the field is enough to switch from the automatic to the manual choice. Spaces at both
// ends are dropped and those inside are reduced to one, so "  Home   office " becomes "Home
// office". The label ends in two spaces because the time would follow them, and no time zone is
// chosen.
void TestLocationPublish::typingChoosesTheManualLocation()
{
    LocationPublish dialog;
    dialog.restoreState();
    QTest::keyClicks(child<QLineEdit>(dialog, "regionEdit"), QStringLiteral("  Home   office "));
    QVERIFY(child<QRadioButton>(dialog, "manualLocation")->isChecked());
    QCOMPARE(dialog.getManualLocationInfo().getManualLocation(), QStringLiteral("Home office"));
    QCOMPARE(
        child<QLabel>(dialog, "locationToPublish")->text(), QStringLiteral("Location to be published: Home office  "));
}

// The automatic choice can be published at once, even before a location has arrived. The manual
// one needs a text or a time zone, so the button follows each change: off with neither, on with
// entry 3, the computer's time, and off again when the list goes back to "No Time".
void TestLocationPublish::publishNeedsSomethingManual()
{
    LocationPublish dialog;
    dialog.restoreState();
    auto* publish = child<QPushButton>(dialog, "setLocationButton");
    QVERIFY(publish->isEnabled());
    child<QRadioButton>(dialog, "manualLocation")->click();
    QVERIFY(!publish->isEnabled());
    // A time zone alone is enough, and enables the daylight-saving choice.
    auto* combo = child<QComboBox>(dialog, "timeComboBox");
    combo->setCurrentIndex(3);
    QVERIFY(publish->isEnabled());
    QVERIFY(child<QCheckBox>(dialog, "dstCheckBox")->isEnabled());
    combo->setCurrentIndex(0);
    QVERIFY(!publish->isEnabled());
}

// Publishing the automatic location sends it once, stores its address, records that it was not a
// manual one and hides the window.
void TestLocationPublish::publishAutomatic()
{
    LocationPublish dialog;
    dialog.locationsReceived(automaticLocation("Austin", "TX", "United States"), Info());
    dialog.restoreState();
    dialog.show();
    // The box asks the opposite of what the signal carries: unchecked here, it arrives as true in
    // the second argument.
    child<QCheckBox>(dialog, "alwaysAskCheckbox")->setChecked(false);
    QSignalSpy changed(&dialog, &LocationPublish::locationChanged);
    child<QPushButton>(dialog, "setLocationButton")->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<Info>().getCity(), QStringLiteral("Austin"));
    QCOMPARE(changed.at(0).at(1).toBool(), true); // do not ask again
    QCOMPARE(changed.at(0).at(2).toBool(), true); // published
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationLastIpAddress), QStringLiteral("10.0.0.1"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationManuallyPublished), false);
    QVERIFY(!dialog.isVisible());
}

void TestLocationPublish::publishManualWithDaylightSaving()
{
    LocationPublish dialog;
    dialog.restoreState();
    child<QLineEdit>(dialog, "regionEdit")->setText(QStringLiteral("Lab"));
    auto* combo = child<QComboBox>(dialog, "timeComboBox");
    // The entry is added by the test, so the result does not depend on which time zones the
    // installed list holds.
    combo->addItem(QStringLiteral("(UTC+02:00) Helsinki"));
    combo->setCurrentIndex(combo->count() - 1);
    // The click has an effect only because a time zone was selected before; without one the box is
    // disabled.
    child<QCheckBox>(dialog, "dstCheckBox")->click();
    QSignalSpy changed(&dialog, &LocationPublish::locationChanged);
    child<QPushButton>(dialog, "setLocationButton")->click();
    QCOMPARE(changed.count(), 1);
    const Info published = changed.at(0).at(0).value<Info>();
    QCOMPARE(published.getManualLocation(), QStringLiteral("Lab"));
    // The daylight-saving hour goes only into what is sent: +02:00 is published as +03:00, while
    // the settings keep +02:00. Storing the shifted value would offer +03:00 as the last one used,
    // and ticking the box again would add a second hour.
    QCOMPARE(published.getTimeZone(), QStringLiteral("+03:00"));
    QVERIFY(published.getCity().isEmpty());
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationLastTimeZone), QStringLiteral("+02:00"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationLastManualLocation), QStringLiteral("Lab"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationManuallyPublished), true);
    // Reset for the next showing.
    QVERIFY(child<QRadioButton>(dialog, "autoLocation")->isChecked());
    QVERIFY(child<QLineEdit>(dialog, "regionEdit")->text().isEmpty());
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!child<QCheckBox>(dialog, "dstCheckBox")->isChecked());
}

// "No Location" sends an empty location with both flags false and writes nothing. The address
// stored beforehand has to survive, although a received location with another address is at hand.
void TestLocationPublish::noLocationKeepsTheStoredKeys()
{
    Vorn::writeSetting(SettingsCatalogue::LocationLastIpAddress, QStringLiteral("10.9.9.9"));
    LocationPublish dialog;
    dialog.locationsReceived(automaticLocation("Oslo", QString(), "Norway"), Info());
    dialog.restoreState();
    QSignalSpy changed(&dialog, &LocationPublish::locationChanged);
    child<QPushButton>(dialog, "clearLocationButton")->click();
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.at(0).at(0).value<Info>().isEmpty());
    QCOMPARE(changed.at(0).at(1).toBool(), false);
    QCOMPARE(changed.at(0).at(2).toBool(), false);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LocationLastIpAddress), QStringLiteral("10.9.9.9"));
    // Asks for the key itself, since that tells a setting never written from one written as false.
    QVERIFY(!Vorn::Settings(Vorn::Settings::User).contains(SettingsCatalogue::LocationManuallyPublished.key()));
}

// Closing the window counts as backing out: the text is thrown away, nothing is sent, and the
// object lives on to be shown again. close() returns false because the dialog turns the close
// event down and hides instead. The QPointer would show it if the object were deleted after all.
void TestLocationPublish::closingOnlyHides()
{
    QPointer<LocationPublish> dialog = new LocationPublish();
    dialog->restoreState();
    dialog->show();
    child<QLineEdit>(*dialog, "regionEdit")->setText(QStringLiteral("Somewhere"));
    QSignalSpy changed(dialog.data(), &LocationPublish::locationChanged);
    QVERIFY(!dialog->close());
    QCoreApplication::processEvents();
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(changed.count(), 0);
    QVERIFY(child<QLineEdit>(*dialog, "regionEdit")->text().isEmpty());
    // The dialog has no parent and does not delete itself on closing, so the test has to.
    delete dialog.data();
}

// In the United States the state follows the city, elsewhere the country does. The first row
// writes the country in small letters, so case must not matter there. The second has "Oslo" as its
// state too, which must not be shown. With neither state nor country, the city stands alone,
// without a comma.
void TestLocationPublish::description_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("shown");
    QTest::newRow("United States: state") << "Austin"
                                          << "TX"
                                          << "united states"
                                          << "Austin, TX";
    QTest::newRow("elsewhere: country") << "Oslo"
                                        << "Oslo"
                                        << "Norway"
                                        << "Oslo, Norway";
    QTest::newRow("no country") << "Oslo"
                                << ""
                                << ""
                                << "Oslo";
}

void TestLocationPublish::description()
{
    QFETCH(QString, city);
    QFETCH(QString, state);
    QFETCH(QString, country);
    QFETCH(QString, shown);
    LocationPublish dialog;
    dialog.locationsReceived(automaticLocation(city, state, country), Info());
    const QString text = child<QRadioButton>(dialog, "autoLocation")->text();
    // The text after the two spaces is a time and changes with the clock, so only the part before
    // it is compared; the size check below then shows that something follows.
    QVERIFY2(text.startsWith(QStringLiteral("Use automatic location: %1  ").arg(shown)), qPrintable(text));
    // The time at the location's own time zone follows.
    QVERIFY(text.size() > QStringLiteral("Use automatic location: %1  ").arg(shown).size());
}

// The settings are written before the dialog exists, as an earlier publishing would have left
// them. The manual choice wins although an automatic location has arrived too. The stored +04:00
// is selected as "(Last used)", while the location's -05:00 is merely offered, at index 4. A
// stored "don't ask again" leaves the ask box unchecked.
void TestLocationPublish::restoreStateRepeatsTheLastManualChoice()
{
    Vorn::writeSetting(SettingsCatalogue::LocationManuallyPublished, true);
    Vorn::writeSetting(SettingsCatalogue::LocationLastManualLocation, QStringLiteral("Cabin"));
    Vorn::writeSetting(SettingsCatalogue::LocationLastTimeZone, QStringLiteral("+04:00"));
    Vorn::writeSetting(SettingsCatalogue::LocationDontAskAgain, true);
    LocationPublish dialog;
    dialog.locationsReceived(automaticLocation("Oslo", QString(), "Norway"), Info());
    dialog.restoreState();
    QVERIFY(child<QRadioButton>(dialog, "manualLocation")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "regionEdit")->text(), QStringLiteral("Cabin"));
    QVERIFY(!child<QCheckBox>(dialog, "alwaysAskCheckbox")->isChecked());
    auto* combo = child<QComboBox>(dialog, "timeComboBox");
    QCOMPARE(combo->currentText(), QStringLiteral("(UTC+04:00) (Last used)"));
    QCOMPARE(combo->itemText(4), QStringLiteral("(UTC-05:00) (Automatic time)"));
    QVERIFY(child<QCheckBox>(dialog, "dstCheckBox")->isEnabled());
    QCOMPARE(dialog.getManualLocationInfo().getTimeZone(), QStringLiteral("+04:00"));
}

void TestLocationPublish::opensWithTheKeysOnPublishAndReturnPublishes_data()
{
    // Where Return is pressed: "" where the keys are on opening.
    QTest::addColumn<QString>("from");
    // Compared with the third argument of locationChanged, which is true for a published location
    // and false for "No Location".
    QTest::addColumn<bool>("published");
    QTest::newRow("on opening") << "" << true;
    QTest::newRow("in the location field") << "regionEdit" << true;
    QTest::newRow("on a choice") << "autoLocation" << true;
    QTest::newRow("on the ask box") << "alwaysAskCheckbox" << true;
    QTest::newRow("on No Location") << "clearLocationButton" << false;
}

// Opened by the user, the window has the keys on its default button "Publish Location", also when
// it opens again after the keys were elsewhere; Return publishes from any of its controls but
// "No Location", which Return presses instead.
void TestLocationPublish::opensWithTheKeysOnPublishAndReturnPublishes()
{
    QFETCH(QString, from);
    QFETCH(bool, published);
    LocationPublish dialog;
    dialog.locationsReceived(automaticLocation("Austin", "TX", "United States"), Info());
    auto* publish = child<QPushButton>(dialog, "setLocationButton");
    // The second round is the real test: the first one leaves the focus in the location field, so
    // the button can have it again only if opening the window puts it there.
    for (int opening = 0; opening < 2; ++opening) {
        dialog.restoreState();
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The window's own focus: the test platform does not always hand an opened window the keys.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(publish));
        // The keys go elsewhere before it closes.
        child<QLineEdit>(dialog, "regionEdit")->setFocus();
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }
    // A third opening, for the key press itself. restoreState() comes before show(), as in the
    // loop, so the row starts from a fresh form.
    dialog.restoreState();
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    if (!from.isEmpty()) {
        // A manual location typed first, for the field's row.
        if (from == QLatin1String("regionEdit"))
            QTest::keyClicks(child<QWidget>(dialog, "regionEdit"), QStringLiteral("Lab"));
        // The focus is set after the typing, so that Return comes from the control the row names.
        child<QWidget>(dialog, from.toLatin1().constData())->setFocus();
    }
    // Watched only from here on, so that the count holds nothing from the openings and closings
    // above.
    QSignalSpy changed(&dialog, &LocationPublish::locationChanged);
    // Sent to the window's own focus widget, for the same reason that the loop checks that one: it
    // does not depend on the platform having handed over the keys.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(2).toBool(), published);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestLocationPublish)
#include "tst_location_publish.moc"
