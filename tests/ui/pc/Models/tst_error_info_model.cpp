// The error banner's rows: which sub-session states and failures show which rows, the rows that
// stay through a rebuild, the explanation boxes and their way to the Preferences.
#include "Dialogs/message_window.h"
#include "Models/error_info_model.h"
#include "support/configured_session.h"
#include "support/marking_translator.h"
#include "support/message_window_test_answer.h"
#include "support/model_tester.h"
#include "support/private_slapd.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/actions/action.h"
#include "vorn/actions/enabler.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/outlook_consent.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/ldap/directory.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Models::ErrorInfoModel;
using Vorn::Sessions::SubSession;
using Types = QList<int>;

// A signed-in session of the given configuration whose sub-sessions the test sets one by one.
class BannerSession : public ConfiguredSession
{
public:
    // All three sub-sessions are up before the session becomes connected and signed in, so a model
    // built on it starts without rows from them, and each row seen later comes from something the
    // test did. The sub-sessions are children of the session and go with it.
    explicit BannerSession(const QString& values)
        : ConfiguredSession(values)
    {
        for (SubSession::Type type : {SubSession::SIP, SubSession::XMPP, SubSession::IVQ}) {
            auto* subSession = new SubSession(type, this);
            subSession->setState(SubSession::Connected);
            addSubSession(subSession);
        }
        setConnected(true);
        setState(SignedIn);
    }

    SubSession* sub(int type) const { return getSubSession(type); }
    using ConfiguredSession::setCommsSessionController;
    using ConfiguredSession::setContactsManager;
    using ConfiguredSession::setDirectorySearches;
    using ConfiguredSession::setOutlook;
    using ConfiguredSession::setState;
};

// An empty list gives an empty string, so ids({}) and QString() describe the same configuration
// with nothing set.
QString ids(const QList<int>& trueIds)
{
    QString xml;
    for (int id : trueIds)
        xml += QStringLiteral("<value id=\"%1\">true</value>").arg(id);
    return xml;
}

// The list is in row order, so comparing it checks both the texts and the places of the rows.
// Tests with a local variable called titles have to write ::titles to reach this function.
QStringList titles(const ErrorInfoModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row).data(Qt::DisplayRole).toString();
    return result;
}

} // namespace

// Rows come from two kinds of source. Some are derived from the session and worked out again at
// each sub-session change; others are reported by a call or signal and stay until the matching
// all-clear. Many tests mix both kinds to show that one does not disturb the other.
class TestErrorInfoModel : public QObject
{
    Q_OBJECT

private slots:
    // A slot ending in _data fills the table for the slot it is named after, which then runs once
    // for each of its rows.
    void subSessionStatesShowRows_data();
    void subSessionStatesShowRows();
    void serverInterfaceRowFollowsTheConfiguration_data();
    void serverInterfaceRowFollowsTheConfiguration();
    void rowsFailingAtSignInShowAtOnce();
    void networkLossReplacesTheSessionRows();
    void historyAndLimitRowsStayWhileTheirConditionsHold();
    void removingAMissingRowDoesNothing();
    void otherFailuresAddSingleRows();
    void enabledOutlookFeatureFindsNoOutlook();
    void corporateDirectoryWithoutCredentials();
    void corporateDirectoryRefusesAndAcceptsCredentials();
    void moreBoxTexts_data();
    void moreBoxTexts();
    void moreTwiceRaisesTheOneBox();
    void credentialBoxLeadsToPreferencesOnce();
    void removedRowClosesItsBox();
    void languageChangeRetitlesTheDirectoryRow();
    void rolesAndInvalidIndexes();
    void serviceDrivenSubSessionChanges();
};

