// The contact card against the simulated service: viewing, editing, saving (the card shows what the
// service stores), cancelling and deleting with confirmation; adding a new contact or a directory
// entry, with the directory synchronisation and the duplicate check; the end of the session with
// cards open, and which contact objects the card deletes.
#include "Dialogs/message_window.h"
#include "Models/field_data.h"
#include "Providers/contact_cards.h"
#include "Providers/factory.h"
#include "libqml/components/contact_card.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_view.h"
#include "support/keyboard_reach.h"
#include "support/message_window_test_answer.h"
#include "support/qml_scene.h"
#include "support/qml_test_main.h"
#include "support/scene_items.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/theme_resources.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QApplication>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Dialogs::MessageWindowTestAnswer;
using Models::FieldData;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Contacts::IContact;
using Vorn::Contacts::Properties;

namespace {

// The entries collide on purpose, so changing one shifts several tests. Bert carries Emil's
// address, so his lookup finds one entry; Emil and Emma share +49 30 600, so a lookup by that
// phone finds two; Dora matches no stored contact and can be added. Contact 3 has a 42-character
// name for the cut in the delete question and no IM address for the duplicate check. The tests
// refer to the ids 1 to 3 literally.
const QByteArray kFixture = SimFixtures::oneAccount(SimFixtures::json(
    "'contacts': ["
    "  {'id': 1, 'name': 'Ada Lovelace', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1', 'mobile': '0170'},"
    "   'address': {'city': 'London'}},"
    "  {'id': 2, 'name': 'Bert', 'im': 'emil@example.net', 'presence': 'away'},"
    "  {'id': 3, 'name': 'Margarete Maria Musterfrau-Oberhauser 1234', 'numbers': {'extension': '42'}}"
    "],"
    "'directory': {'entries': ["
    "  {'firstName': 'Dora', 'lastName': 'Diaz', 'jid': 'dora@example.net', 'mail': 'dora@example.net',"
    "   'phone': '+49 30 555', 'l': 'Berlin'},"
    "  {'firstName': 'Emil', 'lastName': 'Eck', 'jid': 'emil@example.net', 'phone': '+49 30 600', 'l': 'Bonn'},"
    "  {'firstName': 'Emma', 'lastName': 'Eck', 'jid': 'emma@example.net', 'phone': '+49 30 600'}"
    "]}"));

// Display, first and last name, work phone, extension, city, e-mail and IM address shown; all but
// the IM address editable.
const QString kFields
    = QStringLiteral("<value id=\"24\">true</value><value id=\"25\">true</value><value id=\"26\">true</value>"
                     "<value id=\"28\">true</value><value id=\"30\">true</value><value id=\"32\">true</value>"
                     "<value id=\"35\">true</value><value id=\"36\">true</value>"
                     "<value id=\"42\">true</value><value id=\"43\">true</value><value id=\"44\">true</value>"
                     "<value id=\"46\">true</value><value id=\"48\">true</value><value id=\"50\">true</value>"
                     "<value id=\"53\">true</value><value id=\"54\">true</value>");

// Both variants show the same fields; the switch decides whether a stored contact's IM address can
// be edited. The tests append further value elements to this string, which start() wraps into one
// configuration.
QString withXmpp(bool xmpp)
{
    return kFields + QStringLiteral("<value id=\"361\">%1</value>").arg(xmpp ? "true" : "false");
}

// Presses the box's button of that text (one the caller added, not a standard one).
MessageWindowTestAnswer::Action pressText(const QString& text)
{
    // The text is captured by value because the action runs when a box appears, after pressText()
    // has returned. The comparison is exact, so a mnemonic ampersand in the button's text would
    // make it miss. False tells the caller that no button was pressed.
    return [text](Dialogs::MessageWindow* box) {
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
                return true;
            }
        }
        return false;
    };
}

} // namespace

// Each test calls start() for a signed-in session and open() for a card, then reads and drives the
// card through m_Scene. Qt Test runs init() and cleanup() around every data row, so rows share
// nothing but the style and the application itself. A test named x takes its rows from x_data.
class TestContactCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewShowsTheStoredContact();
    void offersTheRingSignals();
    void headerNamesTheAvailability_data();
    void headerNamesTheAvailability();
    void saveShowsTheServicesAnswer_data();
    void saveShowsTheServicesAnswer();
    void cancelRestoresAndAsksNothing();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void addNewContactWithTheDirectory_data();
    void addNewContactWithTheDirectory();
    void addFromADirectoryEntry();
    void duplicateImAddressIsRefused_data();
    void duplicateImAddressIsRefused();
    void importIntoAStoredContact();
    void addContactActionSynchronisesFirst_data();
    void addContactActionSynchronisesFirst();
    void cancelInAddModeDeletesOnlyTheCardsContact();
    void sessionEndsWhileCardsAreOpen();
    void keyboardAloneReachesEveryControl_data();
    void keyboardAloneReachesEveryControl();

