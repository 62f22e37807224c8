/*
 * QML snippets are compiled against the registered modules to check which C++ types can be
 * declared, which can only be held in a property, which enumeration values can be read and which
 * palette object the singleton gives. initTestCase registers the types layer by layer and puts
 * program objects into a context; the later cases pass their snippets to create(), which builds
 * them in that context. Data functions use a small lambda to write one snippet per type.
 * Registrations last for the whole process, so the checks that a name is still unknown can only
 * stand at the start. The last two cases compare type ids to see what was registered and in which
 * order.
 */
#include "Models/field_data.h"
#include "Models/left_pane_buttons_model.h"
#include "Providers/config_xml.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/component_qml_types.h"
#include "libqml/components/login_window.h"
#include "libqml/components/view_share.h"
#include "libqml/components/view_share_dxv.h"
#include "libqml/components/voice_mail_video.h"
#include "libqml/items/centered_flow.h"
#include "libqml/items/combo_box_qml_adapter.h"
#include "libqml/items/comm_win_number_selector_combo_box_qml_adapter.h"
#include "libqml/items/declarative_drag_area.h"
#include "libqml/items/declarative_drop_area.h"
#include "libqml/items/declarative_mime_data.h"
#include "libqml/items/filter_combo_box_qml_adapter.h"
#include "libqml/items/login_combo_box_qml_adapter.h"
#include "libqml/items/number_selector_combo_box_qml_adapter.h"
#include "libqml/items/qml_clipboard_adapter.h"
#include "libqml/items/qml_logger.h"
#include "libqml/items/qml_menu.h"
#include "libqml/items/qml_pixmap.h"
#include "libqml/items/qml_security_class_menu.h"
#include "libqml/items/qml_tool_tip.h"
#include "libqml/qml_types.h"
#include "libqml/utils/foundation_qml_types.h"
#include "libqml/utils/qml_helper.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "libqml/window/qml_view.h"
#include "vorn/actions/action.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/backend/console_stream.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/security_classification_controller.h"
#include "vorn/controllers/tqa_location.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_rooms_model.h"
#include "vorn/models/groups.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/presence/presence_data.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/sessions/sub_session.h"

#include <QMenu>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {

// Registered by the test itself, to see whether anything was registered in between.
class Probe : public QObject
{
    Q_OBJECT
};

// Snippets come from memory, so no such file has to exist. The address only serves as their base
// URL and shows up in error messages.
const char* const SnippetUrl = "file:///snippet.qml";

} // namespace

// The modules as scenes see them: every snippet imports them the way the program's QML does.
class TstQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first and then the cases in the order declared here. Each of them relies
    // on the types and the context made in it.
    void initTestCase();
    void cleanupTestCase();

    void declaresCreatableTypes_data();
    void declaresCreatableTypes();
    void declaredLocationRefusesChanges();
    void usesHandedInObjects_data();
    void usesHandedInObjects();
    void readsEnumerations_data();
    void readsEnumerations();
    void refusesUncreatableTypes_data();
    void refusesUncreatableTypes();
    void givesComponentsThePalette();
    void secondCallRegistersNothing();
    void registersInTableOrder();

private:
    // The snippet's root object, created in a context holding the handed-in objects; null on errors.
    std::unique_ptr<QObject> create(const QByteArray& qml, QList<QQmlError>* errors = nullptr);
    // Objects passed here belong to the test from then on and are deleted in cleanupTestCase.
    void handIn(QObject* object, const QString& name);

    // Made before the engine, as the program makes it.
    QML::Style m_Style;
    // The handed-in ConfigXML is built on a plain pointer to this, so it has to outlive that
    // object. It does, because m_HandedIn is emptied in cleanupTestCase while this member lives
    // until the test object goes.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<QQmlContext> m_Context;
    // A context doesn't take ownership of its property objects, so this list is what keeps them
    // for deletion.
    QList<QObject*> m_HandedIn;
};