void TestErrorInfoModel::subSessionStatesShowRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<Types>("rows");

    const struct
    {
        int type;
        const char* name;
        int row;
    } kinds[] = {{SubSession::SIP, "SIP", ErrorInfoModel::Calls}, {SubSession::XMPP, "XMPP", ErrorInfoModel::Chat},
        {SubSession::IVQ, "IVQ", ErrorInfoModel::ServerInterface}};
    // These are looked up by the state's value, so they have to stay in the order of the enum,
    // starting with None at 0.
    const char* stateNames[] = {"none", "initialized", "connecting", "connected", "disconnecting", "reconnecting"};
    for (const auto& kind : kinds) {
        for (int state = SubSession::None; state <= SubSession::Reconnecting; ++state) {
            // Connecting is not counted as down, so a sub-session on its way up shows no row,
            // while Reconnecting does show one.
            const bool down = state == SubSession::None || state == SubSession::Initialized
                || state == SubSession::Disconnecting || state == SubSession::Reconnecting;
            QTest::addRow("%s %s", kind.name, stateNames[state])
                << kind.type << state << true << (down ? Types {kind.row} : Types {});
        }
        // Reconnecting would show a row for an enabled sub-session; here being disabled is the one
        // reason for the empty result.
        QTest::addRow("%s disabled, down", kind.name)
            << kind.type << int(SubSession::Reconnecting) << false << Types {};
    }
}

void TestErrorInfoModel::subSessionStatesShowRows()
{
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(Types, rows);

    // Call settings on the server: the server-interface row has a title.
    BannerSession session(ids({191}));
    ErrorInfoModel model(&session, nullptr);
    watchModels({&model});
    QCOMPARE(model.types(), Types {});

    // The sub-session is switched on or off while it is still connected, so the state change that
    // follows already finds the final setting, and a disabled one never passes through a state
    // that would show a row.
    session.sub(type)->setEnabled(enabled);
    session.sub(type)->setState(SubSession::State(state));
    QCOMPARE(model.types(), rows);
    // Availability follows the state and not the enabled flag. SIP enabled and reconnecting has a
    // row and is unavailable; SIP disabled and reconnecting has no row but is unavailable all the
    // same. With no row and the sub-session enabled, the state is Connecting or Connected, hence
    // plain true.
    QCOMPARE(model.isSessionAvailable(session.sub(type)),
        !rows.isEmpty() || !enabled ? (state == SubSession::Connecting || state == SubSession::Connected) : true);

    // Back up: the row goes with the next change.
    session.sub(type)->setState(SubSession::Connected);
    QCOMPARE(model.types(), Types {});
}

void TestErrorInfoModel::serverInterfaceRowFollowsTheConfiguration_data()
{
    QTest::addColumn<QList<int>>("config");
    QTest::addColumn<QStringList>("titles");

    // When both ids are set, 191 decides the title. With neither, a server interface that is down
    // shows no row at all, since none of the features depending on it is configured.
    QTest::newRow("server call services") << QList<int> {191, 388} << QStringList {"Some events are unavailable"};
    QTest::newRow("calling from phone") << QList<int> {388} << QStringList {"Calling from phone unavailable"};
    QTest::newRow("neither") << QList<int> {} << QStringList {};
}

void TestErrorInfoModel::serverInterfaceRowFollowsTheConfiguration()
{
    QFETCH(QList<int>, config);
    QFETCH(QStringList, titles);

    BannerSession session(ids(config));
    ErrorInfoModel model(&session, nullptr);
    // The interface goes down after the model is built, so the row has to come from the change
    // signal and not from the first build.
    session.sub(SubSession::IVQ)->setState(SubSession::Reconnecting);
    QCOMPARE(::titles(model), titles);
}

void TestErrorInfoModel::rowsFailingAtSignInShowAtOnce()
{
    BannerSession session(ids({160}));
    // SIP fails before the model exists, so no change signal will reach the model. The rows must
    // come from what the constructor reads out of the session.
    session.sub(SubSession::SIP)->setState(SubSession::Reconnecting);
    ErrorInfoModel model(&session, nullptr);
    // Calls, and emergency calls that the account cannot place (id 160 without id 159).
    QCOMPARE(model.types(), (Types {ErrorInfoModel::Calls, ErrorInfoModel::EmergencyCalls}));
}

