// The "Confirmations", "Miscellaneous" and "Outlook" groups and the Proxy tab: what each
// configuration offers, what is read and written under which key, the "callto:" handler in a
// temporary XDG home, and the proxy values as they are trimmed and completed.
#include "Preferences/confirmations_handler.h"
#include "os/url_scheme.h"
#include "page_container.h"
#include "support/configured_session.h"
#include "support/log_capture.h"
#include "support/text_files.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Runs ConfirmationsHandler on a real preferences form and checks three things: which controls a
// configuration shows, how stored values appear in them, and what a save writes back. A test
// stores its starting values, calls makeHandler() with "id=value" pairs, edits the form and emits
// the page's saveSettings signal, to which the handler listens by itself. Starting values must be
// stored before makeHandler(), because the handler reads them while it is built. Opening the
// window a second time is played by replacing m_Page and calling makeHandler() again over the same
// stores.
const QString RemoveContactKey = QStringLiteral("settings/confirmations/removeContact");
const QString HistoryKey = QStringLiteral("settings/confirmations/historyRecord");
const QString ChatRoomKey = QStringLiteral("settings/confirmations/deleteChatRoom");
const QString LocationKey = QStringLiteral("presence/location_publish/dontAskAgain");
const QString RingDeviceKey = QStringLiteral("settings/actions/defaultRingDevice");
const QString CalendarKey = QStringLiteral("settings/outlook_calendar_enabled");
const QString OutlookSearchKey = QStringLiteral("settings/outlook_search_enabled");
const QString LdapKey = QStringLiteral("settings/ldap_search_enabled");

// Configuration values from "id=value" pairs.
QString values(const QStringList& pairs)
{
    // "129=true" becomes <value id="129">true</value>. A pair without "=" would make parts.at(1)
    // run past the list, and text is inserted without XML escaping, so pairs must be plain.
    QString xml;
    for (const QString& pair : pairs) {
        const QStringList parts = pair.split(QLatin1Char('='));
        xml += QStringLiteral("<value id=\"%1\">%2</value>").arg(parts.at(0), parts.at(1));
    }
    return xml;
}

// An absent key also gives an empty string. Where absent and empty must be told apart, the tests
// ask contains() as well.
QString text(int store, const QString& key)
{
    return SettingsStoreFixture::value(store, key).toString();
}

} // namespace

class TstConfirmationsHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void confirmationsOfferedByConfiguration_data();
    void confirmationsOfferedByConfiguration();
    void confirmationsReadAndWritten_data();
    void confirmationsReadAndWritten();
    void ringDeviceNotice_data();
    void ringDeviceNotice();
    void declinedRingDeviceNoticeIsCleared();
    void searchSwitchesOffered_data();
    void searchSwitchesOffered();
    void searchSwitchesSavedWhenOffered();
    void callToHandlerRegisteredAndRemoved();
    void callToLeftAloneWithoutTheOption();
    void failedCallToRegistrationIsLogged();
    void proxyWritten_data();
    void proxyWritten();
    void clientProxyEnablesTheFields();
    void withoutSessionOnlyTheProxyIsSaved();
    void changesEnableSave();

private:
    // Callers ignore the returned pointer and work through the form and the page's signals. It
    // needs m_Page to exist and replaces m_Session.
    Preferences::ConfirmationsHandler* makeHandler(const QStringList& configuration);

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<PageContainer> m_Page;
    std::unique_ptr<ConfiguredSession> m_Session;
};

void TstConfirmationsHandler::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Page = std::make_unique<PageContainer>();
}

void TstConfirmationsHandler::cleanup()
{
    // The page goes first, because the handler attached to it was given a pointer to the session.
    // The stores go last, since both were set up over them.
    m_Page.reset();
    m_Session.reset();
    m_Stores.reset();
}