private:
    void start(const QString& configValues);
    // Goes through the session, so it needs start() to have run and the session to be still there.
    Vorn::Contacts::Contacts* contacts() const { return m_Sim.session->contactsManager().data(); }
    // Opens the factory's card for the contact (a new one for null) and drives its scene.
    QML::ContactCard* open(IContact* contact, bool edit = false);
    // Null when the scene has no such field or the field has no input. fieldText() and
    // setFieldText() check for that; tests that use the result directly rely on the field being
    // present.
    QQuickItem* input(int fieldType) const;
    QString fieldText(int fieldType) const;
    void setFieldText(int fieldType, const QString& text);
    bool shown(const QString& objectName) const;
    // Clicks a footer button where its row has laid it out by now.
    void clickButton(const QString& objectName);
    // A temporary contact as the directory gives it, owned by the test.
    IContact* directoryEntry(const QMap<int, QVariant>& properties);
    void settle();

    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    // Declared before the factory, which holds a plain pointer to the session: members are
    // destroyed in reverse order, so the factory goes first here too, as it does in cleanup().
    SimSession m_Sim;
    std::unique_ptr<Providers::Factory> m_Factory;
    std::unique_ptr<QmlScene> m_Scene;
    // Parent of what a test creates itself, the directory entries and the actions provider, so
    // that these go in cleanup() even when a check fails halfway.
    std::unique_ptr<QObject> m_Owner;
};

void TestContactCard::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
}

void TestContactCard::init()
{
    // Fresh stores for each row: deleteAsksFirst() writes ConfirmRemoveContact, and that value is
    // not meant to reach the next row. cleanup() has emptied the pointer by then, so no two
    // fixtures overlap.
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
}

void TestContactCard::start(const QString& configValues)
{
    // The order matters: the service's data and the configuration are in place before signing in,
    // and the factory comes after it because it takes the session and its contacts manager.
    m_Sim.load(kFixture);
    const QByteArray xml = QStringLiteral("<configuration name=\"A\">%1</configuration>").arg(configValues).toUtf8();
    m_Sim.config = std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Copy(xml.constData(), size_t(xml.size())), QString());
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    m_Factory
        = std::make_unique<Providers::Factory>(m_Sim.session.get(), m_Sim.session->contactsManager(), nullptr, nullptr);
    m_Owner = std::make_unique<QObject>();
    // Forgets what signing in asked of the service, so that later counts such as one SyncContact
    // or no AddContact speak of the card alone.
    m_Sim.service->clearRequests();
}

void TestContactCard::cleanup()
{
    // From the user to the used: the scene drives a card, the factory owns the cards and points to
    // the session, and the session ends last of these.
    m_Scene.reset();
    m_Factory.reset();
    m_Owner.reset();
    m_Sim.reset();
    // A box left open by one test would be found by the next: sessionEndsWhileCardsAreOpen() looks
    // for its question among the top-level windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<Dialogs::MessageWindow*>(window))
            window->deleteLater();
    }
    // Deferred deletions otherwise wait for an event loop to come round. Sending them here makes
    // the boxes go before the settings stores do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Last, so that whatever is destroyed above still finds its settings.
    m_Stores.reset();
}

QML::ContactCard* TestContactCard::open(IContact* contact, bool edit)
{
    m_Factory->showContactCard(false, contact, edit);
    // The card just opened is at the end of the list; sessionEndsWhileCardsAreOpen() has two open
    // at once.
    QML::ContactCard* card = m_Factory->contactCards()->openCards().last();
    // The new scene is built before the assignment destroys the old one. A test that opens a
    // second card therefore resets m_Scene first.
    m_Scene = std::make_unique<QmlScene>(card);
    // Focus moves between the fields only in the active window.
    card->activateWindow();
    // A warning and not a failure, since many checks do not depend on focus. The tests that move
    // focus fail on their own checks, and this line then tells why.
    if (!QTest::qWaitForWindowActive(card))
        qWarning("the card did not become active");
    return card;
}

QQuickItem* TestContactCard::input(int fieldType) const
{
    // Fields are named by their FieldData number, while their inputs share the name fieldInput.
    // The input is therefore looked up inside its field and not in the whole scene.
    QQuickItem* field = m_Scene->item(QStringLiteral("field_%1").arg(fieldType));
    return field ? SceneItems::named(field, QStringLiteral("fieldInput")) : nullptr;
}

QString TestContactCard::fieldText(int fieldType) const
{
    QQuickItem* item = input(fieldType);
    // The marker keeps a missing field from passing as an empty one where a test expects an empty
    // text.
    return item ? item->property("text").toString() : QStringLiteral("<no field>");
}

void TestContactCard::setFieldText(int fieldType, const QString& text)
{
    QQuickItem* item = input(fieldType);
    // A failed check in a helper returns from the helper alone: the test is marked as failed but
    // goes on with its next line.
    QVERIFY(item);
    // readOnly stops a user's typing but not setProperty(), so without this check a test could
    // change a field that nobody can edit.
    QVERIFY(!item->property("readOnly").toBool());
    // Writing the text does not move the focus. A test that needs the field to be left, which
    // saves it and asks the directory, moves the focus itself.
    item->setProperty("text", text);
}