void TestErrorInfoModel::networkLossReplacesTheSessionRows()
{
    BannerSession session(ids({191}));
    ErrorInfoModel model(&session, nullptr);
    watchModels({&model});
    // SIP stays in Reconnecting for the rest of this test. Its row leaves and comes back below
    // because of the network state alone.
    session.sub(SubSession::SIP)->setState(SubSession::Reconnecting);
    model.ivqCallLogsRetrievalFailed();
    QCOMPARE(model.types(), (Types {ErrorInfoModel::Calls, ErrorInfoModel::History}));

    // Losing the connection removes Calls, which the network row now stands for, but keeps
    // History, because that was reported and not derived from a sub-session.
    session.setConnected(false);
    QVERIFY(session.reconnectionActive());
    QCOMPARE(model.types(), (Types {ErrorInfoModel::History, ErrorInfoModel::NetworkLost}));
    // While reconnecting even a connected sub-session counts as unavailable.
    QVERIFY(!model.isSessionAvailable(session.sub(SubSession::XMPP)));
    QCOMPARE(::titles(model).last(), QStringLiteral("Network connection lost"));

    // The network row goes at once, but Calls is not back yet although SIP is still down: the end
    // of the reconnection by itself does not rebuild the derived rows.
    session.setConnected(true);
    QCOMPARE(model.types(), (Types {ErrorInfoModel::History}));
    // The next change rebuilds the rest.
    session.sub(SubSession::XMPP)->setState(SubSession::Connected);
    // Connecting adds no row for the server interface, so the rebuild brings back just Calls. It
    // now stands after History, where it stood before it earlier: rows that stay keep their place
    // and rebuilt ones are appended.
    session.sub(SubSession::IVQ)->setState(SubSession::Connecting);
    QCOMPARE(model.types(), (Types {ErrorInfoModel::History, ErrorInfoModel::Calls}));
}

void TestErrorInfoModel::historyAndLimitRowsStayWhileTheirConditionsHold()
{
    BannerSession session {QString()};
    ErrorInfoModel model(&session, nullptr);
    watchModels({&model});
    // A bare enabler stands in for the window limit. Through the connection below,
    // setActionEnabled() can show and remove the limit row without opening any communication
    // window.
    Vorn::Actions::Enabler limit;
    connect(&limit, &Vorn::Actions::Enabler::enable, &model, &ErrorInfoModel::allowedToStartNewCommsSessionChanged);

    model.ivqCallLogsRetrievalFailed();
    limit.setActionEnabled(Vorn::Actions::Action::Call, false);
    QCOMPARE(::titles(model), (QStringList {"Error retrieving history", "No new communications allowed"}));

    // Sub-session changes rebuild only what they derive.
    session.sub(SubSession::XMPP)->setState(SubSession::Reconnecting);
    // Between these two changes a Chat row comes and goes. The two reported rows have to survive
    // both the rebuild that adds it and the one that removes it.
    session.sub(SubSession::XMPP)->setState(SubSession::Connected);
    QCOMPARE(model.types(), (Types {ErrorInfoModel::History, ErrorInfoModel::CommunicationsLimit}));

    // Another action of the enabler says nothing about calls.
    limit.setActionEnabled(Vorn::Actions::Action::Chat, false);
    QCOMPARE(model.rowCount(), 2);

    // Each of the two rows has its own way out: History goes when call logs arrive, and the limit
    // row when the enabler allows Call again. Neither signal touches the other row.
    model.ivqCallLogsReceived();
    QCOMPARE(model.types(), (Types {ErrorInfoModel::CommunicationsLimit}));
    limit.setActionEnabled(Vorn::Actions::Action::Call, true);
    QCOMPARE(model.types(), Types {});

    // Only an enabler is asked.
    model.allowedToStartNewCommsSessionChanged();
    QCOMPARE(model.types(), Types {});
}

void TestErrorInfoModel::removingAMissingRowDoesNothing()
{
    BannerSession session {QString()};
    ErrorInfoModel model(&session, nullptr);
    watchModels({&model});
    // One real row is present on purpose: a removal that failed to find its target and took
    // another row would be caught by the count and by the list below. In an empty model the same
    // mistake could pass unnoticed.
    model.ivqCallLogsRetrievalFailed();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // Each of these calls reports the end of a condition that never began: read-only contacts,
    // refused credentials and a lost network. The session is also told that it is connected while
    // it already is.
    model.contactsReadOnlyChanged(false);
    model.ldapQueryAuthenticationFixed();
    session.setConnected(true);
    model.reconnectionStateChanged(&session, false);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(model.types(), (Types {ErrorInfoModel::History}));

    // A second failure report adds no second row.
    model.ivqCallLogsRetrievalFailed();
    QCOMPARE(model.rowCount(), 1);
}