void TstQmlTypes::initTestCase()
{
    // The shared engine registers nothing: the application does, layer by layer.
    QCOMPARE(qmlTypeId("Kalvos", 1, 0, "View"), -1);
    // qmlTypeId answers -1 for a name nobody registered. Asking before and after the engine is
    // made shows that making it has no side effect on the modules. Both checks must precede the
    // first registration, which can't be taken back.
    QCOMPARE(qmlTypeId("Zelvana", 1, 0, "Logger"), -1);
    QQmlEngine* engine = QML::Engine::instance();
    QCOMPARE(qmlTypeId("Kalvos", 1, 0, "View"), -1);
    QCOMPARE(qmlTypeId("Zelvana", 1, 0, "Logger"), -1);

    // The foundation's routine knows nothing of the windows.
    QML::registerFoundationTypes();
    // Valid ids start at 0, hence the comparison with 0 and not a test for non-zero.
    QVERIFY(qmlTypeId("Kalvos", 1, 0, "View") >= 0);
    QVERIFY(qmlTypeId("Zelvana", 1, 0, "Logger") >= 0);
    // These names belong to the components' layer. If the foundation's routine registered one of
    // them, the layers would no longer be separate.
    QCOMPARE(qmlTypeId("Kalvos", 1, 0, "LoginWindow"), -1);
    QCOMPARE(qmlTypeId("Kalvos", 1, 0, "Action"), -1);
    QCOMPARE(qmlTypeId("Zelvana", 1, 0, "Contact"), -1);

    // The application's registration adds the components' types.
    QML::registerQmlTypes();
    QVERIFY(qmlTypeId("Kalvos", 1, 0, "LoginWindow") >= 0);
    QVERIFY(qmlTypeId("Zelvana", 1, 0, "Contact") >= 0);

    // A child of the root context sees everything the engine offers, while the names added below
    // stay out of the engine's root context.
    m_Context = std::make_unique<QQmlContext>(engine->rootContext());
    m_Config = std::make_unique<Vorn::Configuration::Config>(
        QSTB(QStringLiteral("<configuration name=\"Test\"/>")), QString());
    handIn(new QML::View, QStringLiteral("view"));
    handIn(new Providers::ConfigXML(m_Config.get(), nullptr), QStringLiteral("config"));
    handIn(new QStringListModel(QStringList {QStringLiteral("a")}), QStringLiteral("model"));
    handIn(new QMenu, QStringLiteral("menu"));
    handIn(new QML::QmlHelper, QStringLiteral("helper"));
    handIn(new Vorn::Actions::Action(Vorn::Actions::ActionData(Vorn::Actions::Action::Chat), nullptr),
        QStringLiteral("action"));
    handIn(new QML::LoginWindow(nullptr, nullptr), QStringLiteral("loginWindow"));
    handIn(new Vorn::Sessions::SubSession(Vorn::Sessions::SubSession::XMPP, nullptr), QStringLiteral("subSession"));
    handIn(new DeclarativeMimeData, QStringLiteral("mimeData"));
    // Kept in a local variable because the groups model and the contact below are made from this
    // same object.
    auto* contacts = new Vorn::Contacts::Contacts;
    handIn(contacts, QStringLiteral("contacts"));
    handIn(new Vorn::Presence::PresenceData, QStringLiteral("presence"));
    handIn(new Vorn::Models::Groups(contacts, 1, nullptr), QStringLiteral("groups"));
    handIn(new Vorn::Models::TimelineEntry(Vorn::History::Record(), nullptr, nullptr), QStringLiteral("entry"));
    handIn(new Vorn::Models::TimelineFilter, QStringLiteral("timelineFilter"));
    handIn(new Vorn::Models::TimelineEntryVoiceMail(Vorn::History::Record(), nullptr, nullptr, nullptr),
        QStringLiteral("voiceMail"));
    handIn(contacts->createContact(-1), QStringLiteral("contact"));
    handIn(new Vorn::Controllers::SecurityClassificationController({QStringLiteral("Secret")}, nullptr),
        QStringLiteral("classifications"));
}

void TstQmlTypes::cleanupTestCase()
{
    // The context refers to the objects by name and was made from the engine's root context, so it
    // goes first, the objects follow and the engine goes last.
    m_Context.reset();
    qDeleteAll(m_HandedIn);
    m_HandedIn.clear();
    QML::Engine::destroy();
}