Preferences::ConfirmationsHandler* TstConfirmationsHandler::makeHandler(const QStringList& configuration)
{
    // Assigning here destroys the session of an earlier call. Tests that call this twice therefore
    // replace m_Page first, so that no handler from the old page is left with the old session.
    m_Session = std::make_unique<ConfiguredSession>(values(configuration));
    return new Preferences::ConfirmationsHandler(&m_Page->form, m_Session.get(), m_Page.get());
}

void TstConfirmationsHandler::confirmationsOfferedByConfiguration_data()
{
    QTest::addColumn<QStringList>("configuration");
    QTest::addColumn<QList<bool>>("shown"); // remove contact, history, room, location, callto

    // The question about removing a contact needs no configuration value; the other four boxes
    // stay hidden until theirs is set.
    QTest::newRow("nothing configured") << QStringList() << QList<bool> {true, false, false, false, false};
    QTest::newRow("history, rooms, location, callto")
        << QStringList {"129=true", "63=true", "395=true", "387=true"} << QList<bool> {true, true, true, true, true};
    QTest::newRow("history without rooms")
        << QStringList {"129=true", "63=false"} << QList<bool> {true, true, false, false, false};
    // 63 alone is not enough for the chat room box: it counts only together with 129. The row
    // before has 129 without 63 and shows the history box alone.
    QTest::newRow("rooms without local history hide both")
        << QStringList {"129=false", "63=true"} << QList<bool> {true, false, false, false, false};
}

void TstConfirmationsHandler::confirmationsOfferedByConfiguration()
{
    QFETCH(QStringList, configuration);
    QFETCH(QList<bool>, shown);
    makeHandler(configuration);
    const Ui_preferencesForm& f = m_Page->form;
    const QList<QCheckBox*> boxes = {f.removeContactConfirmation, f.historyRecordConfirmation,
        f.deleteChatRoomConfirmation, f.locationPublishConfirmation, f.enableCallToHandler};
    // isHidden() reports whether the widget itself was hidden, so the result does not depend on
    // the page or the right tab being on screen, as isVisible() would. The object name tells which
    // box failed.
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(boxes.at(i)->isHidden() != shown.at(i), qPrintable(boxes.at(i)->objectName()));
}

void TstConfirmationsHandler::confirmationsReadAndWritten_data()
{
    QTest::addColumn<QVariant>("stored"); // the same value in every key, or none
    QTest::addColumn<bool>("askChecked");
    QTest::addColumn<bool>("locationChecked");
    // With no key stored all four boxes start checked. The location box then runs against the
    // others: a stored false leaves it checked, a stored true clears it.
    QTest::newRow("nothing stored") << QVariant() << true << true;
    QTest::newRow("all false") << QVariant(false) << false << true;
    QTest::newRow("all true") << QVariant(true) << true << false;
}

void TstConfirmationsHandler::confirmationsReadAndWritten()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, askChecked);
    QFETCH(bool, locationChecked);
    // An invalid QVariant stands for "nothing stored". Writing it would create the keys, and the
    // row would no longer test their absence.
    if (stored.isValid()) {
        for (const QString& key : {RemoveContactKey, HistoryKey, ChatRoomKey, LocationKey})
            SettingsStoreFixture::set(Vorn::Settings::User, key, stored);
    }
    makeHandler({"129=true", "63=true", "395=true"});
    const Ui_preferencesForm& f = m_Page->form;
    QCOMPARE(f.removeContactConfirmation->isChecked(), askChecked);
    QCOMPARE(f.historyRecordConfirmation->isChecked(), askChecked);
    QCOMPARE(f.deleteChatRoomConfirmation->isChecked(), askChecked);
    // "Ask before publishing" is the opposite of "don't ask again".
    QCOMPARE(f.locationPublishConfirmation->isChecked(), locationChecked);

    // History keeps its state while its two neighbours are flipped, so a value saved under the
    // wrong key shows up. With askChecked true the three are saved as false, true, false.
    f.removeContactConfirmation->setChecked(!askChecked);
    f.historyRecordConfirmation->setChecked(askChecked);
    f.deleteChatRoomConfirmation->setChecked(!askChecked);
    f.locationPublishConfirmation->setChecked(!locationChecked);
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, RemoveContactKey).toBool(), !askChecked);
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, HistoryKey).toBool(), askChecked);
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, ChatRoomKey).toBool(), !askChecked);
    // The two inversions meet here: the box was set to !locationChecked and the key holds the
    // opposite of the box, so the key equals locationChecked. A box that was on and is now off
    // stores true.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, LocationKey).toBool(), locationChecked);
}

