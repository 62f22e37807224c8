/*
 * Drives a web engine view that is built on demand inside a QML item. Setting an address or HTML
 * leads to loadUrl() or loadHtml(), which call ensureView() to create the engine's item and hand
 * it the values stored so far; before the component is complete the request is parked, and
 * componentComplete() replays it. Load events come back through the page object and become status,
 * progress and signals, while address, title and size changes come straight from the engine's
 * item. An empty m_Url stands for the program's HTML or no page at all, and the load handlers
 * branch on it.
 */
#include "libqml/items/webview/qdeclarative_web_view2.h"

#include "libqml/items/webview/qdeclarative_web_page.h"
#include "libqml/items/webview/qdeclarative_web_settings.h"
#include "libqml/items/webview/qdeclarative_web_view_attached.h"
#include "libqml/items/webview/web_link_policy.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QStyleHints>

namespace {

const char* const EngineViewQml = "qrc:/controls/WebView/WebEngineHost.qml";

// The program's HTML is a local document: its scripts and style sheets come from the resources.
QUrl htmlBaseUrl()
{
    // loadHtml() gives this address to the engine and pageUrlChanged() filters it out again, so
    // both have to use the same value; otherwise the program's HTML would show up as a url.
    return QUrl(QStringLiteral("qrc:/"));
}

} // namespace

QDeclarativeWebView2::QDeclarativeWebView2(QQuickItem* parent)
    : QQuickItem(parent)
    , m_Page(new QDeclarativeWebPage(this))
    , m_Settings(new QDeclarativeWebSettings(this))
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemIsFocusScope, true);
    // The engine's view can be larger than the item when a preferred size is set; clipping keeps
    // the overhang from being painted over neighbouring items.
    setClip(true);
    // Without this Qt never calls childMouseEventFilter(), and both the press-and-hold grab and
    // the mouse signals would stop working.
    setFiltersChildMouseEvents(true);

    m_PressTimer.setSingleShot(true);
    connect(&m_PressTimer, &QTimer::timeout, this, &QDeclarativeWebView2::onPressTimeout);

    connect(m_Page, &QDeclarativeWebPage::loadStarted, this, &QDeclarativeWebView2::doLoadStarted);
    connect(m_Page, &QDeclarativeWebPage::loadProgress, this, &QDeclarativeWebView2::doLoadProgress);
    connect(m_Page, &QDeclarativeWebPage::loadFinished, this, &QDeclarativeWebView2::doLoadFinished);
    connect(m_Page, &QDeclarativeWebPage::newWindowRequested, this, &QDeclarativeWebView2::createWindow);
    connect(m_Page, &QDeclarativeWebPage::wheel, this, &QDeclarativeWebView2::wheel);
    connect(m_Page, &QDeclarativeWebPage::alert, this, &QDeclarativeWebView2::alert);
    connect(m_Page, &QDeclarativeWebPage::zarnLinkClicked, this, &QDeclarativeWebView2::zarnLinkClicked);
    connect(m_Page, &QDeclarativeWebPage::contextMenuRequested, this, &QDeclarativeWebView2::showPageMenu);
    // The action properties are declared CONSTANT, so the actions must exist before QML can read
    // them, long before there is an engine view to act on.
    createActions();
}

QDeclarativeWebView2::~QDeclarativeWebView2() = default;

QDeclarativeWebViewAttached* QDeclarativeWebView2::qmlAttachedProperties(QObject* object)
{
    return new QDeclarativeWebViewAttached(object);
}

bool QDeclarativeWebView2::dontDelegate() const
{
    // The property has no field of its own: it is the negation of the page object's state, which
    // createWindow() consults too.
    return !m_Page->delegatesLinks();
}

void QDeclarativeWebView2::setDontDelegate(bool dontDelegate)
{
    // Once the view navigates by itself it stays so.
    if (!dontDelegate || !m_Page->delegatesLinks())
        return;
    m_Page->setDelegatesLinks(false);
    emit dontDelegateChanged();
}

QString QDeclarativeWebView2::title() const
{
    return m_View ? m_View->property("title").toString() : QString();
}