void TstQmlTypes::handIn(QObject* object, const QString& name)
{
    // The object name is a marker that usesHandedInObjects reads back through QML: "view" becomes
    // "view handed in". A null reference gives an empty text and can't be mistaken for it.
    object->setObjectName(name + QStringLiteral(" handed in"));
    m_Context->setContextProperty(name, object);
    m_HandedIn.append(object);
}

std::unique_ptr<QObject> TstQmlTypes::create(const QByteArray& qml, QList<QQmlError>* errors)
{
    // The component is local, but the object it creates belongs to the caller and outlives it.
    QQmlComponent component(QML::Engine::instance());
    component.setData(qml, QUrl(QString::fromLatin1(SnippetUrl)));
    // Broken QML doesn't stop here: create() then returns null and the reasons are in
    // component.errors().
    std::unique_ptr<QObject> root(component.create(m_Context.get()));
    // A caller that passes a list expects errors and gets them without any output; the list is
    // overwritten on success as well. Without a list, a failure is printed so that the null result
    // can be explained from the test log.
    if (errors)
        *errors = component.errors();
    else if (!root)
        qWarning() << component.errors();
    return root;
}

void TstQmlTypes::declaresCreatableTypes_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QByteArray>("className");

    // This row imports the module without a qualifier, so it also shows that the plain name works
    // beside QtQuick.
    QTest::newRow("Zelvana.Logger") << QByteArray("import QtQuick 2.15\nimport Zelvana 1.0\n"
                                                  "Item { Logger { objectName: \"declared\" } }")
                                    << QByteArray(QML::Logger::staticMetaObject.className());

    // Qualified, as the program's QML imports them beside QtQuick's own Menu and ToolTip.
    const auto row = [](const char* module, const char* type, const QMetaObject& metaObject) {
        // For "Kalvos" and "Pixmap" this gives "Item { M.Pixmap { objectName: "declared" } }" in a
        // row called "Kalvos.Pixmap". The enclosing Item accepts visual and plain objects alike,
        // so one form serves all the types.
        const QByteArray qml = QByteArray("import QtQuick 2.15\nimport ") + module + " 1.0 as M\nItem { M." + type
            + " { objectName: \"declared\" } }";
        // The expected class name is taken from the meta object, so a renamed C++ class needs no
        // change in the table.
        QTest::newRow(QByteArray(module).append('.').append(type).constData())
            << qml << QByteArray(metaObject.className());
    };
    row("Kalvos", "SecurityClassificationMenu", QML::QmlSecurityClassMenu::staticMetaObject);
    row("Kalvos", "Menu", QML::QmlMenu::staticMetaObject);
    row("Kalvos", "Pixmap", QML::QmlPixmap::staticMetaObject);
    row("Zelvana", "ToolTip", QML::QmlToolTip::staticMetaObject);
    row("Kalvos", "ComboBox", QML::QComboBoxQmlAdapter::staticMetaObject);
    row("Kalvos", "LoginComboBox", QML::QLoginComboBoxQmlAdapter::staticMetaObject);
    row("Kalvos", "FilterComboBox", QML::QFilterComboBoxQmlAdapter::staticMetaObject);
    row("Kalvos", "NumberSelectorComboBox", QML::QNumberSelectorComboBoxQmlAdapter::staticMetaObject);
    row("Kalvos", "CommWinNumberSelectorComboBox", QML::QCommWinNumberSelectorComboBoxQmlAdapter::staticMetaObject);
    row("Kalvos", "QmlClipboardAdapter", QmlClipboardAdapter::staticMetaObject);
    row("Zelvana", "VoiceMailVideo", QML::VoiceMailVideo::staticMetaObject);
    row("Kalvos", "ViewShare", QML::ViewShare::staticMetaObject);
    row("Kalvos", "ViewShareDxv", QML::ViewShareDxv::staticMetaObject);
    row("Kalvos", "Location", Vorn::Controllers::TqaLocation::staticMetaObject);
    // DropArea is also a QtQuick name: the program's QML reaches ours through the qualifier.
    const auto kalvos = [](const char* type, const char* className) {
        // The same snippet with the qualifier K. Without one, DropArea would be ambiguous between
        // the two imports.
        const QByteArray qml = QByteArray("import QtQuick 2.15\nimport Kalvos 1.0 as K\nItem { K.") + type
            + " { objectName: \"declared\" } }";
        QTest::newRow(QByteArray("Kalvos.").append(type).constData()) << qml << QByteArray(className);
    };
    kalvos("DropArea", DeclarativeDropArea::staticMetaObject.className());
    kalvos("DragArea", DeclarativeDragArea::staticMetaObject.className());
    kalvos("CenteredFlow", CenteredFlow::staticMetaObject.className());
}

