// The web-link pane's helper and the platform's web-button handler: which links open where, the
// program's own links, the resolved address the pane shows, the tool tips and the link groups.
#include "Utils/web_services/web_button_ui_helper.h"
#include "support/configured_session.h"
#include "support/desktop_url_capture.h"
#include "support/model_tester.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/services/web_button_handler.h"
#include "vorn/services/web_group.h"
#include "vorn/services/web_groups_model.h"
#include "vorn/services/web_link.h"

#include "zu/bytes.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// JSON written with single quotes.
QString json(const char* text)
{
    // Every single quote is swapped, wherever it stands: {'direct': true} becomes {"direct":
    // true}. A text handed to this helper therefore cannot hold an apostrophe, as that would turn
    // into a double quote and end its JSON string early.
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

QString linksConfig(const QString& json)
{
    // The JSON goes inside an XML element, so it is escaped first: a double quote becomes &quot;
    // and an ampersand &amp;. The direct link used below holds '&l={lang}', whose bare ampersand
    // would make the XML malformed.
    return QStringLiteral("<value id=\"411\">true</value><value id=\"412\">%1</value>").arg(json.toHtmlEscaped());
}

// The row counts in handlerReadsTheGroups rest on this shape: an open group with two links, then a
// closed one with a single link. Only the first group has a German name and no link has a German
// title, so one set of data covers both a translation that is found and the fall back to
// 'defaultLang'.
const char* const Groups = ("{'direct': false, 'defaultLang': 'en', 'groups': ["
                            "    {'name': {'en': 'Portal', 'de': 'Portal DE'}, 'expanded': true, 'links': ["
                            "        {'title': {'en': 'Help'}, 'description': {'en': 'How to'}, 'url': "
                            "'https://help.example.com', 'target': 'main'},"
                            "        {'title': {'en': 'Mail'}, 'url': 'mailto:desk@example.com'}]},"
                            "    {'name': {'en': 'Closed'}, 'expanded': false, 'links': [{'title': {'en': 'Hidden'}, "
                            "'url': 'https://x.example'}]}]}");

} // namespace

class TestWebButtonUiHelper : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data before the slot it is named after, then calls that one
    // once for each row. The two names must stay in step, or the test function finds no rows to
    // fetch from.
    void locallyAllowedSchemes_data();
    void locallyAllowedSchemes();
    void openLinkSendsEachLinkItsWay_data();
    void openLinkSendsEachLinkItsWay();
    void theDirectLinkShownIsTheResolvedOne();
    void tooltips();
    void handlerReadsTheGroups();
    void unreadableLinksAreAConfigurationError();
    void demoConfigurationOffersLinks();
};

void TestWebButtonUiHelper::locallyAllowedSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    // Separate from 'allowed' because the program's own links pass both checks, while http and
    // https pass only the first.
    QTest::addColumn<bool>("zarn");

    QTest::newRow("https") << "https://example.com" << true << false;
    QTest::newRow("http") << "http://example.com" << true << false;
    QTest::newRow("zarn") << "zarn:Y2FsbD0iMSI=" << true << true;
    // The scheme is matched as written, in lower case: the same address in capitals is expected to
    // fail, and so is the program's own scheme in the next row.
    QTest::newRow("capital scheme") << "HTTPS://example.com" << false << false;
    QTest::newRow("capital zarn") << "ZARN:abc" << false << false;
    QTest::newRow("mailto") << "mailto:a@example.com" << false << false;
    QTest::newRow("file") << "file:///etc/passwd" << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    QTest::newRow("no colon") << "example.com" << false << false;
    // A colon alone is not enough. The scheme is what stands before it, which is empty here,
    // although an accepted word follows.
    QTest::newRow("colon first") << ":http" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestWebButtonUiHelper::locallyAllowedSchemes()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QFETCH(bool, zarn);

    // Both checks look only at the text of the link, so the helper needs no handler here.
    Utils::WebButtonUiHelper helper(nullptr);
    QCOMPARE(helper.delegatesLocallyAllowed(url), allowed);
    QCOMPARE(helper.isZarn(url), zarn);
}