void TstConfirmationsHandler::ringDeviceNotice_data()
{
    QTest::addColumn<QStringList>("configuration");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shownText"); // empty: hidden

    // "mobile" and "ALL" differ in case from the labels they select, which shows that the device
    // name is matched without regard to case. An unknown name hides the notice instead of falling
    // back to some device.
    const QStringList phone = {"388=true"};
    QTest::newRow("PC") << phone << QVariant("PC") << "Use PC Client as default ringing device";
    QTest::newRow("mobile, any case") << phone << QVariant("mobile") << "Use Mobile as default ringing device";
    QTest::newRow("desk phone") << phone << QVariant("DeskPhone") << "Use Deskphone as default ringing device";
    QTest::newRow("all") << phone << QVariant("ALL") << "Ring all devices";
    QTest::newRow("absent") << phone << QVariant() << QString();
    QTest::newRow("cleared") << phone << QVariant("") << QString();
    QTest::newRow("unknown device") << phone << QVariant("tablet") << QString();
    // The stored device alone does not bring up the notice; without 388 in the configuration it
    // stays hidden.
    QTest::newRow("no calls from the phone") << QStringList() << QVariant("PC") << QString();
}

void TstConfirmationsHandler::ringDeviceNotice()
{
    QFETCH(QStringList, configuration);
    QFETCH(QVariant, stored);
    QFETCH(QString, shownText);
    if (stored.isValid())
        SettingsStoreFixture::set(Vorn::Settings::User, RingDeviceKey, stored);
    makeHandler(configuration);
    QCheckBox* box = m_Page->form.useDefaultRingDevice;
    // An empty expected text means the notice is hidden, so one column covers both the visibility
    // and the wording.
    QCOMPARE(box->isHidden(), shownText.isEmpty());
    if (!shownText.isEmpty()) {
        QCOMPARE(box->text(), shownText);
        QVERIFY(box->isChecked());
    }
    // Kept as it was: only declining the notice writes.
    emit m_Page->saveSettings();
    // In the "absent" row both sides are invalid variants, so this also proves that saving did not
    // create the key.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, RingDeviceKey), stored);
}

void TstConfirmationsHandler::declinedRingDeviceNoticeIsCleared()
{
    SettingsStoreFixture::set(Vorn::Settings::User, RingDeviceKey, QStringLiteral("mobile"));
    // The spy is set before the handler is built, so a signal sent while the stored value is
    // loaded would be counted too.
    QSignalSpy enableSave(m_Page.get(), &PageContainer::enableSave);
    makeHandler({"388=true"});
    m_Page->form.useDefaultRingDevice->setChecked(false);
    // Not an edit that asks for saving.
    QCOMPARE(enableSave.count(), 0);
    emit m_Page->saveSettings();
    // Declining keeps the key but empties it. text() alone could not tell that from a removed key,
    // hence the extra contains().
    QVERIFY(SettingsStoreFixture::contains(Vorn::Settings::User, RingDeviceKey));
    QCOMPARE(text(Vorn::Settings::User, RingDeviceKey), QString());

    // A second opening over the same stores: the emptied key must now keep the notice away.
    m_Page = std::make_unique<PageContainer>();
    makeHandler({"388=true"});
    QVERIFY(m_Page->form.useDefaultRingDevice->isHidden());
}

