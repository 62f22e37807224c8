// The add-ins page's switches: who may connect, whether requests are answered without asking and
// how; kept in the handler until OK, reloaded by Cancel.
#include "Preferences/addins_handler.h"
#include "page_container.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// AllowKey holds one of two texts after a save: "all" for a checked box, "first-party" for an
// unchecked one. The other two hold booleans, which the tests compare as the texts "true" and
// "false".
const QString AllowKey = QStringLiteral("settings/api_provider_allow_connectors");
const QString NoConfirmationKey = QStringLiteral("settings/api_connection_no_confirmation");
const QString AcceptKey = QStringLiteral("settings/api_connection_accept_by_default");

} // namespace

// Qt Test calls init() before and cleanup() after each data row as well as each plain test, so a
// row starts with fresh stores and a fresh page. A test seeds the stores first and then calls
// makeHandler(), because the handler puts the stored values on the form while it is being built.
class TstAddinsHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedValuesShown_data();
    void storedValuesShown();
    void noConfirmationEnablesTheRadioButtons();
    void okWritesWhatTheUserChose_data();
    void okWritesWhatTheUserChose();
    void cancelWritesNothing();

private:
    // The result belongs to the calling test. Held in a local variable, the handler is destroyed
    // before cleanup() takes away the form whose address it was given.
    std::unique_ptr<Preferences::AddinsHandler> makeHandler();

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<PageContainer> m_Page;
};

void TstAddinsHandler::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Page = std::make_unique<PageContainer>();
}

void TstAddinsHandler::cleanup()
{
    // The reverse of init(): the page goes while the stores still exist.
    m_Page.reset();
    m_Stores.reset();
}

std::unique_ptr<Preferences::AddinsHandler> TstAddinsHandler::makeHandler()
{
    return std::make_unique<Preferences::AddinsHandler>(&m_Page->form, m_Page.get());
}

void TstAddinsHandler::storedValuesShown_data()
{
    QTest::addColumn<QVariant>("allow");
    QTest::addColumn<QVariant>("noConfirmation");
    QTest::addColumn<QVariant>("accept");
    QTest::addColumn<bool>("allowChecked");
    QTest::addColumn<bool>("acceptChecked");

    // An invalid QVariant stands for a key that is not stored. With nothing stored both checkboxes
    // are off, reject is the chosen answer and the radio buttons are disabled.
    QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << false << false;
    QTest::newRow("all, asking") << QVariant("all") << QVariant(false) << QVariant(true) << true << true;
    QTest::newRow("first-party, not asking")
        << QVariant("first-party") << QVariant(true) << QVariant(false) << false << false;
    // "everyone" is neither text that a save writes, and the box stays unchecked as it does for
    // "first-party". The accept value is still taken from its own key.
    QTest::newRow("other text") << QVariant("everyone") << QVariant(true) << QVariant(true) << false << true;
}

void TstAddinsHandler::storedValuesShown()
{
    QFETCH(QVariant, allow);
    QFETCH(QVariant, noConfirmation);
    QFETCH(QVariant, accept);
    QFETCH(bool, allowChecked);
    QFETCH(bool, acceptChecked);
    // Skipping invalid values keeps an absent key apart from a stored false. The writes have to
    // come before makeHandler(), which is when the form gets its values.
    if (allow.isValid())
        SettingsStoreFixture::set(Vorn::Settings::Data, AllowKey, allow);
    if (noConfirmation.isValid())
        SettingsStoreFixture::set(Vorn::Settings::Data, NoConfirmationKey, noConfirmation);
    if (accept.isValid())
        SettingsStoreFixture::set(Vorn::Settings::Data, AcceptKey, accept);

    auto handler = makeHandler();
    const Ui_preferencesForm& f = m_Page->form;
    QCOMPARE(f.enableAPIProvider->isChecked(), allowChecked);
    // For an absent key toBool() gives false, so one column serves both as the stored value and as
    // the expected state of the box. It also tells whether the radio buttons are enabled.
    QCOMPARE(f.apiAccessConfirmation->isChecked(), noConfirmation.toBool());
    QCOMPARE(f.apiAcceptByDefault->isChecked(), acceptChecked);
    QCOMPARE(f.apiRejectByDefault->isChecked(), !acceptChecked);
    QCOMPARE(f.apiAcceptByDefault->isEnabled(), noConfirmation.toBool());
    QCOMPARE(f.apiRejectByDefault->isEnabled(), noConfirmation.toBool());
}