void TestErrorInfoModel::otherFailuresAddSingleRows()
{
    BannerSession session {QString()};
    // Contacts manager and enabler are in place before the model is built, so that changes made on
    // them afterwards reach it. The contacts belong to the session as its child.
    auto* contacts = new Vorn::Contacts::Contacts(&session);
    session.setContactsManager(contacts);
    Vorn::Actions::WebcollabEnabler webcollab;
    ErrorInfoModel model(&session, &webcollab);
    watchModels({&model});

    contacts->setReadOnlyMode(true);
    // The second flag alone gives the general desktop-share failure; the first alone, used further
    // down, gives the credential error.
    webcollab.setFailures(false, true);
    model.ldapQueryAuthenticationFailed();
    QCOMPARE(::titles(model),
        (QStringList {
            "Contact list version mismatch", "Desktop share unavailable", "Corporate Directory (LDAP) Error"}));

    // The desktop-share row changes its kind in place.
    webcollab.setFailures(true, false);
    // The title is read at position 1, between the two other rows, so a removal followed by an
    // append, which would move the row to the end, would fail here.
    QCOMPARE(::titles(model).at(1), QStringLiteral("Desktop share credential error"));

    contacts->setReadOnlyMode(false);
    webcollab.setFailures(false, false);
    model.ldapQueryAuthenticationFixed();
    QCOMPARE(model.types(), Types {});
}

void TestErrorInfoModel::enabledOutlookFeatureFindsNoOutlook()
{
    // Switching the calendar feature touches user settings, so the fixture is declared first and
    // stays in place until every object below is destroyed.
    const SettingsStoreFixture stores({Vorn::Settings::User});
    BannerSession session {QString()};
    auto* calendar = new Vorn::Controllers::OutlookCalendar(&session);
    session.setOutlook(calendar, nullptr);
    ErrorInfoModel model(&session, nullptr);
    QCOMPARE(model.types(), Types {});

    // Until now the feature was off and a missing Outlook was not worth a row. Switching it on
    // shows the row at once, without any sub-session change.
    calendar->outlookCalendarChecked(true);
    QCOMPARE(::titles(model), QStringList {"Outlook not detected"});
    // A rebuild keeps it while the feature is on.
    session.sub(SubSession::SIP)->setState(SubSession::Connecting);
    QCOMPARE(model.types(), Types {ErrorInfoModel::Outlook});
    // Switching the feature off removes the row even though Outlook is still not found.
    calendar->outlookCalendarChecked(false);
    QCOMPARE(model.types(), Types {});
}

void TestErrorInfoModel::corporateDirectoryWithoutCredentials()
{
    BannerSession session {QString()};
    // No search is started in this test, so the row below follows from the absent credentials and
    // not from the answer of a server.
    auto* ldap = new Vorn::Controllers::Search::LdapContactSearch(
        new Vorn::Ldap::Directory(QUrl(QStringLiteral("ldap://127.0.0.1:1/dc=zarn"))), true, &session);
    session.setDirectorySearches(nullptr, nullptr, ldap);
    ErrorInfoModel model(&session, nullptr);
    watchModels({&model});
    QCOMPARE(::titles(model), QStringList {"Corporate directory credential error"});

    // Credentials known: nothing to say until the server refuses them.
    ldap->setCredentials(QStringLiteral("uid=reader,dc=zarn"), QStringLiteral("secret"));
    // Changing the credentials or the checkbox is followed each time by a SIP change, which makes
    // the model work out its rows again. SIP alternates between Connecting and Connected so that
    // every step is a real change, and neither of these states adds a Calls row of its own.
    session.sub(SubSession::SIP)->setState(SubSession::Connecting);
    QCOMPARE(model.types(), Types {});
    // Credentials gone again, but the user turned the search off.
    ldap->setCredentials(QString(), QString());
    ldap->setChecked(false);
    session.sub(SubSession::SIP)->setState(SubSession::Connected);
    QCOMPARE(model.types(), Types {});
    // The credentials are still empty, so switching the search back on is enough for the row to
    // return at the next rebuild.
    ldap->setChecked(true);
    session.sub(SubSession::SIP)->setState(SubSession::Connecting);
    QCOMPARE(model.types(), Types {ErrorInfoModel::Ldap});
}