void TstConfirmationsHandler::searchSwitchesOffered_data()
{
    QTest::addColumn<QStringList>("configuration");
    QTest::addColumn<QStringList>("storedKeys");
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<bool>("outlookSearch");
    QTest::addColumn<bool>("ldap");

    const QStringList both = {CalendarKey, OutlookSearchKey};
    QTest::newRow("nothing") << QStringList() << both << false << false << false;
    QTest::newRow("everything") << QStringList {"391=true", "6=true", "180=true", "181=true"} << both << true << true
                                << true;
    // The calendar also needs 6, which is missing here, so it is hidden although its key is
    // stored. The Outlook search gets by with 391 and 180.
    QTest::newRow("calendar without presence")
        << QStringList {"391=true", "180=true"} << both << false << true << false;
    // Each Outlook switch appears only once its own key exists in the store. The directory search
    // has no such condition and follows 181 alone.
    QTest::newRow("Outlook keys not stored yet")
        << QStringList {"391=true", "6=true", "180=true", "181=true"} << QStringList() << false << false << true;
    // The keys are judged one by one: the stored calendar key does not bring the Outlook search
    // with it.
    QTest::newRow("calendar key only") << QStringList {"391=true", "6=true", "180=true"} << QStringList {CalendarKey}
                                       << true << false << false;
}

void TstConfirmationsHandler::searchSwitchesOffered()
{
    QFETCH(QStringList, configuration);
    QFETCH(QStringList, storedKeys);
    QFETCH(bool, calendar);
    QFETCH(bool, outlookSearch);
    QFETCH(bool, ldap);
    for (const QString& key : storedKeys)
        SettingsStoreFixture::set(Vorn::Settings::User, key, true);
    // The capture must start before makeHandler(), because the decisions are logged while the
    // handler is built.
    LogCapture log;
    makeHandler(configuration);
    const Ui_preferencesForm& f = m_Page->form;
    QCOMPARE(!f.enableOutlookCalendar->isHidden(), calendar);
    QCOMPARE(!f.enableOutlookSearch->isHidden(), outlookSearch);
    QCOMPARE(!f.enableLdapSearch->isHidden(), ldap);
    // A group without a visible switch is hidden as a whole, so no empty frame is left on the
    // page.
    QCOMPARE(!f.outlookBox->isHidden(), calendar || outlookSearch);
    QCOMPARE(!f.miscellaneousBox->isHidden(), ldap);
    // Absent, the directory search reads as on.
    QVERIFY(f.enableLdapSearch->isChecked());
    const QStringList info = log.messages(Zu::Core::Logging::Info);
    for (const QString& decision : {QStringLiteral("OutlookCal: "), QStringLiteral("OutlookCal(Settings): "),
             QStringLiteral("OutlookSearch: "), QStringLiteral("OutlookSearch(Settings): "),
             QStringLiteral("LdapSearch: "), QStringLiteral("LdapSearch(Settings): ")}) {
        // filter() matches substrings, yet "OutlookCal: " does not match "OutlookCal(Settings): ",
        // as the bracket comes before the colon. Each of the six markers therefore counts its own
        // message.
        QCOMPARE(info.filter(decision).size(), 1);
    }
}