bool TestContactCard::shown(const QString& objectName) const
{
    QQuickItem* item = m_Scene->item(objectName);
    // isVisible() takes the parents into account, so an item in a hidden row counts as not shown.
    // So does a name the scene does not know, which means that a negative check needs the exact
    // name.
    return item && item->isVisible();
}

void TestContactCard::clickButton(const QString& objectName)
{
    QQuickItem* button = m_Scene->item(objectName);
    QVERIFY(button && button->isVisible());
    // A frame drawn lays the row out.
    m_Scene->view()->grabFramebuffer();
    m_Scene->click(objectName);
}

IContact* TestContactCard::directoryEntry(const QMap<int, QVariant>& properties)
{
    // The id -1 belongs to no contact of the fixture, whose ids begin at 1.
    IContact* entry = contacts()->createContact(-1);
    // The parent deletes the entry in cleanup(). A test may also delete it earlier, since a
    // QObject leaves its parent when it is destroyed.
    entry->setParent(m_Owner.get());
    // The marks are set before a card sees the entry. addFromADirectoryEntry() shows what follows:
    // the card opens in add mode and works on a copy of its own.
    entry->setTemporary(true);
    entry->setSearchResult(true);
    entry->setProperties(properties);
    return entry;
}

void TestContactCard::settle()
{
    // Waits until no request is pending, up to the default timeout of QTRY_COMPARE. The count is
    // also zero before a request has gone out and between two that follow each other, so effects
    // that come later are still awaited with QTRY macros.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
}