QUrl QDeclarativeWebView2::icon() const
{
    return m_View ? m_View->property("icon").toUrl() : QUrl();
}

void QDeclarativeWebView2::setPreferredWidth(int width)
{
    if (width == m_PreferredSize.width())
        return;
    m_PreferredSize.setWidth(width);
    sizeView();
    emit preferredWidthChanged();
}

void QDeclarativeWebView2::setPreferredHeight(int height)
{
    if (height == m_PreferredSize.height())
        return;
    m_PreferredSize.setHeight(height);
    sizeView();
    emit preferredHeightChanged();
}

void QDeclarativeWebView2::setRenderingEnabled(bool enabled)
{
    if (enabled == m_RenderingEnabled)
        return;
    m_RenderingEnabled = enabled;
    if (m_View)
        m_View->setProperty("rendering", enabled);
    emit renderingEnabledChanged();
}

void QDeclarativeWebView2::setHtml(const QString& html)
{
    if (isComponentComplete()) {
        loadHtml(html);
    } else {
        m_Pending = Pending::Html;
        m_PendingHtml = html;
    }
    emit htmlChanged();
}

void QDeclarativeWebView2::setPressGrabTime(int milliseconds)
{
    if (milliseconds == m_PressGrabTime)
        return;
    m_PressGrabTime = milliseconds;
    emit pressGrabTimeChanged();
}

void QDeclarativeWebView2::setUrl(const QUrl& url)
{
    // The same address loads again only after it failed.
    if (url == m_Url && m_LastError == 0)
        return;
    // Only the request is parked, without urlChanged; componentComplete() calls this method again
    // and the signal comes then. An address and HTML share m_Pending, so the one set last wins.
    if (!isComponentComplete()) {
        m_Pending = Pending::Url;
        m_PendingUrl = url;
        return;
    }
    // Stored before loading, so that when the engine reports this same address, pageUrlChanged()
    // finds no difference and does not emit urlChanged a second time.
    m_Url = url;
    loadUrl(url);
    emit urlChanged();
}

QQmlListProperty<QObject> QDeclarativeWebView2::javaScriptWindowObjects()
{
    return QQmlListProperty<QObject>(
        this, nullptr, &appendWindowObject, &windowObjectCount, &windowObjectAt, &clearWindowObjects);
}

void QDeclarativeWebView2::setNewWindowComponent(QQmlComponent* component)
{
    if (component == m_NewWindowComponent)
        return;
    m_NewWindowComponent = component;
    emit newWindowComponentChanged();
}

void QDeclarativeWebView2::setNewWindowParent(QQuickItem* parent)
{
    if (parent == m_NewWindowParent)
        return;
    m_NewWindowParent = parent;
    emit newWindowParentChanged();
}

QSize QDeclarativeWebView2::contentsSize() const
{
    return m_View ? m_View->property("contentsSize").toSizeF().toSize() : QSize();
}

void QDeclarativeWebView2::setContentsScale(double scale)
{
    if (qFuzzyCompare(scale, m_ContentsScale))
        return;
    m_ContentsScale = scale;
    if (m_View)
        m_View->setProperty("zoomFactor", scale);
    emit contentsScaleChanged();
}

void QDeclarativeWebView2::setBackgroundColor(const QColor& color)
{
    if (color == m_BackgroundColor)
        return;
    m_BackgroundColor = color;
    if (m_View)
        m_View->setProperty("backgroundColor", color);
    emit backgroundColorChanged();
}

QVariant QDeclarativeWebView2::evaluateJavaScript(const QString& script)
{
    return evaluateJavaScript(script, QJSValue());
}