void TstConfirmationsHandler::searchSwitchesSavedWhenOffered()
{
    // Storing just the calendar key makes the calendar offered and leaves the Outlook search
    // hidden, even though the configuration allows both. The value false lets the later "true"
    // prove a write.
    SettingsStoreFixture::set(Vorn::Settings::User, CalendarKey, false);
    makeHandler({"391=true", "6=true", "180=true", "181=true"});
    const Ui_preferencesForm& f = m_Page->form;
    f.enableOutlookCalendar->setChecked(true);
    // This box is hidden; checking it anyway shows that a save skips switches that were not
    // offered.
    f.enableOutlookSearch->setChecked(true);
    f.enableLdapSearch->setChecked(false);
    // Saved whatever tab is shown.
    m_Page->form.preferencesTabs->setCurrentWidget(m_Page->form.proxyTab);
    emit m_Page->saveSettings();
    QCOMPARE(text(Vorn::Settings::User, CalendarKey), QStringLiteral("true"));
    // Not offered (its key was never stored): left alone.
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::User, OutlookSearchKey));
    QCOMPARE(text(Vorn::Settings::User, LdapKey), QStringLiteral("false"));

    // Without the directory search configured the key stays as it is.
    m_Page = std::make_unique<PageContainer>();
    // The key holds "false" from the first save and the hidden box is set to true below, so any
    // write would change the stored text.
    makeHandler({});
    m_Page->form.enableLdapSearch->setChecked(true);
    emit m_Page->saveSettings();
    QCOMPARE(text(Vorn::Settings::User, LdapKey), QStringLiteral("false"));
}

void TstConfirmationsHandler::callToHandlerRegisteredAndRemoved()
{
    const QString entry = Os::UrlScheme::desktopFilePath(QStringLiteral("callto"));
    QVERIFY(entry.startsWith(m_Stores->dirs.dataHome()));
    const QString list = Os::UrlScheme::mimeAppsListPath();
    // Another program already owns the scheme. Its entry must survive both the registration and
    // the removal.
    writeText(list, QStringLiteral("[Default Applications]\nx-scheme-handler/callto=softphone.desktop\n"));

    makeHandler({"387=true"});
    QVERIFY(!m_Page->form.enableCallToHandler->isChecked());
    m_Page->form.enableCallToHandler->setChecked(true);
    emit m_Page->saveSettings();
    QVERIFY(QFile::exists(entry));
    QVERIFY(readText(entry).contains(QCoreApplication::applicationFilePath()));
    // Our entry goes in front of the existing one, since the first entry in the list is the
    // preferred one.
    QVERIFY(
        readText(list).contains(QLatin1String("x-scheme-handler/callto=zarn-url-callto.desktop;softphone.desktop")));

    // The new page and handler must find the registration in the files, as nothing is carried over
    // from the first handler.
    m_Page = std::make_unique<PageContainer>();
    makeHandler({"387=true"});
    QVERIFY(m_Page->form.enableCallToHandler->isChecked());
    m_Page->form.enableCallToHandler->setChecked(false);
    emit m_Page->saveSettings();
    QVERIFY(!QFile::exists(entry));
    // The whole file is compared, so removal must leave the list exactly as it was before
    // registration.
    QCOMPARE(readText(list), QStringLiteral("[Default Applications]\nx-scheme-handler/callto=softphone.desktop\n"));
}

void TstConfirmationsHandler::callToLeftAloneWithoutTheOption()
{
    // Registered through the static function, without any page. The later save comes from a page
    // that does not offer the option and must not undo this.
    QVERIFY(Preferences::ConfirmationsHandler::registerCallToHandler(true));
    makeHandler({});
    QVERIFY(m_Page->form.enableCallToHandler->isHidden());
    emit m_Page->saveSettings();
    QVERIFY(Preferences::ConfirmationsHandler::isCallToHandlerRegistered());
}

void TstConfirmationsHandler::failedCallToRegistrationIsLogged()
{
    // A plain file where the applications directory belongs.
    writeText(m_Stores->dirs.dataHome() + QStringLiteral("/applications"), QStringLiteral("not a directory"));
    // With a plain file in the way, the directory for the desktop entry cannot be created, so
    // registration fails whatever rights the test runs with.
    makeHandler({"387=true"});
    m_Page->form.enableCallToHandler->setChecked(true);
    // Started after the handler is built, so the single error expected below can only come from
    // the save.
    LogCapture log;
    emit m_Page->saveSettings();
    const QStringList errors = log.messages(Zu::Core::Logging::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("callto")), qPrintable(errors.first()));
    QVERIFY(!Preferences::ConfirmationsHandler::isCallToHandlerRegistered());
}