void TestContactCard::viewShowsTheStoredContact()
{
    start(withXmpp(true));
    IContact* ada = contacts()->getContact(1);
    QML::ContactCard* card = open(ada);
    // A stored contact is shown itself, not as a copy, so the card follows what the service stores
    // in it. A directory entry is copied instead.
    QCOMPARE(card->contact(), ada);
    QVERIFY(!card->addMode());
    QVERIFY(!card->editMode());
    QVERIFY(card->xmppEnabled());
    QCOMPARE(card->windowTitle(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(card->helpContext(), QStringLiteral("editContact"));

    QCOMPARE(fieldText(FieldData::DisplayNameField), QStringLiteral("Ada Lovelace"));
    QCOMPARE(fieldText(FieldData::WorkPhoneField), QStringLiteral("+49 30 1"));
    QCOMPARE(fieldText(FieldData::CityField), QStringLiteral("London"));
    QVERIFY(shown("field_3"));
    // Empty fields are hidden outside edit mode; nothing is editable.
    QVERIFY(!shown("field_4"));
    QVERIFY(input(FieldData::WorkPhoneField)->property("readOnly").toBool());
    // The first phone with a number is bold.
    QVERIFY(input(FieldData::WorkPhoneField)->property("font").value<QFont>().bold());
    QCOMPARE(m_Scene->property("contactName", "text").toString(), QStringLiteral("Ada Lovelace"));
    // A name is data: as plain text, one that contains angle brackets appears as it was entered
    // and not as formatting.
    QCOMPARE(m_Scene->property("contactName", "textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(shown("editButton"));
    QVERIFY(shown("deleteButton"));
    QVERIFY(!shown("saveButton"));
    QVERIFY(!shown("cancelButton"));
    QVERIFY(!shown("addButton"));

    // From here on the footer changes sides: Save and Cancel take the place of Edit, and empty
    // fields appear so that they can be filled.
    clickButton("editButton");
    QVERIFY(card->editMode());
    QVERIFY(shown("saveButton") && shown("cancelButton"));
    QVERIFY(!shown("editButton"));
    QVERIFY(shown("field_4"));
    QVERIFY(!input(FieldData::ExtensionField)->property("readOnly").toBool());
    // With XMPP the stored contact's IM address is its identity.
    QVERIFY(input(FieldData::JidField)->property("readOnly").toBool());
}

void TestContactCard::offersTheRingSignals()
{
    // Registered before the card is opened, because the list of ring signals includes those of the
    // theme.
    ThemeResources theme;
    QVERIFY(theme.registered);
    start(withXmpp(true));
    QML::ContactCard* card = open(contacts()->getContact(1));
    QVERIFY(card->view());
    // The model is reached through the context property that the QML side reads, so the test sees
    // the same list as the card's ring signal choice.
    auto* ringers = qobject_cast<QAbstractItemModel*>(
        card->view()->viewContext()->contextProperty(QStringLiteral("ringerModel")).value<QObject*>());
    QVERIFY(ringers);
    // As a child of the card, the model lives exactly as long as the card that shows it.
    QCOMPARE(ringers->parent(), card);
    // The two fixed rows, then the theme's four ring signals as the list writes them.
    QCOMPARE(ringers->rowCount(), 6);
    // Row 2 is the first after the fixed ones. The file ring_standard.wav is listed as "standard
    // ring signal", with its path in the user role.
    QCOMPARE(ringers->index(2, 0).data().toString(), QStringLiteral("standard ring signal"));
    QCOMPARE(ringers->index(2, 0).data(Qt::UserRole).toString(), QStringLiteral(":/sounds/ring_standard.wav"));
}

void TestContactCard::headerNamesTheAvailability_data()
{
    QTest::addColumn<bool>("presence");
    QTest::addColumn<QString>("shown");
    QTest::newRow("presence on") << true << QStringLiteral("(Away)");
    // Without presence the factory has no presence helper.
    QTest::newRow("presence off") << false << QString();
}

// Bert is away in the fixture, so his header reads "(Away)" as long as presence is on. With
// presence off, the text has to be both empty and hidden.
void TestContactCard::headerNamesTheAvailability()
{
    QFETCH(bool, presence);
    QFETCH(QString, shown);
    start(withXmpp(true) + QStringLiteral("<value id=\"6\">%1</value>").arg(presence ? "true" : "false"));
    // Checked before the header, so that a configuration that was not read shows up here and not
    // as a puzzling availability text.
    QCOMPARE(m_Factory->presenceHelper() != nullptr, presence);
    open(contacts()->getContact(2));
    QCOMPARE(m_Scene->property("contactName", "text").toString(), QStringLiteral("Bert"));
    // The fetched variable hides the method of the same name, hence this->.
    QCOMPARE(this->shown(QStringLiteral("availabilityText")), !shown.isEmpty());
    QCOMPARE(m_Scene->property("availabilityText", "text").toString(), shown);
    QCOMPARE(m_Scene->property("availabilityText", "textFormat").toInt(), int(Qt::PlainText));
}

void TestContactCard::saveShowsTheServicesAnswer_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("stored") << false;
    QTest::newRow("refused") << true;
}

void TestContactCard::saveShowsTheServicesAnswer()
{
    QFETCH(bool, refused);
    start(withXmpp(true));
    MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    IContact* ada = contacts()->getContact(1);
    QML::ContactCard* card = open(ada, true);
    QVERIFY(card->editMode());
    if (refused)
        m_Sim.service->failNext(Request::UpdateContact, RequestError(RequestError::Refused));
    // Holding the request keeps the answer back, whether success or refusal, so that the time
    // between asking and storing can be examined. release() then lets it through.
    m_Sim.service->hold(Request::UpdateContact);
    setFieldText(FieldData::CityField, QStringLiteral("Paris"));
    // Emptying a field is a change like another and has to reach the service as an empty value.
    setFieldText(FieldData::WorkPhoneField, QString());
    clickButton("saveButton");
    // Editing ends when the change is asked for, not when it is answered.
    QVERIFY(!card->editMode());
    // Asked, not yet stored: the card shows the contact as it is.
    QCOMPARE(ada->propertyText(Properties::City), QStringLiteral("London"));
    QCOMPARE(fieldText(FieldData::CityField), QStringLiteral("London"));
    m_Sim.service->release(Request::UpdateContact);
    settle();
    const QList<Request> asked = m_Sim.service->requests(Request::UpdateContact);
    // Two changed fields make one request. Its properties are keyed by their numbers written as
    // text, and the untouched mobile number travels along with the changed ones.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).payload.value("id").toInt(), 1);
    const QVariantMap properties = asked.at(0).payload.value("properties").toMap();
    QCOMPARE(properties.value(QString::number(Properties::City)).toString(), QStringLiteral("Paris"));
    QCOMPARE(properties.value(QString::number(Properties::WorkPhone)).toString(), QString());
    QCOMPARE(properties.value(QString::number(Properties::MobilePhone)).toString(), QStringLiteral("0170"));
    // Nothing was written into the contact before the answer, so a refusal needs no undoing: the
    // card still shows London and the old number, and a box reports the error.
    if (refused) {
        QTRY_COMPARE(answer.shown().size(), 1);
        QCOMPARE(answer.shown().at(0).title, QStringLiteral("Error Saving Contact"));
        QCOMPARE(fieldText(FieldData::CityField), QStringLiteral("London"));
        QCOMPARE(fieldText(FieldData::WorkPhoneField), QStringLiteral("+49 30 1"));
        return;
    }
    // No pending request does not mean that the card has been redrawn yet, so the first look at
    // the new city waits for it.
    QTRY_COMPARE(fieldText(FieldData::CityField), QStringLiteral("Paris"));
    QCOMPARE(ada->propertyText(Properties::City), QStringLiteral("Paris"));
    QVERIFY(!shown("field_3"));
    // The mobile phone is the first number now, bold.
    QCOMPARE(answer.shown().size(), 0);
}

void TestContactCard::cancelRestoresAndAsksNothing()
{
    start(withXmpp(false));
    IContact* ada = contacts()->getContact(1);
    QML::ContactCard* card = open(ada, true);
    setFieldText(FieldData::DisplayNameField, QStringLiteral("Somebody Else"));
    clickButton("cancelButton");
    QVERIFY(!card->editMode());
    QCOMPARE(fieldText(FieldData::DisplayNameField), QStringLiteral("Ada Lovelace"));
    // A later save has nothing left over from the cancelled edit.
    card->saveFields();
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(m_Sim.service->requests(Request::UpdateContact).size(), 0);
    QCOMPARE(ada->getName(), QStringLiteral("Ada Lovelace"));
}

void TestContactCard::deleteAsksFirst_data()
{
    QTest::addColumn<int>("contactId");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("removed");

    // The name stands between U+2068 and U+2069, the Unicode marks that isolate its direction, so
    // that a right-to-left name does not reorder the sentence around it.
    QTest::newRow("yes") << 1 << true << int(QDialogButtonBox::Yes)
                         << "Are you sure you want to remove \u2068Ada Lovelace\u2069 from your contact list?" << true;
    QTest::newRow("no") << 1 << true << int(QDialogButtonBox::No)
                        << "Are you sure you want to remove \u2068Ada Lovelace\u2069 from your contact list?" << false;
    // The first 30 of 42 characters stay: "Margarete " makes 10, "Maria " 6 and "Musterfrau-Obe"
    // 14. The dots come on top of the 30.
    QTest::newRow("long name cut to 30")
        << 3 << true << int(QDialogButtonBox::Yes)
        << "Are you sure you want to remove \u2068Margarete Maria Musterfrau-Obe...\u2069 from "
           "your contact list?"
        << true;
    QTest::newRow("not asked") << 1 << false << int(QDialogButtonBox::NoButton) << QString() << true;
}

void TestContactCard::deleteAsksFirst()
{
    QFETCH(int, contactId);
    QFETCH(bool, ask);
    QFETCH(int, button);
    QFETCH(QString, text);
    QFETCH(bool, removed);

    start(withXmpp(true));
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmRemoveContact, ask);
    MessageWindowTestAnswer answer;
    if (ask)
        answer.press(QDialogButtonBox::StandardButton(button));
    // The card deletes itself once the removal is done; the guarded pointer turns null and shows
    // it.
    QPointer<QML::ContactCard> card = open(contacts()->getContact(contactId));
    clickButton("deleteButton");
    if (ask) {
        QTRY_COMPARE(answer.shown().size(), 1);
        QCOMPARE(answer.shown().at(0).title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(answer.shown().at(0).text, text);
        // The focus is on No, so pressing Enter without reading keeps the contact.
        QCOMPARE(answer.shown().at(0).focusButton, QDialogButtonBox::No);
        // The box is recorded when it appears, before its button is pressed. Without waiting for
        // the answer, settle() could find nothing pending because the removal had not been asked
        // for yet.
        QTRY_VERIFY(answer.shown().at(0).answered);
    }
    settle();
    QCOMPARE(m_Sim.service->requests(Request::RemoveContact).size(), removed ? 1 : 0);
    if (!removed) {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(20);
        QVERIFY(card);
        QVERIFY(contacts()->getContact(contactId));
        return;
    }
    // The card closes when the service has removed the contact.
    QTRY_VERIFY(!card);
    QVERIFY(!contacts()->getContact(contactId));
}

void TestContactCard::addNewContactWithTheDirectory_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("question"); // after leaving the field; empty for none
    QTest::addColumn<QString>("addedCity");
    QTest::addColumn<QString>("addedName");

    // The typed name survives in every row: the directory entries carry no display name, so
    // overwriting changes the city but not the name.
    QTest::newRow("one match, overwrite asked")
        << withXmpp(true) << int(FieldData::JidField) << "dora@example.net"
        << "A matching contact with the same IM Address was found in the directory. Do you want to overwrite this "
           "contact's information with the information of Dora Diaz from the directory?"
        << "Berlin"
        << "Typed Name";
    // With value 23 set to automatic, the same single match is taken over without the question of
    // the row above.
    QTest::newRow("one match, applied at once")
        << withXmpp(true) + "<value id=\"23\">automatic</value>" << int(FieldData::JidField) << "dora@example.net"
        << QString() << "Berlin"
        << "Typed Name";
    // The number belongs to both Emil and Emma. With two matches nothing is taken over, so the
    // added record has no city.
    QTest::newRow("several matches")
        << withXmpp(false) << int(FieldData::WorkPhoneField) << "+49 30 600"
        << "Multiple matching contacts were found in the directory. To make sure you import the correct "
           "information, please search the directory by name and add a contact from the search results."
        << QString() << "Typed Name";
    QTest::newRow("no match") << withXmpp(false) << int(FieldData::EmailField) << "nobody@example.net" << QString()
                              << QString() << "Typed Name";
}

void TestContactCard::addNewContactWithTheDirectory()
{
    QFETCH(QString, config);
    QFETCH(int, fieldType);
    QFETCH(QString, typed);
    QFETCH(QString, question);
    QFETCH(QString, addedCity);
    QFETCH(QString, addedName);

    start(config);
    MessageWindowTestAnswer answer;
    // Overwrite is a button of the caller's own and has to be found by its text; the notice about
    // several matches has a standard Ok.
    if (question.startsWith("A matching"))
        answer.run(pressText(QStringLiteral("Overwrite")));
    else if (!question.isEmpty())
        answer.press(QDialogButtonBox::Ok);
    QPointer<QML::ContactCard> card = open(nullptr);
    QVERIFY(card->addMode());
    QVERIFY(card->syncingPossible());
    QCOMPARE(card->windowTitle(), QStringLiteral("Add Contact"));
    QVERIFY(shown("addButton") && shown("cancelButton"));
    // An empty new card cannot be added; further down, with a name typed, the button is enabled.
    QVERIFY(!m_Scene->item("addButton")->property("enabled").toBool());

    setFieldText(FieldData::DisplayNameField, QStringLiteral("Typed Name"));
    setFieldText(fieldType, typed);
    // Leaving the field saves it into the card's contact and asks the directory.
    input(fieldType)->forceActiveFocus();
    // If the focus had not arrived, moving on would not count as leaving the field, and the lookup
    // would be missing for no visible reason.
    QVERIFY(input(fieldType)->hasActiveFocus());
    input(FieldData::DisplayNameField)->forceActiveFocus();
    settle();
    QCOMPARE(m_Sim.service->requests(Request::SyncContact).size(), 1);
    if (!question.isEmpty()) {
        QTRY_COMPARE(answer.shown().size(), 1);
        QCOMPARE(answer.shown().at(0).text, question);
        QTRY_VERIFY(answer.shown().at(0).answered);
    }
    if (config.contains("automatic")) {
        // The single match was applied, and the next Add adds at once.
        QCOMPARE(answer.shown().size(), 0);
        QCOMPARE(fieldText(FieldData::CityField), addedCity);
    }
    if (question.startsWith("A matching"))
        QTRY_COMPARE(fieldText(FieldData::CityField), addedCity);
    QVERIFY(m_Scene->item("addButton")->property("enabled").toBool());

    clickButton("addButton");
    settle();
    QTRY_VERIFY(!card);
    const QList<Request> added = m_Sim.service->requests(Request::AddContact);
    QCOMPARE(added.size(), 1);
    const auto record = added.at(0).payload.value("record").value<Vorn::Contacts::ContactRecord>();
    QCOMPARE(record.properties.value(Properties::City).toString(), addedCity);
    QCOMPARE(record.properties.value(Properties::DisplayName).toString(), addedName);
    // Dora's address is typed in the rows that use the IM field. For the other rows the second
    // condition holds at once and nothing is looked up.
    QTRY_VERIFY(
        contacts()->getContactByBareJid(QStringLiteral("dora@example.net")) || fieldType != FieldData::JidField);
}

void TestContactCard::addFromADirectoryEntry()
{
    start(withXmpp(true));
    IContact* entry = directoryEntry({{Properties::FirstName, "Dora"}, {Properties::LastName, "Diaz"},
        {Properties::ImAddress, "dora@example.net"}, {Properties::City, "Berlin"}});
    QPointer<QML::ContactCard> card = open(entry);
    // Guarded, because the copy belongs to the card and has to disappear with it, while the entry
    // stays.
    QPointer<IContact> copy = card->contact();
    QVERIFY(copy != entry);
    QVERIFY(copy->isTemporary());
    QVERIFY(card->addMode());
    // A directory entry is the directory's information already.
    QVERIFY(!card->syncingPossible());
    QCOMPARE(fieldText(FieldData::CityField), QStringLiteral("Berlin"));
    QCOMPARE(fieldText(FieldData::JidField), QStringLiteral("dora@example.net"));
    QVERIFY(shown("addButton"));
    QSignalSpy added(card.data(), &QML::ContactCard::contactAdded);
    clickButton("addButton");
    // The signal comes during the click itself, without waiting for the service, so it is counted
    // without a QTRY.
    QCOMPARE(added.count(), 1);
    QTRY_VERIFY(!card);
    QVERIFY(!copy);
    // The card is gone before this wait: adding has to reach the service and the contact list
    // without it.
    settle();
    QCOMPARE(m_Sim.service->requests(Request::AddContact).size(), 1);
    QTRY_VERIFY(contacts()->getContactByBareJid(QStringLiteral("dora@example.net")));
    QCOMPARE(contacts()->getContactByBareJid(QStringLiteral("dora@example.net"))->propertyText(Properties::City),
        QStringLiteral("Berlin"));
    // The entry the directory gave is untouched.
    QCOMPARE(entry->propertyText(Properties::FirstName), QStringLiteral("Dora"));
}

void TestContactCard::duplicateImAddressIsRefused_data()
{
    QTest::addColumn<bool>("directoryEntry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("jidAfter");

    QTest::newRow("same bare address, other case") << false << "ADA@Example.net/desk" << true << QString();
    QTest::newRow("a directory entry keeps its address")
        << true << "Ada@Example.net/work" << true << "Ada@Example.net/work";
    // Contact 3 has no IM address either. Comparing empty addresses would report it as a
    // duplicate.
    QTest::newRow("no address is no duplicate") << false << QString() << false << QString();
    QTest::newRow("another address") << false << "ada2@example.net" << false << "ada2@example.net";
}

void TestContactCard::duplicateImAddressIsRefused()
{
    QFETCH(bool, directoryEntry);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, jidAfter);

    // Without XMPP the IM address stays editable, and the check runs at Add.
    start(withXmpp(false));
    MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    QPointer<QML::ContactCard> card;
    if (directoryEntry) {
        // The fetched flag hides the helper of the same name, so the helper is called through
        // this.
        card = open(this->directoryEntry({{Properties::DisplayName, "Ada L."}, {Properties::ImAddress, typed}}));
    } else {
        card = open(nullptr);
        setFieldText(FieldData::DisplayNameField, QStringLiteral("Ada Two"));
        setFieldText(FieldData::JidField, typed);
    }
    clickButton("addButton");
    if (refused) {
        QTRY_COMPARE(answer.shown().size(), 1);
        QCOMPARE(answer.shown().at(0).title, QStringLiteral("Error Adding Contact"));
        QCOMPARE(answer.shown().at(0).text,
            QStringLiteral("A contact in your contact list with the same IM Address has been found (Ada Lovelace). "
                           "Please enter a different IM Address to add a new contact."));
        QTRY_VERIFY(answer.shown().at(0).answered);
        // After a refusal the card stays open for another address, and no request has been sent.
        QVERIFY(card);
        QCOMPARE(card->contact()->getJid(), jidAfter);
        settle();
        QCOMPARE(m_Sim.service->requests(Request::AddContact).size(), 0);
        return;
    }
    settle();
    QTRY_VERIFY(!card);
    const QList<Request> added = m_Sim.service->requests(Request::AddContact);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).payload.value("record").value<Vorn::Contacts::ContactRecord>().imAddress(), jidAfter);
    QCOMPARE(answer.shown().size(), 0);
}