QVariant QDeclarativeWebView2::evaluateJavaScript(const QString& script, const QJSValue& callback)
{
    if (!m_View) {
        ZU_LOG_WARNING << "No page to run a script in";
        return QVariant();
    }
    // Counts the scripts handed to the engine, whether or not they succeed there. Calls made
    // through invokeJavaScript() end up here and are counted as well.
    ++m_ScriptsRun;
    QMetaObject::invokeMethod(m_View, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    return QVariant();
}

bool QDeclarativeWebView2::invokeJavaScript(const QString& function, const QVariantList& arguments)
{
    // The function name is pasted into the script as it is, so only dotted identifiers pass:
    // "chat.add" matches, while "chat.add()", "list[0]" and an empty string are refused.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_$][\\w$]*(\\.[A-Za-z_$][\\w$]*)*$"));
    if (!name.match(function).hasMatch()) {
        ZU_LOG_WARNING << "Not a function name: " << function;
        return false;
    }
    if (!m_View)
        return false;
    // The arguments become one JSON array, which is also a valid script literal. For "chat.add"
    // with "a" and 1 the script is chat.add.apply(null, ["a",1]); and without arguments the array
    // is []. The function is called with null as its "this". True as the result means that the
    // script was handed over, not that it ran.
    const QByteArray values = QJsonDocument(QJsonArray::fromVariantList(arguments)).toJson(QJsonDocument::Compact);
    evaluateJavaScript(function + QStringLiteral(".apply(null, ") + QString::fromUtf8(values) + QStringLiteral(");"));
    return true;
}

void QDeclarativeWebView2::refresh()
{
    if (!isComponentComplete())
        return;
    // With no address but some HTML, the HTML is what shows and must be loaded again from m_Html;
    // loadUrl() with an empty address would replace it with a blank page.
    if (m_Url.isEmpty() && !m_Html.isEmpty()) {
        loadHtml(m_Html);
        return;
    }
    m_LastError = 0;
    loadUrl(m_Url);
}

void QDeclarativeWebView2::showMenu()
{
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Refresh"), this, &QDeclarativeWebView2::refresh);
    menu->popup(QCursor::pos());
}

void QDeclarativeWebView2::componentComplete()
{
    // The base class has to run first: it makes isComponentComplete() true. Otherwise setUrl()
    // below would park the address again instead of loading it.
    QQuickItem::componentComplete();
    // Taken and reset before the replay, so the request is handled once and m_Pending doesn't keep
    // naming values that are cleared at the end.
    const Pending pending = m_Pending;
    m_Pending = Pending::None;
    if (pending == Pending::Url)
        setUrl(m_PendingUrl);
    else if (pending == Pending::Html)
        loadHtml(m_PendingHtml);
    m_PendingUrl.clear();
    m_PendingHtml.clear();
}

void QDeclarativeWebView2::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    sizeView();
}

// Watches the mouse events of child items and always returns false, so the children still receive
// them. The aim is to settle who owns a drag: after a press held for m_PressGrabTime the child
// keeps the mouse, and a surrounding item such as a Flickable can't take it over; a quick drag
// leaves that item free to do so.
bool QDeclarativeWebView2::childMouseEventFilter(QQuickItem* item, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Window coordinates stay comparable when the item itself moves under the mouse during the
        // press, which local positions would not.
        m_PressPoint = mouse->windowPos();
        m_PressedItem = item;
        if (m_PressGrabTime > 0)
            m_PressTimer.start(m_PressGrabTime);
        else
            item->setKeepMouseGrab(true);
        emit mousePressed();
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Moving further than the platform's drag distance before the timer fires counts as a
        // drag, so the child's claim is dropped. Once the timer has fired, movement no longer
        // changes anything.
        if (m_PressTimer.isActive()
            && (mouse->windowPos() - m_PressPoint).manhattanLength()
                > QGuiApplication::styleHints()->startDragDistance())
            m_PressTimer.stop();
        emit mouseMoved();
        break;
    }
    case QEvent::MouseButtonRelease:
        releaseGrab();
        emit mouseReleased();
        break;
    // The grab can end without a release, for example when another item takes it; the timer and
    // the keep flag must be reset here too, or they would leak into the next press.
    case QEvent::UngrabMouse:
        releaseGrab();
        break;
    default:
        break;
    }
    return false;
}

void QDeclarativeWebView2::doLoadStarted()
{
    // HTML loads have an empty m_Url, so they skip the Loading status but still emit loadStarted.
    if (!m_Url.isEmpty()) {
        m_LastError = 0;
        m_Status = Loading;
        emit statusChanged(m_Status);
    }
    emit loadStarted();
}