void TstQmlTypes::declaresCreatableTypes()
{
    QFETCH(QByteArray, qml);
    QFETCH(QByteArray, className);

    const std::unique_ptr<QObject> root = create(qml);
    QVERIFY(root);
    // The object under test is a child of the snippet's Item and is found by the object name the
    // snippet gave it.
    QObject* declared = root->findChild<QObject*>(QStringLiteral("declared"));
    QVERIFY(declared);
    // inherits() accepts the class itself and classes derived from it, so the check is that the
    // QML name leads to the expected C++ class, not that the types are identical.
    QVERIFY(declared->inherits(className.constData()));
}

void TstQmlTypes::declaredLocationRefusesChanges()
{
    // Location is the root here, so the created object can be cast directly, without a search by
    // name.
    const std::unique_ptr<QObject> root = create("import QtQml 2.15\nimport Kalvos 1.0 as K\n"
                                                 "K.Location { halcyraCallControl: true }");
    QVERIFY(root);
    auto* location = qobject_cast<Vorn::Controllers::TqaLocation*>(root.get());
    QVERIFY(location);
    // No service holds it: an edit stays local, and a change the service would make is refused.
    QVERIFY(location->getHalcyraCallControl());
    int refused = 0;
    connect(location, &Vorn::Controllers::TqaLocation::changeFailed, this, [&refused] { ++refused; });
    // changeFailed must arrive once and the value must stay false. The counter is polled, so a
    // refusal delivered later through the event loop counts as well.
    location->setActive(true);
    QTRY_COMPARE(refused, 1);
    QVERIFY(!location->getActive());
}

void TstQmlTypes::usesHandedInObjects_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("handedIn");

    // A property of the registered type holds the program's object; an unknown type fails to load,
    // an object of another type leaves the property null.
    const auto row = [](const char* module, const char* type, const char* name) {
        // For "Kalvos", "View" and "view" the snippet declares "property M.View typed: view" and a
        // result that reads typed.objectName. The result is "view handed in" if the type fits, and
        // empty if the property stayed null.
        const QByteArray qml = QByteArray("import QtQml 2.15\nimport ") + module + " 1.0 as M\nQtObject {\n"
            + "    property M." + type + " typed: " + name + "\n"
            + "    property var result: typed ? typed.objectName : \"\"\n}";
        QTest::newRow(QByteArray(module).append('.').append(type).constData()) << qml << QString::fromLatin1(name);
    };
    // The last argument must be a name given to handIn in initTestCase. QML names and C++ classes
    // can differ: GroupsModel holds a Groups object, Presence a PresenceData object.
    row("Kalvos", "View", "view");
    row("Kalvos", "ConfigXML", "config");
    row("Kalvos", "QAbstractItemModel", "model");
    row("Kalvos", "QMenu", "menu");
    row("Kalvos", "QmlHelper", "helper");
    row("Kalvos", "Action", "action");
    row("Kalvos", "LoginWindow", "loginWindow");
    row("Kalvos", "Presence", "presence");
    row("Kalvos", "GroupsModel", "groups");
    row("Kalvos", "TimelineEntry", "entry");
    row("Kalvos", "TimelineFilter", "timelineFilter");
    row("Kalvos", "TimelineEntryVoiceMail", "voiceMail");
    row("Zelvana", "Contact", "contact");
    row("Zelvana", "SubSession", "subSession");
    row("Kalvos", "MimeData", "mimeData");
    row("Kalvos", "SecurityClassificationController", "classifications");
}

void TstQmlTypes::usesHandedInObjects()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, handedIn);

    const std::unique_ptr<QObject> root = create(qml);
    QVERIFY(root);
    // The expected object is looked up under the same name the snippet uses. A name that was never
    // handed in gives null here and fails the next check before anything is read from it.
    const QObject* expected = qvariant_cast<QObject*>(m_Context->contextProperty(handedIn));
    QVERIFY(expected);
    QCOMPARE(root->property("result").toString(), expected->objectName());
}

