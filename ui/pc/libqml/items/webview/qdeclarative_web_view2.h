#pragma once

#include "libqml/items/webview/qdeclarative_web_settings.h"

#include <QAction>
#include <QColor>
#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QVariant>

class QDeclarativeWebPage;
class QDeclarativeWebViewAttached;
class QQmlComponent;

// WebView2: shows HTML in a QML scene. The engine (a WebEngineView from the program's own QML) is
// created when the item first loads something, so that scenes holding an idle web view start no web
// engine. Links, new windows and navigation go through the item's page object (QDeclarativeWebPage);
// objects listed in javaScriptWindowObjects reach only the program's own local content.
class QDeclarativeWebView2 : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool dontDelegate READ dontDelegate WRITE setDontDelegate NOTIFY dontDelegateChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QUrl icon READ icon NOTIFY iconChanged)
    // The address of the link under the mouse, empty when none.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(int pressGrabTime READ pressGrabTime WRITE setPressGrabTime NOTIFY pressGrabTimeChanged)
    // The size the page lays out at; 0 or less: the item's width or height.
    Q_PROPERTY(int preferredWidth READ preferredWidth WRITE setPreferredWidth NOTIFY preferredWidthChanged)
    Q_PROPERTY(int preferredHeight READ preferredHeight WRITE setPreferredHeight NOTIFY preferredHeightChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QAction* reload READ reloadAction CONSTANT)
    Q_PROPERTY(QAction* back READ backAction CONSTANT)
    Q_PROPERTY(QAction* forward READ forwardAction CONSTANT)
    Q_PROPERTY(QAction* stop READ stopAction CONSTANT)
    Q_PROPERTY(QAction* copy READ copyAction CONSTANT)
    Q_PROPERTY(QAction* selectAll READ selectAllAction CONSTANT)
    Q_PROPERTY(QDeclarativeWebSettings* settings READ settings CONSTANT)
    Q_PROPERTY(QQmlListProperty<QObject> javaScriptWindowObjects READ javaScriptWindowObjects CONSTANT)
    Q_PROPERTY(QQmlComponent* newWindowComponent READ newWindowComponent WRITE setNewWindowComponent NOTIFY
            newWindowComponentChanged)
    Q_PROPERTY(QQuickItem* newWindowParent READ newWindowParent WRITE setNewWindowParent NOTIFY newWindowParentChanged)
    // Off, the page is not drawn and reads as hidden (document.visibilityState).
    Q_PROPERTY(bool renderingEnabled READ renderingEnabled WRITE setRenderingEnabled NOTIFY renderingEnabledChanged)
    Q_PROPERTY(QSize contentsSize READ contentsSize NOTIFY contentsSizeChanged)
    Q_PROPERTY(double contentsScale READ contentsScale WRITE setContentsScale NOTIFY contentsScaleChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)

public:
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit QDeclarativeWebView2(QQuickItem* parent = nullptr);
    ~QDeclarativeWebView2() override;

    static QDeclarativeWebViewAttached* qmlAttachedProperties(QObject* object);

    bool dontDelegate() const;
    void setDontDelegate(bool dontDelegate);
    QString title() const;
    QUrl icon() const;
    QString statusText() const { return m_StatusText; }
    int preferredWidth() const { return m_PreferredSize.width(); }
    void setPreferredWidth(int width);
    int preferredHeight() const { return m_PreferredSize.height(); }
    void setPreferredHeight(int height);
    bool renderingEnabled() const { return m_RenderingEnabled; }
    void setRenderingEnabled(bool enabled);
    // The HTML the program set last; the page's own changes stay in the page.
    QString html() const { return m_Html; }
    void setHtml(const QString& html);
    int pressGrabTime() const { return m_PressGrabTime; }
    void setPressGrabTime(int milliseconds);
    QUrl url() const { return m_Url; }
    void setUrl(const QUrl& url);
    double progress() const { return m_Progress; }
    Status status() const { return m_Status; }
    QAction* reloadAction() const { return m_Actions[Reload]; }
    QAction* backAction() const { return m_Actions[Back]; }
    QAction* forwardAction() const { return m_Actions[Forward]; }
    QAction* stopAction() const { return m_Actions[Stop]; }
    QAction* copyAction() const { return m_Actions[Copy]; }
    QAction* selectAllAction() const { return m_Actions[SelectAll]; }
    QDeclarativeWebSettings* settings() const { return m_Settings; }
    QQmlListProperty<QObject> javaScriptWindowObjects();
    QQmlComponent* newWindowComponent() const { return m_NewWindowComponent; }
    void setNewWindowComponent(QQmlComponent* component);
    QQuickItem* newWindowParent() const { return m_NewWindowParent; }
    void setNewWindowParent(QQuickItem* parent);
    QSize contentsSize() const;
    double contentsScale() const { return m_ContentsScale; }
    void setContentsScale(double scale);
    QColor backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(const QColor& color);

    // The page object; the link policy lives there.
    QDeclarativeWebPage* page() const { return m_Page; }
    // The web engine's view, null until the item first loads something.
    QQuickItem* engineView() const { return m_View; }

    // Runs a script in the page. The engine answers later: the result goes to callback, and the
    // returned value is always invalid.
    Q_INVOKABLE QVariant evaluateJavaScript(const QString& script);
    Q_INVOKABLE QVariant evaluateJavaScript(const QString& script, const QJSValue& callback);
    // Calls the page's function (a dotted name) with the arguments as JSON values, so that data the
    // program pushes into the page is never read as script.
    Q_INVOKABLE bool invokeJavaScript(const QString& function, const QVariantList& arguments = QVariantList());
    // How many scripts the program has run in the page: an idle page runs none.
    int scriptsRun() const { return m_ScriptsRun; }