void QDeclarativeWebView2::doLoadProgress(int percent)
{
    // The engine's percentage becomes a fraction, so 37 gives 0.37. m_Progress starts at 1.0,
    // which means that a first report of 100 emits nothing.
    const double progress = percent / 100.0;
    if (qFuzzyCompare(progress, m_Progress))
        return;
    m_Progress = progress;
    emit progressChanged();
}

void QDeclarativeWebView2::doLoadFinished(bool ok, int httpStatus)
{
    // Any failure, so that assigning the same address again retries it.
    m_LastError = ok ? httpStatus : -1;
    // Three outcomes are told apart. (true, 0) gives Ready, or Null for HTML, and loadFinished.
    // (true, 404) gives Ready, since a page is there, but loadFailed. (false, anything) gives
    // Error and loadFailed. The status is stored before either signal goes out, so handlers
    // already read the new one.
    if (ok && m_LastError == 0) {
        m_Status = m_Url.isEmpty() ? Null : Ready;
        emit loadFinished();
    } else {
        m_Status = ok ? Ready : Error;
        emit loadFailed();
    }
    emit statusChanged(m_Status);
}

void QDeclarativeWebView2::pageUrlChanged()
{
    QUrl pageUrl = m_View->property("url").toUrl();
    // The program's HTML has no address of its own.
    if (pageUrl == htmlBaseUrl() || pageUrl.scheme() == QLatin1String("data")
        || pageUrl == QUrl(QStringLiteral("about:blank")))
        pageUrl.clear();
    if (pageUrl.isEmpty() || pageUrl == m_Url)
        return;
    // Assigned directly and not through setUrl(), which would load the page once more. After a
    // redirect from A to B, m_Url is therefore B, and assigning A again loads it.
    m_Url = pageUrl;
    emit urlChanged();
}

void QDeclarativeWebView2::onTitleChanged()
{
    emit titleChanged(title());
}

void QDeclarativeWebView2::onContentsSizeChanged()
{
    emit contentsSizeChanged(contentsSize());
}

void QDeclarativeWebView2::onLinkHovered(const QUrl& url)
{
    const QString text = url.toString();
    if (text == m_StatusText)
        return;
    m_StatusText = text;
    emit statusTextChanged();
}

void QDeclarativeWebView2::createWindow(const QUrl& url)
{
    if (m_NewWindowParent && !m_NewWindowComponent)
        qWarning("WebView::newWindowComponent not set - WebView::newWindowParent ignored");
    else if (m_NewWindowComponent && !m_NewWindowParent)
        qWarning("WebView::newWindowParent not set - WebView::newWindowComponent ignored");
    // A new window needs both a component and a parent, and a page that doesn't delegate its
    // links. In every other case the address goes to this view's own page object.
    if (m_Page->delegatesLinks() || !m_NewWindowComponent || !m_NewWindowParent) {
        m_Page->openLink(url);
        return;
    }
    auto* context = new QQmlContext(qmlContext(this), this);
    QObject* created = m_NewWindowComponent->create(context);
    auto* item = qobject_cast<QQuickItem*>(created);
    auto* webView = item ? qobject_cast<QDeclarativeWebView2*>(item) : nullptr;
    // The component's root may be a web view itself or a frame around one; in the second case the
    // first web view found inside it is used.
    if (item && !webView)
        webView = item->findChild<QDeclarativeWebView2*>();
    if (!webView) {
        // The object goes before the context, because its bindings still refer to that context.
        // Deleting a null object, after a failed creation, does nothing.
        delete created;
        delete context;
        return;
    }
    // From here the new item owns its context, and newWindowParent owns the item, so they go away
    // together. The visual parent is set separately, since QObject ownership alone would not make
    // the item appear.
    context->setParent(item);
    item->setParent(m_NewWindowParent);
    item->setParentItem(m_NewWindowParent);
    // The mark has to be on the new page object before setUrl() starts the first load, or that
    // load would run without it.
    webView->m_Page->setOpenedByPage();
    webView->setUrl(url);
}