void TstQmlTypes::readsEnumerations_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<int>("expected");

    const auto row = [](const char* module, const char* value, int expected) {
        // "Logger.EWarning" from Zelvana becomes "property var result: M.Logger.EWarning", so the
        // value is read through the type's name, as an attached enumeration key.
        const QByteArray qml = QByteArray("import QtQml 2.15\nimport ") + module + " 1.0 as M\n"
            + "QtObject { property var result: M." + value + " }";
        // The type is part of the value text, so it is enough to keep the row names apart:
        // GroupsModel.TypeGroup and ChatRoomsModel.TypeGroup are two rows.
        QTest::newRow(value) << qml << expected;
    };
    // Expected numbers come from the C++ enumerations themselves. Renumbering one is followed
    // without an edit here; renaming a key or dropping its type from QML fails the row.
    row("Zelvana", "Logger.EWarning", QML::Logger::EWarning);
    row("Kalvos", "ConfigXML.BlindCT", QML::ConfigXML::BlindCT);
    row("Kalvos", "Action.Chat", Vorn::Actions::Action::Chat);
    row("Kalvos", "Action.Queues", Vorn::Actions::Action::Queues);
    row("Kalvos", "LoginWindow.DetectingProxy", QML::LoginWindow::DetectingProxy);
    row("Kalvos", "LoginWindow.SigningOut", QML::LoginWindow::SigningOut);
    row("Kalvos", "GroupsModel.TypeGroup", Vorn::Models::Groups::TypeGroup);
    row("Kalvos", "GroupsModel.TypeContact", Vorn::Models::Groups::TypeContact);
    row("Kalvos", "TimelineFilter.Call", Vorn::Models::TimelineFilter::Call);
    row("Kalvos", "TimelineEntry.VoiceMail", Vorn::Models::TimelineEntry::VoiceMail);
    row("Kalvos", "TimelineEntry.Video", Vorn::Models::TimelineEntry::Video);
    row("Kalvos", "LeftPaneButtonsModel.DialpadButton", Models::LeftPaneButtonsModel::DialpadButton);
    row("Kalvos", "LeftPaneButtonsModel.WebButton", Models::LeftPaneButtonsModel::WebButton);
    row("Zelvana", "SubSession.IVQ", Vorn::Sessions::SubSession::IVQ);
    row("Zelvana", "SubSession.Reconnecting", Vorn::Sessions::SubSession::Reconnecting);
    row("Kalvos", "ChatRoomsModel.TypeGroup", Vorn::Models::ChatRoomsModel::TypeGroup);
    row("Kalvos", "ChatRoomsModel.PublicRoom", Vorn::Models::ChatRoomsModel::PublicRoom);
    row("Kalvos", "ChatRoomsModel.TypeRole", Vorn::Models::ChatRoomsModel::TypeRole);
    row("Kalvos", "ConnectorData.Accepted", Vorn::ApiProvider::ConnectorData::Accepted);
    row("Kalvos", "ConnectorData.Rejected", Vorn::ApiProvider::ConnectorData::Rejected);
    row("Kalvos", "FieldData.JidField", Models::FieldData::JidField);
    row("Kalvos", "FieldData.CollabRoomField", Models::FieldData::CollabRoomField);
    row("Zelvana", "PresenceRulesHandler.Saving", Vorn::Services::PresenceRulesHandler::Saving);
    row("Zelvana", "PresenceRulesHandler.ErrorFetching", Vorn::Services::PresenceRulesHandler::ErrorFetching);
    row("Kalvos", "CommsNotification.CallNotification", QML::CommunicationNotification::CallNotification);
    row("Kalvos", "CommsNotification.GuestNotification", QML::CommunicationNotification::GuestNotification);
    row("Kalvos", "CommsSessionParticipant.Call", Vorn::Data::CommsSessionParticipant::Call);
    row("Kalvos", "CommsSessionParticipant.Owner", Vorn::Data::CommsSessionParticipant::Owner);
    row("Kalvos", "CommsSessionParticipant.GuestPending", Vorn::Data::CommsSessionParticipant::GuestPending);
    row("Kalvos", "CommsSessionParticipant.RoleModerator", Vorn::Data::CommsSessionParticipant::RoleModerator);
    // QML reads these from Message, while in C++ the enumeration belongs to the class Data nested
    // in Message.
    row("Kalvos", "Message.Incoming", Vorn::Data::Message::Data::Incoming);
    row("Kalvos", "Message.Delivered", Vorn::Data::Message::Data::Delivered);
    row("Kalvos", "ConsoleStream.Sent", Vorn::Backend::ConsoleStream::Sent);
    row("Kalvos", "ConsoleStream.Any", Vorn::Backend::ConsoleStream::Any);
}