void TestWebButtonUiHelper::openLinkSendsEachLinkItsWay_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("targetMain");
    // The last three columns name the place where the link should arrive, and at most one of them
    // is filled in a row. All three empty means the link is refused: no page in the pane, nothing
    // opened on the desktop and no signal.
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("zarn");

    QTest::newRow("web, in the pane") << "https://a.example/x" << true << "https://a.example/x"
                                      << ""
                                      << "";
    QTest::newRow("web, in the browser") << "https://a.example/x" << false << ""
                                         << "https://a.example/x"
                                         << "";
    QTest::newRow("http in the browser") << "http://a.example" << false << ""
                                         << "http://a.example"
                                         << "";
    // The wish for the pane counts only for web links. Mail goes to the desktop with either value
    // of targetMain, just as the program's own links raise their signal with either value.
    QTest::newRow("mail, meant for the pane") << "mailto:a@example.com" << true << ""
                                              << "mailto:a@example.com"
                                              << "";
    QTest::newRow("mail") << "mailto:a@example.com" << false << ""
                          << "mailto:a@example.com"
                          << "";
    QTest::newRow("own link in the pane") << "zarn:abc" << true << ""
                                          << ""
                                          << "zarn:abc";
    QTest::newRow("own link for the browser") << "zarn:abc" << false << ""
                                              << ""
                                              << "zarn:abc";
    QTest::newRow("file refused") << "file:///etc/passwd" << false << ""
                                  << ""
                                  << "";
    QTest::newRow("file refused in the pane") << "file:///etc/passwd" << true << ""
                                              << ""
                                              << "";
    QTest::newRow("script refused") << "javascript:alert(1)" << true << ""
                                    << ""
                                    << "";
    QTest::newRow("custom handler refused") << "ssh://host" << false << ""
                                            << ""
                                            << "";
    // The scheme is an accepted one, but 'https:nohost' has no '//' and so no host. This row fails
    // if openLink looks at the scheme alone.
    QTest::newRow("web without host refused") << "https:nohost" << false << ""
                                              << ""
                                              << "";
}

void TestWebButtonUiHelper::openLinkSendsEachLinkItsWay()
{
    QFETCH(QString, url);
    QFETCH(bool, targetMain);
    QFETCH(QString, pane);
    QFETCH(QString, desktop);
    QFETCH(QString, zarn);

    // Schemes that must be refused are captured too. If openLink did pass such a link to the
    // desktop, it would show up in 'opened' and fail the row. The capture has to exist before
    // openLink runs.
    DesktopUrlCapture capture({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
        QStringLiteral("file"), QStringLiteral("ssh"), QStringLiteral("zarn"), QStringLiteral("javascript")});
    Utils::WebButtonUiHelper helper(nullptr);
    // Both spies are attached before openLink, since a spy records only what is emitted after it
    // was made.
    QSignalSpy urlChanged(&helper, &Utils::WebButtonUiHelper::urlChanged);
    QSignalSpy zarnClicked(&helper, &Utils::WebButtonUiHelper::zarnLinkClicked);

    helper.openLink(url, targetMain);
    QCOMPARE(helper.url(), pane);
    // A new helper has an empty address, so a link that goes elsewhere or is refused must leave it
    // empty and emit nothing, while one shown in the pane emits exactly once.
    QCOMPARE(urlChanged.count(), pane.isEmpty() ? 0 : 1);
    // The emptiness is tested first because first() must not be called on an empty list, which is
    // the normal state in rows that expect nothing on the desktop.
    QCOMPARE(capture.opened.isEmpty() ? QString() : capture.opened.first().toString(), desktop);
    QCOMPARE(capture.opened.size(), desktop.isEmpty() ? 0 : 1);
    QCOMPARE(zarnClicked.isEmpty() ? QString() : zarnClicked.first().first().toString(), zarn);
}