void TestContactCard::importIntoAStoredContact()
{
    start(withXmpp(true));
    MessageWindowTestAnswer answer;
    answer.run(pressText(QStringLiteral("Overwrite")));
    // Bert's IM address is Emil's in the directory: the card looks it up when it opens.
    IContact* bert = contacts()->getContact(2);
    // Held before the card opens, because the lookup goes out on opening. The card can then be
    // seen while the directory has not answered: no import is offered yet.
    m_Sim.service->hold(Request::SyncContact);
    QML::ContactCard* card = open(bert);
    QVERIFY(card->synchronizer());
    QVERIFY(!card->importFromDirectoryPossible());
    QVERIFY(!shown("importButton"));
    // Set up before the release, so that the one change from not possible to possible is counted.
    QSignalSpy possible(card, &QML::ContactCard::importFromDirectoryPossibleChanged);
    m_Sim.service->release(Request::SyncContact);
    settle();
    QTRY_VERIFY(card->importFromDirectoryPossible());
    QCOMPARE(possible.count(), 1);
    QVERIFY(!card->syncingPossible());
    QTRY_VERIFY(shown("importButton"));
    clickButton("importButton");
    QTRY_COMPARE(answer.shown().size(), 1);
    QCOMPARE(answer.shown().at(0).title, QStringLiteral("Import Information"));
    QTRY_VERIFY(answer.shown().at(0).answered);
    settle();
    // The import is stored like an edit, with a single update through the service; the card then
    // shows Bonn, Emil's "l" value.
    QCOMPARE(m_Sim.service->requests(Request::UpdateContact).size(), 1);
    QTRY_COMPARE(fieldText(FieldData::CityField), QStringLiteral("Bonn"));
    QCOMPARE(bert->propertyText(Properties::LastName), QStringLiteral("Eck"));
    // The directory gives no display name: the contact's stays.
    QCOMPARE(bert->getName(), QStringLiteral("Bert"));
    QVERIFY(!card->importFromDirectoryPossible());
}