void TstQmlTypes::readsEnumerations()
{
    QFETCH(QByteArray, qml);
    QFETCH(int, expected);

    const std::unique_ptr<QObject> root = create(qml);
    QVERIFY(root);
    const QVariant result = root->property("result");
    // QML reads an unknown key as undefined, which toInt() would turn into 0. Without this check,
    // a missing key whose C++ value is 0 would pass.
    QVERIFY2(result.isValid() && !result.isNull(), qml.constData());
    QCOMPARE(result.toInt(), expected);
}

void TstQmlTypes::refusesUncreatableTypes_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("reason");

    const auto row = [](const char* module, const char* type, const char* reason) {
        // The type is the root with an empty body, so nothing but its own creation can be refused.
        const QByteArray qml = QByteArray("import QtQuick 2.15\nimport ") + module + " 1.0 as M\nM." + type + " {}";
        QTest::newRow(QByteArray(module).append('.').append(type).constData()) << qml << QString::fromLatin1(reason);
    };
    // The text is the whole message given at registration and is compared exactly. An unregistered
    // name fails to load too, but with another message, so these rows also prove that the name is
    // known.
    row("Kalvos", "View", "View cannot be created from QML");
    row("Kalvos", "ConfigXML", "ConfigXML cannot be created from QML");
    row("Kalvos", "QAbstractItemModel", "QAbstractItemModel cannot be created from QML");
    row("Kalvos", "QMenu", "QMenu cannot be created from QML");
    row("Kalvos", "QmlHelper", "QmlHelper cannot be created from QML");
    row("Kalvos", "Action", "Action cannot be created from QML");
    row("Kalvos", "LoginWindow", "LoginWindow cannot be created from QML");
    row("Kalvos", "Presence", "Presence cannot be created from QML");
    row("Kalvos", "GroupsModel", "GroupsModel cannot be created from QML");
    row("Kalvos", "TimelineEntry", "TimelineEntry cannot be created from QML");
    row("Kalvos", "TimelineFilter", "TimelineFilter cannot be created from QML");
    row("Kalvos", "LeftPaneButtonsModel", "LeftPaneButtonsModel cannot be created from QML");
    row("Zelvana", "Contact", "Contact cannot be created from QML");
    row("Zelvana", "SubSession", "SubSession cannot be created from QML");
    row("Kalvos", "ChatRoomsModel", "ChatRoomsModel cannot be created from QML");
    row("Zelvana", "PresenceRulesHandler", "PresenceRulesHandler cannot be created from QML");
    // This message and the one for DragDropEvent end in a full stop, unlike the others, and the
    // exact comparison needs it.
    row("Kalvos", "MimeData", "MimeData cannot be created from QML.");
    row("Kalvos", "DragDropEvent", "DragDropEvent cannot be created from QML.");
    row("Kalvos", "ConnectorData", "ConnectorData cannot be created from QML");
    row("Kalvos", "FieldData", "FieldData cannot be created from QML");
    // The message names CommunicationNotification although the QML name is CommsNotification; both
    // spellings have to stay as they are.
    row("Kalvos", "CommsNotification", "CommunicationNotification cannot be created from QML");
    row("Kalvos", "CommunicationsWindow", "CommunicationsWindow cannot be created from QML");
    row("Kalvos", "CommunicationsWindowMenuActions", "CommunicationsWindowMenuActions cannot be created from QML");
    row("Kalvos", "ContactCard", "ContactCard cannot be created from QML");
    row("Kalvos", "CommunicationSession", "CommunicationSession cannot be created from QML");
    row("Zelvana", "WebGroupsModel", "WebGroupsModel cannot be created from QML");
    row("Kalvos", "Message", "Message cannot be created from QML");
    row("Kalvos", "SecurityClassificationController", "SecurityClassificationController cannot be created from QML");
    row("Kalvos", "CommsSessionParticipant", "CommsSessionParticipant cannot be created from QML");
    row("Kalvos", "ConsoleStream", "ConsoleStream cannot be created from QML");
}