// Needs a local slapd and is skipped without one. Because libldap reads its environment once, the
// test functions before this one must not start a search; the certificate setting would then come
// too late and StartTLS would fail for a reason that has nothing to do with the password.
void TestErrorInfoModel::corporateDirectoryRefusesAndAcceptsCredentials()
{
    if (!PrivateSlapd::available())
        QSKIP("no /usr/sbin/slapd");
    PrivateSlapd slapd;
    QString error;
    QVERIFY2(slapd.start("dn: uid=reader,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: reader\nsn: R\n"
                         "cn: Reader\nuserPassword: reader-secret\n\n",
                 &error, true),
        qPrintable(error));
    // The credentials go after StartTLS, to the server whose certificate libldap trusts (read at
    // libldap's first use, which is the search below).
    qputenv("LDAPTLS_CACERT", slapd.certificateFile().toUtf8());
    BannerSession session {QString()};
    auto* ldap = new Vorn::Controllers::Search::LdapContactSearch(
        new Vorn::Ldap::Directory(QUrl(slapd.url())), true, &session);
    // The password is wrong, but the model cannot know that before the server has been asked.
    // Having credentials is enough for the empty list checked below.
    ldap->setCredentials(QStringLiteral("uid=reader,dc=zarn,dc=example"), QStringLiteral("wrong"));
    session.setDirectorySearches(nullptr, nullptr, ldap);
    ErrorInfoModel model(&session, nullptr);
    watchModels({&model});
    QCOMPARE(model.types(), Types {});

    // The spy is created before the search starts, so that no signal can be missed. wait() counts
    // just signals that arrive while it runs, so the answer has to come through the event loop and
    // not from inside startSearch().
    QSignalSpy failed(ldap, &Vorn::Controllers::Search::LdapContactSearch::searchFailed);
    ldap->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("R*")), 0);
    QVERIFY(failed.wait(10000));
    QCOMPARE(::titles(model), QStringList {"Corporate Directory (LDAP) Error"});
    // A rebuild keeps it while the server refuses.
    session.sub(SubSession::SIP)->setState(SubSession::Connecting);
    // Two changes make two rebuilds. The title must also stay the one for refused credentials and
    // not turn into the one for absent credentials, which the same row type uses in the previous
    // test.
    session.sub(SubSession::SIP)->setState(SubSession::Connected);
    QCOMPARE(::titles(model), QStringList {"Corporate Directory (LDAP) Error"});

    ldap->setCredentials(QStringLiteral("uid=reader,dc=zarn,dc=example"), QStringLiteral("reader-secret"));
    QSignalSpy results(ldap, &Vorn::Controllers::Search::LdapContactSearch::searchContactsResults);
    // New credentials alone are not taken as proof. It is the successful search that clears the
    // row, with no sub-session change to trigger a rebuild.
    ldap->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("R*")), 0);
    QVERIFY(results.wait(10000));
    QCOMPARE(model.types(), Types {});
}