void TestContactCard::addContactActionSynchronisesFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<bool>("looksUp");
    QTest::addColumn<QString>("addedName");
    QTest::addColumn<QString>("addedCity");

    QTest::newRow("the address begins with the name") << "DORA"
                                                      << "dora@example.net" << true << ""
                                                      << "Berlin";
    QTest::newRow("no name of its own") << ""
                                        << "dora@example.net" << true << ""
                                        << "Berlin";
    QTest::newRow("a name of its own") << "Dee"
                                       << "dora@example.net" << false << "Dee"
                                       << "";
    QTest::newRow("nothing in the directory") << "zed"
                                              << "zed@example.net" << true << "zed"
                                              << "";
    QTest::newRow("no address") << "Dora"
                                << "" << false << "Dora"
                                << "";
}

void TestContactCard::addContactActionSynchronisesFirst()
{
    QFETCH(QString, name);
    QFETCH(QString, jid);
    QFETCH(bool, looksUp);
    QFETCH(QString, addedName);
    QFETCH(QString, addedCity);

    start(withXmpp(true));
    IContact* entry = directoryEntry(
        {{Properties::DisplayName, name}, {Properties::ImAddress, jid}, {Properties::WorkPhone, "+49 30 999"}});
    Vorn::Actions::Provider* provider = m_Factory->createActionsProvider(m_Owner.get(), true);
    provider->setAcceptedActions({Vorn::Actions::Action::AddContact}, true);
    provider->setActionSource(entry);
    QVERIFY(provider->trigger(Vorn::Actions::Action::AddContact));
    // The entry may go at once (a card closing): the lookup works on a copy.
    delete entry;
    settle();
    // Adding follows the lookup's answer, so there may be a moment with nothing pending before the
    // request goes out.
    QTRY_COMPARE(m_Sim.service->requests(Request::AddContact).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::SyncContact).size(), looksUp ? 1 : 0);
    const auto record = m_Sim.service->requests(Request::AddContact)
                            .at(0)
                            .payload.value("record")
                            .value<Vorn::Contacts::ContactRecord>();
    QCOMPARE(record.properties.value(Properties::DisplayName).toString(), addedName);
    QCOMPARE(record.properties.value(Properties::City).toString(), addedCity);
    // An expected city stands for a match in the directory. Dora's number there, ending in 555,
    // then replaces the entry's own, ending in 999.
    QCOMPARE(record.properties.value(Properties::WorkPhone).toString(),
        addedCity.isEmpty() ? QStringLiteral("+49 30 999") : QStringLiteral("+49 30 555"));
}