void TstQmlTypes::refusesUncreatableTypes()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, reason);

    QList<QQmlError> errors;
    // Passing the list keeps the expected errors out of the test output.
    const std::unique_ptr<QObject> root = create(qml, &errors);
    QVERIFY(!root);
    QStringList descriptions;
    for (const QQmlError& error : qAsConst(errors))
        descriptions << error.description();
    // description() is the bare message without file and line, which is why it can be compared
    // with the row's text. Further errors beside it are tolerated, and a mismatch prints them all.
    QVERIFY2(descriptions.contains(reason), qPrintable(descriptions.join(QLatin1Char('\n'))));
}

void TstQmlTypes::givesComponentsThePalette()
{
    // The singleton is the one palette, and bindings follow its changes.
    const std::unique_ptr<QObject> root = create("import QtQml 2.15\nimport Kalvos 1.0 as K\n"
                                                 "QtObject {\n"
                                                 "    property QtObject style: K.Style\n"
                                                 "    property var text: K.Style.colors.blackText\n}");
    QVERIFY(root);
    // Nothing here passes m_Style to the registration, so equal pointers show that the singleton
    // finds the existing palette and doesn't make a second one.
    QCOMPARE(root->property("style").value<QObject*>(), &m_Style);
    // The snippet is already running, so the new text can only arrive through its binding. Reading
    // it right after the call also shows that the update is immediate.
    m_Style.setColor(QStringLiteral("blackText"), QStringLiteral("#123456"));
    QCOMPARE(root->property("text").toString(), QStringLiteral("#123456"));
    // The palette is shared by the whole test object, so the changed colour is taken back before
    // other cases use it.
    m_Style.setDefaults();
    // The engine leaves it to its owner.
    QCOMPARE(QQmlEngine::objectOwnership(&m_Style), QQmlEngine::CppOwnership);
}

void TstQmlTypes::secondCallRegistersNothing()
{
    // Pairs of module and type name from both modules and both layers, taken as samples; the list
    // isn't complete.
    const QList<QPair<const char*, const char*>> types = {{"Kalvos", "Menu"}, {"Zelvana", "ToolTip"},
        {"Kalvos", "ComboBox"}, {"Kalvos", "QmlClipboardAdapter"}, {"Zelvana", "Logger"}, {"Kalvos", "View"},
        {"Kalvos", "ConfigXML"}, {"Kalvos", "QAbstractItemModel"}, {"Kalvos", "QMenu"}, {"Kalvos", "QmlHelper"},
        {"Kalvos", "Action"}, {"Kalvos", "Presence"}, {"Kalvos", "GroupsModel"}, {"Kalvos", "LoginWindow"},
        {"Kalvos", "TimelineEntry"}, {"Kalvos", "TimelineFilter"}, {"Zelvana", "Contact"}, {"Zelvana", "SubSession"},
        {"Kalvos", "DropArea"}, {"Kalvos", "DragArea"}, {"Kalvos", "CenteredFlow"}, {"Kalvos", "MimeData"},
        {"Kalvos", "DragDropEvent"}, {"Kalvos", "ChatRoomsModel"}};
    // Taken before the repeated calls, as the reference for the comparison at the end.
    QList<int> ids;
    for (const auto& type : types)
        ids << qmlTypeId(type.first, 1, 0, type.second);

    // Type ids are handed out in sequence: any type registered in between would leave a gap.
    const int before = qmlRegisterType<Probe>("TstQmlTypes", 1, 0, "ProbeBefore");
    // All three entry points are called again, because each can be reached on its own and has to
    // notice that its work is done.
    QML::registerQmlTypes();
    QML::registerFoundationTypes();
    QML::registerComponentTypes();
    const int after = qmlRegisterType<Probe>("TstQmlTypes", 1, 0, "ProbeAfter");
    QCOMPARE(after, before + 1);

    for (int i = 0; i < types.size(); ++i) {
        // Without this, a name missing both times would compare -1 with -1 and pass.
        QVERIFY(ids.at(i) >= 0);
        QCOMPARE(qmlTypeId(types.at(i).first, 1, 0, types.at(i).second), ids.at(i));
    }
    // The module must still work after the repeated calls, not just keep its ids.
    QVERIFY(create("import Zelvana 1.0 as Z\nZ.Logger {}"));
}