void QDeclarativeWebView2::showPageMenu(bool canCopy, bool canSelectAll)
{
    if (!canCopy && !canSelectAll)
        return;
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu deletes itself on closing, but the actions belong to this view; adding them to a
    // menu doesn't transfer ownership, so they can be used again.
    if (canCopy)
        menu->addAction(m_Actions[Copy]);
    if (canSelectAll)
        menu->addAction(m_Actions[SelectAll]);
    menu->popup(QCursor::pos());
}

void QDeclarativeWebView2::createActions()
{
    // Both arrays are indexed by ActionId and must keep its order. The names are sent to the
    // engine's view and stay untranslated; only the texts go through tr().
    const char* const names[ActionCount] = {"Reload", "Back", "Forward", "Stop", "Copy", "SelectAll"};
    const char* const texts[ActionCount] = {QT_TR_NOOP("Reload"), QT_TR_NOOP("Back"), QT_TR_NOOP("Forward"),
        QT_TR_NOOP("Stop"), QT_TR_NOOP("Copy"), QT_TR_NOOP("Select All")};
    for (int id = 0; id < ActionCount; ++id) {
        auto* action = new QAction(tr(texts[id]), this);
        const QString name = QString::fromLatin1(names[id]);
        connect(action, &QAction::triggered, this, [this, name] {
            // Tested when the action fires and not when it is created, since the view comes later;
            // until then the actions do nothing.
            if (m_View)
                QMetaObject::invokeMethod(m_View, "trigger", Q_ARG(QVariant, name));
        });
        m_Actions[id] = action;
    }
}

void QDeclarativeWebView2::onPressTimeout()
{
    // The pressed item may have been destroyed while the timer ran; the QPointer is null then.
    if (m_PressedItem)
        m_PressedItem->setKeepMouseGrab(true);
}

bool QDeclarativeWebView2::ensureView()
{
    if (m_View)
        return true;
    QQmlEngine* engine = qmlEngine(this);
    if (!engine) {
        ZU_LOG_ERROR << "A web view outside a QML engine cannot load";
        return false;
    }
    // A context of its own: the engine's view sees none of the scene's names.
    auto* context = new QQmlContext(engine->rootContext(), this);
    // The component is used at once, without waiting for its ready state. That works because a qrc
    // address is loaded synchronously; a network address would not be ready here.
    QQmlComponent component(engine, QUrl(QString::fromLatin1(EngineViewQml)));
    // Creation is split in two so that the page object, the settings and the stored values are in
    // place before completeCreate() finishes the view. Anything set by QML before the first load
    // reaches the engine this way.
    QObject* object = component.beginCreate(context);
    m_View = qobject_cast<QQuickItem*>(object);
    if (!m_View) {
        ZU_LOG_ERROR << "The web engine's view cannot be created: " << component.errorString();
        delete object;
        delete context;
        return false;
    }
    m_View->setParent(this);
    m_View->setParentItem(this);
    // The context lives as long as the view it serves.
    context->setParent(m_View);
    m_View->setProperty("page", QVariant::fromValue<QObject*>(m_Page));
    m_View->setProperty("zoomFactor", m_ContentsScale);
    m_View->setProperty("backgroundColor", m_BackgroundColor);
    m_View->setProperty("rendering", m_RenderingEnabled);
    m_Settings->apply(m_View->property("settings").value<QObject*>());
    component.completeCreate();

    // Connected by name, because the view's type comes from QML and is known here only as a
    // QQuickItem. The connections follow completeCreate(), so changes during creation aren't
    // reported.
    connect(m_View, SIGNAL(urlChanged()), this, SLOT(pageUrlChanged()));
    connect(m_View, SIGNAL(titleChanged()), this, SLOT(onTitleChanged()));
    connect(m_View, SIGNAL(iconChanged()), this, SIGNAL(iconChanged()));
    connect(m_View, SIGNAL(contentsSizeChanged(QSizeF)), this, SLOT(onContentsSizeChanged()));
    connect(m_View, SIGNAL(linkHovered(QUrl)), this, SLOT(onLinkHovered(QUrl)));
    sizeView();
    // Objects listed before the view existed could not be published then; this makes up for it
    // before the caller loads the first document.
    publishWindowObjects(m_WindowObjects);
    return true;
}