void TestErrorInfoModel::moreBoxTexts_data()
{
    // The configuration is part of each row because the same type can have different texts: the
    // server interface has one title with 191 and another with 388.
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offersPreferences");

    QTest::newRow("network") << QString() << int(ErrorInfoModel::NetworkLost) << "Network connection lost"
                             << "All network based features are unavailable. Please check your network connection."
                             << false;
    QTest::newRow("calls") << QString() << int(ErrorInfoModel::Calls) << "Calls unavailable"
                           << "Calling is unavailable. Please check your network connection and ensure that SIP is "
                              "allowed."
                           << false;
    QTest::newRow("chat") << QString() << int(ErrorInfoModel::Chat) << "Chat unavailable"
                          << "Chat is unavailable. Please check your network connection and ensure that XMPP is "
                             "allowed."
                          << false;
    QTest::newRow("server interface") << ids({191}) << int(ErrorInfoModel::ServerInterface)
                                      << "Some events are unavailable"
                                      << "Call settings and calling from phone is unavailable. Please check your "
                                         "network connection."
                                      << false;
    QTest::newRow("calling from phone") << ids({388}) << int(ErrorInfoModel::ServerInterface)
                                        << "Calling from phone unavailable"
                                        << "Calling from phone is unavailable. Please check your network connection "
                                           "and ensure that your account is properly provisioned."
                                        << false;
    QTest::newRow("history") << QString() << int(ErrorInfoModel::History) << "Error retrieving history"
                             << "Unable to retrieve updated call logs. Please check your network connection." << false;
    // This is the one case in the table whose box offers a way to the Preferences. With id 300, in
    // the next row, the text loses its second sentence and the box its Cancel button, while the
    // title stays the same.
    QTest::newRow("desktop share credentials")
        << QString() << int(ErrorInfoModel::DesktopShare) << "Desktop share credential error"
        << "Your Desktop Share credentials seem to be unavailable or invalid. You can update your credentials from the "
           "Preferences."
        << true;
    QTest::newRow("desktop share credentials, provider's share")
        << ids({300}) << int(ErrorInfoModel::DesktopShare) << "Desktop share credential error"
        << "Your Desktop Share credentials seem to be unavailable or invalid." << false;
    QTest::newRow("emergency") << ids({160}) << int(ErrorInfoModel::EmergencyCalls) << "Emergency calls unavailable"
                               << "Emergency calls are not supported. Please use another phone." << false;
    QTest::newRow("contact list") << QString() << int(ErrorInfoModel::ContactListReadOnly)
                                  << "Contact list version mismatch"
                                  << "Contact list version mismatch - contact list is read only." << false;
    QTest::newRow("limit") << QString() << int(ErrorInfoModel::CommunicationsLimit) << "No new communications allowed"
                           << "The maximum amount of communication windows has been reached. Please close some to "
                              "open new ones."
                           << false;
}

void TestErrorInfoModel::moreBoxTexts()
{
    QFETCH(QString, config);
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, offersPreferences);

    BannerSession session(config);
    // Enabler objects are created for every case, though just two cases use them. While untouched
    // they report no failure and add no row, as the comparison with a single type below confirms.
    Vorn::Actions::WebcollabEnabler webcollab;
    Vorn::Actions::Enabler limit;
    ErrorInfoModel model(&session, &webcollab);
    connect(&limit, &Vorn::Actions::Enabler::enable, &model, &ErrorInfoModel::allowedToStartNewCommsSessionChanged);
    // Each case brings about its condition through the session, an enabler or a slot of the model,
    // so the texts are checked on rows that appeared the regular way.
    switch (type) {
    case ErrorInfoModel::NetworkLost:
        session.setConnected(false);
        break;
    case ErrorInfoModel::Calls:
        session.sub(SubSession::SIP)->setState(SubSession::None);
        break;
    case ErrorInfoModel::Chat:
        session.sub(SubSession::XMPP)->setState(SubSession::Initialized);
        break;
    case ErrorInfoModel::ServerInterface:
        session.sub(SubSession::IVQ)->setState(SubSession::Disconnecting);
        break;
    case ErrorInfoModel::History:
        model.ivqCallLogsRetrievalFailed();
        break;
    case ErrorInfoModel::DesktopShare:
        webcollab.setFailures(true, false);
        break;
    case ErrorInfoModel::ContactListReadOnly:
        model.contactsReadOnlyChanged(true);
        break;
    case ErrorInfoModel::CommunicationsLimit:
        limit.setActionEnabled(Vorn::Actions::Action::Call, false);
        break;
    // Emergency calls end up here and need no step: id 160 without 159 shows their row as soon as
    // the model is built. A new type in the table without a case of its own would fail at the
    // comparison below, with no row at all.
    default:
        break;
    }
    // Exactly one row is expected, which is what makes row 0 the right one for everything that
    // follows.
    QCOMPARE(model.types(), Types {type});
    QCOMPARE(model.index(0).data(Qt::StatusTipRole).toString(), text);

    // The answer has to be prepared before the box opens. The box is not modal, so
    // showExtendedInfo() does not wait for it, and the checks below retry until the box was seen
    // and then until it is gone.
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    model.showExtendedInfo(0);
    QTRY_COMPARE(answer.shown().size(), 1);
    const Dialogs::MessageWindowTestAnswer::Shown& box = answer.shown().first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, 9);
    QCOMPARE(box.neverAskAgainShown, false);
    QCOMPARE(box.modality, Qt::NonModal);
    // Ok alone just closes the box. When it leads to the Preferences, Cancel is there as well, so
    // that the user can close the box without going there.
    QCOMPARE(box.buttons,
        offersPreferences ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                          : QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    QTRY_VERIFY(!model.extendedInfoBox(0));
}