void TstQmlTypes::registersInTableOrder()
{
    // Registration hands out type ids in sequence: the foundation's types, creatable first, then its
    // uncreatable ones, then the components' types, each group in the order of its layer's table.
    const QList<QPair<const char*, const char*>> order = {{"Kalvos", "SecurityClassificationMenu"}, {"Kalvos", "Menu"},
        {"Kalvos", "Pixmap"}, {"Zelvana", "ToolTip"}, {"Zelvana", "Logger"}, {"Kalvos", "DropArea"},
        {"Kalvos", "DragArea"}, {"Kalvos", "ComboBox"}, {"Kalvos", "LoginComboBox"}, {"Kalvos", "FilterComboBox"},
        {"Kalvos", "NumberSelectorComboBox"}, {"Kalvos", "CommWinNumberSelectorComboBox"}, {"Kalvos", "WebView2"},
        {"Kalvos", "CenteredFlow"}, {"Kalvos", "QmlClipboardAdapter"}, {"Kalvos", "View"}, {"Kalvos", "ConfigXML"},
        {"Kalvos", "QAbstractItemModel"}, {"Kalvos", "QMenu"}, {"Kalvos", "MimeData"}, {"Kalvos", "DragDropEvent"},
        {"Kalvos", "QmlHelper"}, {"Kalvos", "MenuKeys"}, {"Kalvos", "ViewShare"}, {"Kalvos", "ViewShareDxv"},
        {"Kalvos", "Location"}, {"Zelvana", "VoiceMailVideo"}, {"Kalvos", "ConsoleStream"},
        {"Kalvos", "CommunicationsWindow"}, {"Kalvos", "CommsNotification"},
        {"Kalvos", "CommunicationsWindowMenuActions"}, {"Kalvos", "ContactCard"}, {"Kalvos", "Call"},
        {"Kalvos", "MessageModel"}, {"Kalvos", "Action"}, {"Kalvos", "Message"}, {"Kalvos", "Presence"},
        {"Kalvos", "GroupsModel"}, {"Kalvos", "WebcollabBase"}, {"Kalvos", "SecurityClassificationController"},
        {"Kalvos", "CommunicationSession"}, {"Kalvos", "LoginWindow"}, {"Kalvos", "ChatRoomsModel"},
        {"Kalvos", "CommsSessionParticipant"}, {"Kalvos", "LeftPaneButtonsModel"}, {"Kalvos", "TimelineEntry"},
        {"Kalvos", "TimelineEntryVoiceMail"}, {"Kalvos", "TimelineFilter"}, {"Kalvos", "FieldData"},
        {"Kalvos", "ConnectorData"}, {"Zelvana", "Contact"}, {"Zelvana", "SubSession"}, {"Zelvana", "WebGroupsModel"},
        {"Zelvana", "PresenceRulesHandler"}, {"Kalvos", "CallSettingsTabDetail"}};
    // Nothing of the windows' types sits in the other module.
    QCOMPARE(qmlTypeId("Zelvana", 1, 0, "CommunicationSession"), -1);
    // Starting at -1 lets the first type have id 0 and still makes an unregistered one fail, since
    // its -1 is never greater than the previous id.
    int previous = -1;
    for (const auto& type : order) {
        const int id = qmlTypeId(type.first, 1, 0, type.second);
        // Ids must rise but needn't be adjacent, so types outside the list, such as the Style
        // singleton, may lie between. Ids 40, 41, 44 pass; 40, 44, 41 fail at the third, and the
        // message names that type. A type moved within its table has to be moved in this list too.
        QVERIFY2(id > previous, type.second);
        previous = id;
    }
}

// With Qt Widgets in use this creates a QApplication, which the QMenu handed in by initTestCase
// needs.
QTEST_MAIN(TstQmlTypes)

#include "tst_qml_types.moc"