void TestContactCard::cancelInAddModeDeletesOnlyTheCardsContact()
{
    start(withXmpp(true));
    IContact* entry = directoryEntry({{Properties::DisplayName, "Dora"}, {Properties::ImAddress, "dora@example.net"}});
    // Three guarded pointers tell the owners apart: the card and its copy have to go, the given
    // entry has to stay.
    QPointer<IContact> given(entry);
    QPointer<QML::ContactCard> card = open(entry);
    QPointer<IContact> copy = card->contact();
    QVERIFY(copy && copy != entry);
    clickButton("cancelButton");
    QTRY_VERIFY(!card);
    QVERIFY(!copy);
    QVERIFY(given);
    QCOMPARE(m_Factory->contactCards()->openCards().size(), 0);
    QCOMPARE(m_Sim.service->requests(Request::AddContact).size(), 0);
}

void TestContactCard::sessionEndsWhileCardsAreOpen()
{
    start(withXmpp(true));
    MessageWindowTestAnswer answer; // no answer: the question stays open
    QPointer<IContact> ada = contacts()->getContact(1);
    QPointer<QML::ContactCard> stored = open(ada);
    clickButton("deleteButton");
    // This waits for the question to appear, not for an answer, so the removal is still undecided
    // when the session ends.
    QTRY_COMPARE(answer.shown().size(), 1);
    QPointer<Dialogs::MessageWindow> question;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(window); box && box->isVisible())
            question = box;
    }
    QVERIFY(question);
    m_Scene.reset();
    QPointer<QML::ContactCard> added = open(nullptr);
    QPointer<IContact> own = added->contact();
    // Leaving the address field starts a lookup, and there is deliberately no settle() after it:
    // the second card goes while its request may still be out.
    setFieldText(FieldData::JidField, QStringLiteral("dora@example.net"));
    input(FieldData::JidField)->forceActiveFocus();
    input(FieldData::DisplayNameField)->forceActiveFocus();
    // The scene refers to a card that the factory is about to delete, so it has to go before it.
    m_Scene.reset();

    // The session ends: the factory goes first and takes the cards; the question closes.
    m_Factory.reset();
    // Checked without waiting: the cards and the new card's own contact go together with the
    // factory, not in a later deferred deletion.
    QVERIFY(!stored);
    QVERIFY(!added);
    QVERIFY(!own);
    // The platform's contact is the platform's to delete.
    QVERIFY(ada);
    QTRY_VERIFY(!question || !question->isVisible());
    m_Sim.session.reset();
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    // The service outlives the session, so its record can still be read. A question closed by the
    // end of the session must not count as a Yes.
    QCOMPARE(m_Sim.service->requests(Request::RemoveContact).size(), 0);
}