void TestErrorInfoModel::moreTwiceRaisesTheOneBox()
{
    BannerSession session {QString()};
    ErrorInfoModel model(&session, nullptr);
    model.ivqCallLogsRetrievalFailed();
    model.showExtendedInfo(0);
    // A QPointer turns null when its object is destroyed, so the last check proves that the closed
    // box was deleted and not merely hidden.
    QPointer<Dialogs::MessageWindow> box = model.extendedInfoBox(0);
    QVERIFY(box);
    model.showExtendedInfo(0);
    QCOMPARE(model.extendedInfoBox(0), box.data());
    int shownBoxes = 0;
    // The model knows of one box per row, so asking it could not reveal a second window left open.
    // Counting the visible message windows of the whole application does.
    for (QWidget* widget : QApplication::topLevelWidgets())
        shownBoxes += qobject_cast<Dialogs::MessageWindow*>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(shownBoxes, 1);
    // Out of range: nothing.
    model.showExtendedInfo(1);
    // The model has one row, so 1 is just past the end and -1 just before the start.
    model.showExtendedInfo(-1);
    box->close();
    QTRY_VERIFY(!box);
}

void TestErrorInfoModel::credentialBoxLeadsToPreferencesOnce()
{
    BannerSession session {QString()};
    // The controller is set before the model is built. The request then has two stages, first the
    // model's own signal and then the controller's, and a spy counts each.
    auto* controller = new Vorn::Controllers::CommsSessionController(nullptr, &session);
    session.setCommsSessionController(controller);
    ErrorInfoModel model(&session, nullptr);
    model.ldapQueryAuthenticationFailed();
    QSignalSpy asked(&model, &ErrorInfoModel::preferenceActivated);
    QSignalSpy relayed(controller, &Vorn::Controllers::CommsSessionController::preferenceActivated);

    model.showExtendedInfo(0);
    // The second call raises the box that is already open. If it connected the button again, one
    // press would count as two requests below.
    model.showExtendedInfo(0);
    QPointer<Dialogs::MessageWindow> box = model.extendedInfoBox(0);
    QVERIFY(Dialogs::MessageWindowTestAnswer::pressButton(box, QDialogButtonBox::Ok));
    QTRY_VERIFY(!box);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().toInt(), 3);
    QCOMPARE(relayed.count(), 1);

    // A second box, accepted: one more request, still relayed once.
    model.showExtendedInfo(0);
    box = model.extendedInfoBox(0);
    QVERIFY(Dialogs::MessageWindowTestAnswer::pressButton(box, QDialogButtonBox::Ok));
    QTRY_VERIFY(!box);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(relayed.count(), 2);

    // Cancel opens nothing.
    model.showExtendedInfo(0);
    box = model.extendedInfoBox(0);
    QVERIFY(Dialogs::MessageWindowTestAnswer::pressButton(box, QDialogButtonBox::Cancel));
    QTRY_VERIFY(!box);
    // The relayed signal needs no check of its own here: without a request from the model there is
    // nothing to pass on.
    QCOMPARE(asked.count(), 2);
}

void TestErrorInfoModel::removedRowClosesItsBox()
{
    BannerSession session {QString()};
    ErrorInfoModel model(&session, nullptr);
    model.contactsReadOnlyChanged(true);
    model.showExtendedInfo(0);
    // Nobody presses a button in this test. The box has to go because its row goes, since its text
    // would otherwise describe a condition that has ended.
    QPointer<Dialogs::MessageWindow> box = model.extendedInfoBox(0);
    QVERIFY(box && box->isVisible());
    model.contactsReadOnlyChanged(false);
    QTRY_VERIFY(!box);
}