void TstConfirmationsHandler::proxyWritten_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("fields"); // host, port, secure host, secure port
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("stored"); // host, port, secure host, secure port after OK

    // Matches the values that proxyWritten() stores beforehand; a row that ends with these has
    // left the servers untouched.
    const QStringList before = {"old.example", "3128", "old-secure.example", "3129"};
    QTest::newRow("client proxy") << "zarnProxy" << QStringList {"proxy.example", "8080", "secure.example", "8443"} << 2
                                  << QStringList {"proxy.example", "8080", "secure.example", "8443"};
    // Outer blanks go and inner runs shrink to one space, but a port is not checked for being a
    // number: " 80 80 " is stored as "80 80". A port of blanks alone counts as empty and becomes
    // 443.
    QTest::newRow("blanks trimmed and simplified")
        << "zarnProxy" << QStringList {"  proxy .example ", " 80 80 ", "\tsecure.example\t", "  "} << 2
        << QStringList {"proxy .example", "80 80", "secure.example", "443"};
    QTest::newRow("empty ports completed") << "zarnProxy" << QStringList {"proxy.example", "", "secure.example", ""}
                                           << 2 << QStringList {"proxy.example", "80", "secure.example", "443"};
    // A host that is empty after trimming drops its port as well: the typed "1" and "2" are not
    // stored, and the old pairs stay whole.
    QTest::newRow("empty hosts keep the stored servers")
        << "zarnProxy" << QStringList {"", "1", "   ", "2"} << 2 << before;
    QTest::newRow("no proxy keeps the servers") << "noProxy" << before << 0 << before;
    // The two servers are handled separately: the first gets its new host and port 80, while the
    // second has no host and keeps its old pair.
    QTest::newRow("system proxy") << "systemProxy" << QStringList {"new.example", "", "", ""} << 1
                                  << QStringList {"new.example", "80", "old-secure.example", "3129"};
    // Without a checked radio button the type falls back to 0, although 1 was stored before.
    QTest::newRow("no radio checked") << QString() << before << 0 << before;
}

void TstConfirmationsHandler::proxyWritten()
{
    QFETCH(QString, radio);
    QFETCH(QStringList, fields);
    QFETCH(int, type);
    QFETCH(QStringList, stored);
    const QStringList keys = {QStringLiteral("proxy_settings/httpserver"), QStringLiteral("proxy_settings/httpport"),
        QStringLiteral("proxy_settings/httpsserver"), QStringLiteral("proxy_settings/httpsport")};
    const QStringList before = {"old.example", "3128", "old-secure.example", "3129"};
    for (int i = 0; i < keys.size(); ++i)
        SettingsStoreFixture::set(Vorn::Settings::Proxy, keys.at(i), before.at(i));
    // The stored type is 1, so rows that expect 0 or 2 prove that the save wrote it.
    SettingsStoreFixture::set(Vorn::Settings::Proxy, QStringLiteral("proxy_settings/type"), 1);

    makeHandler({});
    Ui_preferencesForm& f = m_Page->form;
    // Qt does not let the checked button of an exclusive group be unchecked. Switching exclusivity
    // off for a moment lets the loop set each button on its own, including the row where none is
    // checked.
    for (QRadioButton* button : {f.noProxy, f.systemProxy, f.zarnProxy}) {
        button->setAutoExclusive(false);
        button->setChecked(button->objectName() == radio);
        button->setAutoExclusive(true);
    }
    // Same order as keys, before, fields and stored: host, port, secure host, secure port. One
    // index serves them all.
    const QList<QLineEdit*> edits
        = {f.proxyhostfield, f.proxyportfield, f.secureproxyhostfield, f.secureproxyportfield};
    for (int i = 0; i < edits.size(); ++i)
        edits.at(i)->setText(fields.at(i));
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Proxy, QStringLiteral("proxy_settings/type")).toInt(), type);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(text(Vorn::Settings::Proxy, keys.at(i)), stored.at(i));
}

