/*
 * Registers the foundation layer's types with the QML engine and links in its resource file, once
 * per process. The types fall into three groups: those a scene may declare, those it can only use
 * when the program hands it an object, and the Style singleton, which is fetched by a callback
 * when QML first needs it. The names given here are what scenes write, so changing one breaks the
 * scenes that use it.
 */
#include "libqml/utils/foundation_qml_types.h"

#include "libqml/items/centered_flow.h"
#include "libqml/items/combo_box_qml_adapter.h"
#include "libqml/items/comm_win_number_selector_combo_box_qml_adapter.h"
#include "libqml/items/declarative_drag_area.h"
#include "libqml/items/declarative_drag_drop_event.h"
#include "libqml/items/declarative_drop_area.h"
#include "libqml/items/declarative_mime_data.h"
#include "libqml/items/filter_combo_box_qml_adapter.h"
#include "libqml/items/login_combo_box_qml_adapter.h"
#include "libqml/items/menu_keys.h"
#include "libqml/items/number_selector_combo_box_qml_adapter.h"
#include "libqml/items/qml_clipboard_adapter.h"
#include "libqml/items/qml_logger.h"
#include "libqml/items/qml_menu.h"
#include "libqml/items/qml_pixmap.h"
#include "libqml/items/qml_security_class_menu.h"
#include "libqml/items/qml_tool_tip.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/items/webview/qdeclarative_web_view_attached.h"
#include "libqml/utils/config_xml.h"
#include "libqml/utils/qml_helper.h"
#include "libqml/utils/qml_type_registration.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_view.h"

#include <QAbstractItemModel>
#include <QMenu>

// The controls live in this layer's library; nothing else references a static library's resources.
static void initQmlResources()
{
    // Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace;
    // inside namespace QML the declared name would not match and linking would fail. That is why
    // this helper stands above the namespace.
    Q_INIT_RESOURCE(foundation);
}

namespace QML {

void registerFoundationTypes()
{
    using namespace Registration;
    // The flag belongs to this function alone, so another layer's registration does not block this
    // one. firstRegistration sets it through the reference.
    static bool registered = false;
    if (!firstRegistration(registered))
        return;
    initQmlResources();

    // Creatable.
    creatable<QmlSecurityClassMenu>(Kalvos, "SecurityClassificationMenu");
    creatable<QmlMenu>(Kalvos, "Menu");
    creatable<QmlPixmap>(Kalvos, "Pixmap");
    // ToolTip and Logger go into Zelvana, unlike their neighbours, so a scene that imports just
    // Kalvos does not get them from here.
    creatable<QmlToolTip>(Zelvana, "ToolTip");
    creatable<Logger>(Zelvana, "Logger");
    creatable<DeclarativeDropArea>(Kalvos, "DropArea");
    creatable<DeclarativeDragArea>(Kalvos, "DragArea");
    creatable<QComboBoxQmlAdapter>(Kalvos, "ComboBox");
    creatable<QLoginComboBoxQmlAdapter>(Kalvos, "LoginComboBox");
    creatable<QFilterComboBoxQmlAdapter>(Kalvos, "FilterComboBox");
    creatable<QNumberSelectorComboBoxQmlAdapter>(Kalvos, "NumberSelectorComboBox");
    creatable<QCommWinNumberSelectorComboBoxQmlAdapter>(Kalvos, "CommWinNumberSelectorComboBox");
    creatable<QDeclarativeWebView2>(Kalvos, "WebView2"); // with its attached windowObjectName
    qmlRegisterAnonymousType<QDeclarativeWebSettings>(Kalvos, 1); // WebView2.settings, for grouped properties
    creatable<CenteredFlow>(Kalvos, "CenteredFlow");
    creatable<QmlClipboardAdapter>(Kalvos, "QmlClipboardAdapter");

    // Uncreatable.
    uncreatable<View>(Kalvos, "View", "View cannot be created from QML");
    // ConfigXML is abstract, so registering it as creatable would not compile. The last argument
    // is the error text QML gives when a scene tries to declare one.
    uncreatable<ConfigXML>(Kalvos, "ConfigXML", "ConfigXML cannot be created from QML");
    uncreatable<QAbstractItemModel>(Kalvos, "QAbstractItemModel", "QAbstractItemModel cannot be created from QML");
    uncreatable<QMenu>(Kalvos, "QMenu", "QMenu cannot be created from QML");
    uncreatable<DeclarativeMimeData>(Kalvos, "MimeData", "MimeData cannot be created from QML.");
    uncreatable<DeclarativeDragDropEvent>(Kalvos, "DragDropEvent", "DragDropEvent cannot be created from QML.");
    uncreatable<QmlHelper>(Kalvos, "QmlHelper", "QmlHelper cannot be created from QML");
    uncreatable<MenuKeys>(Kalvos, "MenuKeys", "MenuKeys is attached to a list: K.MenuKeys.onRequested");

    // Singletons. The one palette, for components; a root file also has it as "zarnStyle". The
    // engine asks once and keeps the answer, so the style must exist before the first scene.
    qmlRegisterSingletonType<Style>(Kalvos, 1, 0, "Style", [](QQmlEngine*, QJSEngine*) -> QObject* {
        Style* style = Style::instance();
        // An object returned by a singleton callback belongs to the engine by default and is
        // deleted with it. CppOwnership leaves the shared style alive when an engine goes away.
        if (style)
            QQmlEngine::setObjectOwnership(style, QQmlEngine::CppOwnership);
        return style;
    });
}

} // namespace QML