void QDeclarativeWebView2::loadUrl(const QUrl& url)
{
    if (!ensureView())
        return;
    // An empty address blanks the page. pageUrlChanged() ignores about:blank, so url stays empty
    // and doesn't turn into that address.
    m_View->setProperty("url", url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : url);
}

void QDeclarativeWebView2::loadHtml(const QString& html)
{
    m_Html = html;
    // The program's HTML replaces the page: the address no longer names what shows, and setting it
    // again loads it again.
    if (!m_Url.isEmpty()) {
        m_Url.clear();
        emit urlChanged();
    }
    // Nothing to show yet: the engine's view waits for a document (a chat page for its model).
    if (html.isEmpty() && !m_View)
        return;
    if (!ensureView())
        return;
    QMetaObject::invokeMethod(m_View, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, htmlBaseUrl()));
}

void QDeclarativeWebView2::publishWindowObjects(const QList<QObject*>& objects)
{
    if (!m_View)
        return;
    QVariantMap named;
    for (QObject* object : objects) {
        // The name is read at the moment of publishing, so an object needs its name by then; one
        // without a name is left out.
        const QString name = QDeclarativeWebViewAttached::windowObjectName(object);
        if (!name.isEmpty())
            named.insert(name, QVariant::fromValue(object));
    }
    QObject* channel = m_View->property("channel").value<QObject*>();
    if (channel && !named.isEmpty())
        QMetaObject::invokeMethod(channel, "registerObjects", Q_ARG(QVariantMap, named));
}

void QDeclarativeWebView2::releaseGrab()
{
    m_PressTimer.stop();
    if (m_PressedItem)
        m_PressedItem->setKeepMouseGrab(false);
    m_PressedItem.clear();
}

void QDeclarativeWebView2::sizeView()
{
    if (!m_View)
        return;
    // Width and height are decided separately: a preferred width of 800 with no preferred height,
    // in an item of 400 by 300, gives a view of 800 by 300.
    m_View->setSize(QSizeF(m_PreferredSize.width() > 0 ? m_PreferredSize.width() : width(),
        m_PreferredSize.height() > 0 ? m_PreferredSize.height() : height()));
}

void QDeclarativeWebView2::appendWindowObject(QQmlListProperty<QObject>* list, QObject* object)
{
    auto* view = static_cast<QDeclarativeWebView2*>(list->object);
    view->m_WindowObjects.append(object);
    // Publishes only the new object, as the earlier ones were handled when they were added.
    // Without a view this does nothing, and ensureView() publishes the whole list later.
    view->publishWindowObjects({object});
}

int QDeclarativeWebView2::windowObjectCount(QQmlListProperty<QObject>* list)
{
    return static_cast<QDeclarativeWebView2*>(list->object)->m_WindowObjects.size();
}

QObject* QDeclarativeWebView2::windowObjectAt(QQmlListProperty<QObject>* list, int index)
{
    // value() returns null for an index outside the list, where at() would assert.
    return static_cast<QDeclarativeWebView2*>(list->object)->m_WindowObjects.value(index);
}

void QDeclarativeWebView2::clearWindowObjects(QQmlListProperty<QObject>* list)
{
    // QML assigns a list by clearing first; before any page exists nothing was published.
    auto* view = static_cast<QDeclarativeWebView2*>(list->object);
    QObject* channel = view->m_View ? view->m_View->property("channel").value<QObject*>() : nullptr;
    if (channel) {
        // The channel must let go of the objects while the list still names them, so this runs
        // before the list is cleared.
        for (QObject* object : qAsConst(view->m_WindowObjects))
            QMetaObject::invokeMethod(channel, "deregisterObject", Q_ARG(QObject*, object));
    }
    view->m_WindowObjects.clear();
}