void TestWebButtonUiHelper::theDirectLinkShownIsTheResolvedOne()
{
    ConfiguredSession session(
        linksConfig(json("{'direct': true, 'target': 'main', 'url': 'https://portal.example/?u={user}&l={lang}'}")));
    Vorn::Services::WebButtonHandler handler(&session, session.getConfig(), nullptr, QStringLiteral("en"), nullptr);
    // The language carries an ampersand and an equals sign on purpose. Encoded they become %26 and
    // %3D, giving 'l=de%26x%3D1'; put in raw, the address would gain a second parameter x with the
    // value 1.
    handler.setActiveLanguage(QStringLiteral("de&x=1"));
    QVERIFY(handler.getDirect());
    QVERIFY(handler.targetMain());
    QCOMPARE(handler.error(), 0);

    Utils::WebButtonUiHelper helper(&handler);
    // The helper is handed the address as configured, placeholders included. It has to show the
    // handler's resolved form instead, which is why this helper is built with a handler.
    helper.openLink(handler.ConfigurationUrl(), true);
    // Filled in and encoded, so the language cannot add a parameter.
    QCOMPARE(helper.url(), QStringLiteral("https://portal.example/?u=&l=de%26x%3D1"));
    QVERIFY(helper.url() != handler.ConfigurationUrl());
    // The left pane's button opens the same resolved address.
    QCOMPARE(handler.property("url").toString(), helper.url());
    QVERIFY(handler.property("isReady").toBool());

    // The same address again changes nothing.
    QSignalSpy urlChanged(&helper, &Utils::WebButtonUiHelper::urlChanged);
    // The spy was made after the first opening, so it counts this call alone. The configured
    // address resolves to the one already held, hence no second urlChanged.
    helper.openLink(handler.ConfigurationUrl(), true);
    QCOMPARE(urlChanged.count(), 0);
}

void TestWebButtonUiHelper::tooltips()
{
    ConfiguredSession session(linksConfig(json("{'tooltip': {'en': 'Portal', 'de': 'Portal DE'}, 'groups': []}")));
    Vorn::Services::WebButtonHandler handler(&session, session.getConfig(), nullptr, QStringLiteral("en"), nullptr);
    QCOMPARE(handler.property("tooltip").toString(), QStringLiteral("Portal"));
    handler.setActiveLanguage(QStringLiteral("de"));
    QCOMPARE(handler.property("tooltip").toString(), QStringLiteral("Portal DE"));
    // The tool tip has no French text, so English is expected again. This JSON has no
    // 'defaultLang', so the fall back must also work without that entry.
    handler.setActiveLanguage(QStringLiteral("fr"));
    QCOMPARE(handler.property("tooltip").toString(), QStringLiteral("Portal"));

    Utils::WebButtonUiHelper helper(nullptr);
    QCOMPARE(helper.getTooltip(0), QStringLiteral("Web Link"));
    QCOMPARE(helper.getTooltip(1), QStringLiteral("Configuration error"));
    QCOMPARE(helper.getTooltip(2), QStringLiteral("Unable to load content"));
    // A state outside 0 to 2 gives the same text as state 0 rather than an empty tool tip.
    QCOMPARE(helper.getTooltip(7), QStringLiteral("Web Link"));
}