void TstConfirmationsHandler::clientProxyEnablesTheFields()
{
    makeHandler({});
    Ui_preferencesForm& f = m_Page->form;
    const QList<QLineEdit*> edits
        = {f.proxyhostfield, f.proxyportfield, f.secureproxyhostfield, f.secureproxyportfield};
    // Another choice comes first, so that selecting the client proxy is a real change and the
    // fields react to it.
    f.systemProxy->setChecked(true);
    f.zarnProxy->setChecked(true);
    for (QLineEdit* edit : edits)
        QVERIFY(edit->isEnabled());
    f.noProxy->setChecked(true);
    for (QLineEdit* edit : edits)
        QVERIFY(!edit->isEnabled());
}

void TstConfirmationsHandler::withoutSessionOnlyTheProxyIsSaved()
{
    // Built directly, because makeHandler() would create a session. With a null session the proxy
    // tab still has to work, as it is needed before anyone can sign in.
    auto* signedOut = new Preferences::ConfirmationsHandler(&m_Page->form, nullptr, m_Page.get());
    Q_UNUSED(signedOut)
    m_Page->form.zarnProxy->setChecked(true);
    // The port field is not filled in here; the 80 checked below is the completed default.
    m_Page->form.proxyhostfield->setText(QStringLiteral("proxy.example"));
    m_Page->form.removeContactConfirmation->setChecked(false);
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Proxy, QStringLiteral("proxy_settings/type")).toInt(), 2);
    QCOMPARE(text(Vorn::Settings::Proxy, QStringLiteral("proxy_settings/httpport")), QStringLiteral("80"));
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::User, RemoveContactKey));
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::User, LocationKey));

    // A session that ends while the window is open leaves the same.
    m_Page = std::make_unique<PageContainer>();
    makeHandler({"129=true"});
    // The session is destroyed while the handler lives on, so the save below must notice that it
    // is gone and not use the old pointer.
    m_Session.reset();
    m_Page->form.removeContactConfirmation->setChecked(false);
    // Type 2 was saved by the first page, so the 0 expected below proves that this second save
    // still writes the proxy.
    m_Page->form.noProxy->setChecked(true);
    emit m_Page->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Proxy, QStringLiteral("proxy_settings/type")).toInt(), 0);
    QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::User, RemoveContactKey));
}

void TstConfirmationsHandler::changesEnableSave()
{
    // The Outlook switches are offered only when their keys exist; the stored value does not
    // matter for that.
    SettingsStoreFixture::set(Vorn::Settings::User, CalendarKey, false);
    SettingsStoreFixture::set(Vorn::Settings::User, OutlookSearchKey, false);
    makeHandler({"129=true", "63=true", "395=true", "387=true", "391=true", "6=true", "180=true", "181=true"});
    // Set after the handler is built, so that loading the stored values is not counted as an edit.
    QSignalSpy enableSave(m_Page.get(), &PageContainer::enableSave);
    const Ui_preferencesForm& f = m_Page->form;
    const QList<QCheckBox*> boxes = {f.removeContactConfirmation, f.historyRecordConfirmation,
        f.deleteChatRoomConfirmation, f.locationPublishConfirmation, f.enableCallToHandler, f.enableOutlookCalendar,
        f.enableOutlookSearch, f.enableLdapSearch};
    for (QCheckBox* box : boxes)
        box->toggle();
    // Eight toggles give eight signals: each box is connected, and connected just once.
    QCOMPARE(enableSave.count(), boxes.size());
}

QTEST_MAIN(TstConfirmationsHandler)
#include "tst_confirmations_handler.moc"