void TestErrorInfoModel::languageChangeRetitlesTheDirectoryRow()
{
    BannerSession session {QString()};
    ErrorInfoModel model(&session, nullptr);
    model.ldapQueryAuthenticationFailed();
    QCOMPARE(::titles(model), QStringList {"Corporate Directory (LDAP) Error"});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QEvent languageChange(QEvent::LanguageChange);
    // The event is sent by hand first, with no translator installed, so the change of title comes
    // from the model's own handling and not from a translation.
    QCoreApplication::sendEvent(&model, &languageChange);
    QCOMPARE(::titles(model), QStringList {"Corporate directory credential error"});
    // Counted before the translator is installed, because each further language change may add to
    // the spy.
    QCOMPARE(changed.count(), 1);

    // A new translation reaches the model by itself, in its own context.
    MarkingTranslator translator("Models::ErrorInfoModel");
    // From here on no event is sent to the model directly. The checks retry because the new texts
    // may take a pass of the event loop to arrive.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QTRY_COMPARE(::titles(model), QStringList {"<Corporate directory credential error>"});
    // The explanation is translated too, not just the title. Its first character is enough to
    // tell, since the marks enclose the whole text.
    QCOMPARE(model.index(0).data(Qt::StatusTipRole).toString().front(), QLatin1Char('<'));
    // Removing the translator is a language change as well, and the model has to return to the
    // source texts.
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(::titles(model), QStringList {"Corporate directory credential error"});
}

void TestErrorInfoModel::rolesAndInvalidIndexes()
{
    BannerSession session {QString()};
    ErrorInfoModel model(&session, nullptr);
    model.ivqCallLogsRetrievalFailed();
    // QAbstractListModel makes columnCount() private, so it can be called just through the base
    // class.
    QCOMPARE(static_cast<QAbstractItemModel&>(model).columnCount(), 1);
    QVERIFY(!model.index(0).data(Qt::DecorationRole).isValid());
    // Asked directly, because an invalid index would return an empty variant by itself without
    // reaching the model.
    QVERIFY(!model.data(QModelIndex()).isValid());
    QVERIFY(!model.index(1).data().isValid());
    QCOMPARE(model.roleNames().value(Qt::StatusTipRole), QByteArray("statusTip"));

    // Before sign-in (and after) nothing is rebuilt.
    session.setState(Vorn::Sessions::SessionManagerBase::SigningOut);
    // In a signed-in session this state would add a Calls row. While signing out, sub-sessions
    // going down are expected and must not raise an error; the History row stays because nothing
    // is worked out again.
    session.sub(SubSession::SIP)->setState(SubSession::Disconnecting);
    QCOMPARE(model.types(), (Types {ErrorInfoModel::History}));
}

// The other tests set states by hand; this one goes through a simulated service and sign-in, so
// the states reach the model the way the session itself reports them.
void TestErrorInfoModel::serviceDrivenSubSessionChanges()
{
    SimSession sim;
    sim.load(SimFixtures::oneAccount(SimFixtures::json("'services': ['sip', 'xmpp', 'ivq']")));
    sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    ErrorInfoModel model(sim.session.get(), nullptr);
    QCOMPARE(model.types(), Types {});

    QVERIFY(sim.service->sessions().setSubSessionUp(QStringLiteral("x@example.net"), SubSession::SIP, false));
    // The service's change arrives through the event loop, so the rows are polled and not compared
    // at once.
    QTRY_COMPARE(model.types(), Types {ErrorInfoModel::Calls});
    QVERIFY(sim.service->sessions().setSubSessionUp(QStringLiteral("x@example.net"), SubSession::SIP, true));
    QTRY_COMPARE(model.types(), Types {});

    sim.service->dropConnections();
    // The row is temporary: the session reconnects by itself and the next check sees it disappear.
    // The two checks must stay in this order, as an empty list is also what the model shows before
    // the loss is noticed.
    QTRY_COMPARE(model.types(), Types {ErrorInfoModel::NetworkLost});
    QTRY_COMPARE(model.types(), Types {});
    sim.reset();
}

// The explanation boxes are widgets, so this test needs the main with a full application object,
// unlike a model test that gets by without a GUI.
QTEST_MAIN(TestErrorInfoModel)
#include "tst_error_info_model.moc"