void TestContactCard::keyboardAloneReachesEveryControl_data()
{
    QTest::addColumn<int>("contactId");
    QTest::addColumn<bool>("edit");
    QTest::newRow("viewed") << 1 << false;
    QTest::newRow("edited") << 1 << true;
    // The id 0 stands for no contact, which opens() turns into a new card; such a card is in edit
    // mode from the start.
    QTest::newRow("new") << 0 << true;
}

// By keyboard alone: Tab goes round every control of the card (its fields and its footer's
// buttons), each showing it has the keys; Space on Edit starts editing, Space on Cancel ends it.
void TestContactCard::keyboardAloneReachesEveryControl()
{
    QFETCH(int, contactId);
    QFETCH(bool, edit);
    start(withXmpp(true));
    QML::ContactCard* card = open(contactId ? contacts()->getContact(contactId) : nullptr, edit);
    QVERIFY(card);
    QCOMPARE(card->editMode(), edit);
    // The controls get their places with the first frame; tabbing begins after that.
    QVERIFY(m_Scene->waitForFrame());
    const QString faults = KeyboardReach::check(card);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // On a new card Cancel closes the card and does not lead back to viewing, so the round of the
    // controls is all there is to check.
    if (!contactId)
        return;
    const QString button = edit ? QStringLiteral("cancelButton") : QStringLiteral("editButton");
    // A negative result means that Tab did not get to the button.
    QVERIFY(KeyboardReach::tabTo(card, m_Scene->item(button)) >= 0);
    // The key goes to whichever widget has the focus, as a real key press would, and not to the
    // button directly. In the end the mode is the opposite of the one the row started with.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(card->editMode(), !edit);
}

ZARN_QML_TEST_MAIN(TestContactCard)
#include "tst_contact_card.moc"