void TestWebButtonUiHelper::handlerReadsTheGroups()
{
    ConfiguredSession session(linksConfig(json(Groups)));
    Vorn::Services::WebButtonHandler handler(&session, session.getConfig(), nullptr, QStringLiteral("en"), nullptr);
    handler.setActiveLanguage(QStringLiteral("de"));
    auto* model = qobject_cast<Vorn::Services::WebGroupsModel*>(handler.model());
    // The cast yields null for any other model class. QVERIFY leaves the function at once, so the
    // lines below never use a null pointer.
    QVERIFY(model);
    // Called before the groups are opened and closed, so those changes happen while the model is
    // being watched.
    watchModels({model});
    QVERIFY(!handler.getDirect());
    QCOMPARE(handler.error(), 0);
    // No tool tip of its own: the button falls back to the helper's.
    QCOMPARE(handler.property("tooltip").toString(), QString());

    // The open group and its two links, then the closed group alone.
    QCOMPARE(model->rowCount(), 4);
    // Rows are counted through the flat list: 0 is the first group, 1 and 2 its links, 3 the
    // closed group.
    auto type
        = [model](int row) { return model->index(row).data(Vorn::Services::WebGroupsModel::ItemTypeRole).toInt(); };
    QCOMPARE(type(0), int(Vorn::Services::WebGroupsModel::TypeGroup));
    QCOMPARE(type(1), int(Vorn::Services::WebGroupsModel::TypeLink));
    QCOMPARE(type(3), int(Vorn::Services::WebGroupsModel::TypeGroup));
    Vorn::Services::WebGroup* portal = model->groups().first();
    QCOMPARE(portal->getName(handler.activeLanguage(), handler.defaultLanguage()), QStringLiteral("Portal DE"));
    QCOMPARE(portal->getLinkCount(), 2);
    // The role hands the link out as a plain QObject pointer inside a QVariant, so it is taken out
    // as that type and then cast to the link class.
    auto* help = qobject_cast<Vorn::Services::WebLink*>(
        model->index(1).data(Vorn::Services::WebGroupsModel::LinkRole).value<QObject*>());
    QVERIFY(help);
    // No German title: the default language's.
    QCOMPARE(help->getTitle(handler.activeLanguage(), handler.defaultLanguage()), QStringLiteral("Help"));
    QCOMPARE(help->getDescription(QStringLiteral("en"), QStringLiteral("en")), QStringLiteral("How to"));
    QCOMPARE(help->getTarget(), QStringLiteral("main"));

    // Opening the second group adds its one link, 4 + 1 = 5. Closing the first then takes away two
    // rows, 5 - 2 = 3: both groups and the link 'Hidden'.
    model->groups().last()->setExpanded(true);
    QCOMPARE(model->rowCount(), 5);
    portal->setExpanded(false);
    QCOMPARE(model->rowCount(), 3);
}

void TestWebButtonUiHelper::unreadableLinksAreAConfigurationError()
{
    // The first text cannot be parsed at all. The second is valid JSON but promises a direct link
    // without giving a 'url', and must end in the same error.
    for (const QString& text : {QStringLiteral("not json"), json("{'direct': true}")}) {
        ConfiguredSession session(linksConfig(text));
        // Declared after the session, so it is destroyed first and never outlives the session and
        // configuration it was given.
        Vorn::Services::WebButtonHandler handler(&session, session.getConfig(), nullptr, QStringLiteral("en"), nullptr);
        QCOMPARE(handler.error(), int(Vorn::Services::WebButtonHandler::ConfigurationError));
    }
    // With neither session nor configuration the handler still has to be usable: it reports the
    // error and offers a model with no rows, not a null one.
    Vorn::Services::WebButtonHandler none(nullptr, nullptr, nullptr, QStringLiteral("en"), nullptr);
    QCOMPARE(none.error(), int(Vorn::Services::WebButtonHandler::ConfigurationError));
    QCOMPARE(none.model()->rowCount(), 0);
}

void TestWebButtonUiHelper::demoConfigurationOffersLinks()
{
    // ZARN_SOURCE_DIR must name the root of the source tree. When it is unset the path starts at
    // '/data', and the open below fails the test.
    QFile file(qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/data/config/config_demo.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    const Vorn::Configuration::Config config(Zu::Bytes::Copy(xml.constData(), size_t(xml.size())), QString());
    QVERIFY(config.flag(Vorn::Configuration::Id::WebButton));
    // The configuration is passed directly, without a session. It is a local declared earlier, so
    // it outlives the handler.
    Vorn::Services::WebButtonHandler handler(nullptr, &config, nullptr, QStringLiteral("en"), nullptr);
    QCOMPARE(handler.error(), 0);
    QVERIFY(!handler.getDirect());
    QVERIFY(handler.model()->rowCount() > 2);
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included below,
// after the definition; without it the meta-object code would be missing.
QTEST_MAIN(TestWebButtonUiHelper)
#include "tst_web_button_ui_helper.moc"