void TstAddinsHandler::noConfirmationEnablesTheRadioButtons()
{
    auto handler = makeHandler();
    // Created after the handler, so that signals sent while the stored values are loaded do not
    // count.
    QSignalSpy enableSave(m_Page.get(), &PageContainer::enableSave);
    const Ui_preferencesForm& f = m_Page->form;
    f.apiAccessConfirmation->setChecked(true);
    QVERIFY(f.apiAcceptByDefault->isEnabled());
    QVERIFY(f.apiRejectByDefault->isEnabled());
    // One change by the user gives one signal, although it also enables two radio buttons.
    QCOMPARE(enableSave.count(), 1);
    f.apiAcceptByDefault->setChecked(true);
    QVERIFY(!f.apiRejectByDefault->isChecked());
    // Unchecking disables them and keeps their choice.
    f.apiAccessConfirmation->setChecked(false);
    QVERIFY(!f.apiAcceptByDefault->isEnabled());
    QVERIFY(!f.apiRejectByDefault->isEnabled());
    QVERIFY(f.apiAcceptByDefault->isChecked());
}

void TstAddinsHandler::okWritesWhatTheUserChose_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("noConfirmation");
    QTest::addColumn<bool>("accept");
    // This row leaves the form as loaded, yet it expects "first-party" in place of the seeded
    // text: a save writes the key even when the box was not touched.
    QTest::newRow("nothing changed") << false << false << false;
    QTest::newRow("all, accept without asking") << true << true << true;
    QTest::newRow("reject without asking") << false << true << false;
    QTest::newRow("all, asking") << true << false << false;
}

void TstAddinsHandler::okWritesWhatTheUserChose()
{
    QFETCH(bool, allow);
    QFETCH(bool, noConfirmation);
    QFETCH(bool, accept);
    // A text that no row expects afterwards. If the save skipped the key, "someone" would still be
    // there and the comparison would fail in each row.
    SettingsStoreFixture::set(Vorn::Settings::Data, AllowKey, QStringLiteral("someone"));
    auto handler = makeHandler();
    const Ui_preferencesForm& f = m_Page->form;
    f.enableAPIProvider->setChecked(allow);
    // In the rows that keep asking, the radio buttons are disabled when one of them is chosen
    // next. That works because setChecked() changes a disabled button too; being disabled only
    // stops the user's input.
    f.apiAccessConfirmation->setChecked(noConfirmation);
    (accept ? f.apiAcceptByDefault : f.apiRejectByDefault)->setChecked(true);
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AllowKey).toString(),
        allow ? QStringLiteral("all") : QStringLiteral("first-party"));
    // Compared as text, a value matches whether the store hands back a boolean or the word for it.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, NoConfirmationKey).toString(),
        noConfirmation ? QStringLiteral("true") : QStringLiteral("false"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AcceptKey).toString(),
        accept ? QStringLiteral("true") : QStringLiteral("false"));
}

void TstAddinsHandler::cancelWritesNothing()
{
    auto handler = makeHandler();
    const Ui_preferencesForm& f = m_Page->form;
    f.enableAPIProvider->setChecked(true);
    f.apiAccessConfirmation->setChecked(true);
    f.apiAcceptByDefault->setChecked(true);
    emit m_Page->cancelSettings();
    // The stores started empty, so a key found here could have come only from the handler.
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::Data, AllowKey));
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::Data, NoConfirmationKey));
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::Data, AcceptKey));
    // The handler holds the stored values again: a later save writes those.
    handler->saveSettings();
    // All three switches were turned on before the cancel. Had the handler kept those choices,
    // this save would write "all", "true" and "true".
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AllowKey).toString(), QStringLiteral("first-party"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, NoConfirmationKey).toString(), QStringLiteral("false"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, AcceptKey).toString(), QStringLiteral("false"));
}

QTEST_MAIN(TstAddinsHandler)
#include "tst_addins_handler.moc"