signals:
    void dontDelegateChanged();
    void titleChanged(const QString& title);
    void iconChanged();
    void statusTextChanged();
    void preferredWidthChanged();
    void preferredHeightChanged();
    void renderingEnabledChanged();
    void htmlChanged();
    void pressGrabTimeChanged();
    void urlChanged();
    void progressChanged();
    void statusChanged(QDeclarativeWebView2::Status status);
    void newWindowComponentChanged();
    void newWindowParentChanged();
    void contentsSizeChanged(const QSize& size);
    void contentsScaleChanged();
    void backgroundColorChanged();

    void loadStarted();
    void loadFinished();
    void loadFailed();
    void wheel(int delta, int orientation);
    void mouseMoved();
    void mousePressed();
    void mouseReleased();
    void alert(const QString& message);
    // A room-join link ("zarn:") clicked in the page, for the program's link handler.
    void zarnLinkClicked(const QString& url);

public slots:
    // Loads the current URL (or HTML) again, also when nothing failed.
    void refresh();
    // A popup menu with the one entry "Refresh", at the cursor.
    void showMenu();

protected:
    void componentComplete() override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

private slots:
    void doLoadStarted();
    void doLoadProgress(int percent);
    void doLoadFinished(bool ok, int httpStatus);
    void pageUrlChanged();
    void onTitleChanged();
    void onContentsSizeChanged();
    void onLinkHovered(const QUrl& url);
    void createWindow(const QUrl& url);
    void onPressTimeout();
    void showPageMenu(bool canCopy, bool canSelectAll);

private:
    enum class Pending { None, Url, Html };
    // The engine's actions, by their names in WebEngineView.
    enum ActionId { Reload, Back, Forward, Stop, Copy, SelectAll, ActionCount };

    void createActions();

    bool ensureView();
    void loadUrl(const QUrl& url);
    void loadHtml(const QString& html);
    void publishWindowObjects(const QList<QObject*>& objects);
    void releaseGrab();
    // The engine's view takes the preferred size where one is set, else the item's.
    void sizeView();

    static void appendWindowObject(QQmlListProperty<QObject>* list, QObject* object);
    static int windowObjectCount(QQmlListProperty<QObject>* list);
    static QObject* windowObjectAt(QQmlListProperty<QObject>* list, int index);
    static void clearWindowObjects(QQmlListProperty<QObject>* list);

    QDeclarativeWebPage* m_Page;
    QDeclarativeWebSettings* m_Settings;
    QAction* m_Actions[ActionCount] = {};
    QQuickItem* m_View = nullptr;
    QUrl m_Url;
    QString m_Html;
    QString m_StatusText;
    QSize m_PreferredSize {0, 0};
    bool m_RenderingEnabled = true;
    Pending m_Pending = Pending::None;
    QUrl m_PendingUrl;
    QString m_PendingHtml;
    double m_Progress = 1.0;
    Status m_Status = Null;
    int m_LastError = 0;
    int m_ScriptsRun = 0;
    QList<QObject*> m_WindowObjects;
    QPointer<QQmlComponent> m_NewWindowComponent;
    QPointer<QQuickItem> m_NewWindowParent;
    double m_ContentsScale = 1.0;
    QColor m_BackgroundColor = Qt::white;
    int m_PressGrabTime = 400;
    QTimer m_PressTimer;
    QPointF m_PressPoint;
    QPointer<QQuickItem> m_PressedItem;
};

QML_DECLARE_TYPEINFO(QDeclarativeWebView2, QML_HAS_ATTACHED_PROPERTIES)
