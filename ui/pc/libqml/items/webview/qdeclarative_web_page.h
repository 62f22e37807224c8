#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The program's side of one web view's page. The view's QML (a WebEngineView) asks it about every
// navigation and new window and reports its loading; this object decides, opens links through the
// program's own handler, and says when the program's window objects may be published: only to
// documents the program loaded itself from local content, never to a remote page or frame.
class QDeclarativeWebPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool channelPublished READ channelPublished NOTIFY channelPublishedChanged)
    Q_PROPERTY(QString channelScript READ channelScript CONSTANT)

public:
    // The values of WebEngineView's navigation types and load statuses.
    enum NavigationType {
        LinkClickedNavigation = 0,
        TypedNavigation = 1,
        FormSubmittedNavigation = 2,
        BackForwardNavigation = 3,
        ReloadNavigation = 4,
        OtherNavigation = 5,
        RedirectNavigation = 6
    };
    enum LoadStatus { LoadStartedStatus = 0, LoadStoppedStatus = 1, LoadSucceededStatus = 2, LoadFailedStatus = 3 };

    explicit QDeclarativeWebPage(QObject* parent = nullptr);

    // Links go to the program's handler (true) or, for web addresses, navigate in the view.
    bool delegatesLinks() const { return m_DelegatesLinks; }
    void setDelegatesLinks(bool delegates) { m_DelegatesLinks = delegates; }

    // The page of a window a web page asked for: what it loads is the page's choice, under the link
    // policy of a click, and none of its documents ever sees the program's window objects.
    void setOpenedByPage() { m_OpenedByPage = true; }
    bool openedByPage() const { return m_OpenedByPage; }

    bool channelPublished() const { return m_ChannelPublished; }
    // Loaded into local documents: the channel's client and the code that makes each published
    // object a property of window once the channel is up.
    QString channelScript() const;

    // Hands a URL the page asked for to the desktop (web and mail), to the program (room-join links)
    // or refuses it; false when nothing opened it.
    bool openLink(const QUrl& url);

    // Called by the view's QML.
    Q_INVOKABLE bool acceptNavigation(const QUrl& url, int navigationType, bool mainFrame);
    // Under the link policy of a click: newWindowRequested only for what may show in a view.
    Q_INVOKABLE void onNewViewRequested(const QUrl& url);
    Q_INVOKABLE void onUrlCommitted(const QUrl& url);
    Q_INVOKABLE void onLoadingChanged(int status, int errorCode);
    Q_INVOKABLE void onLoadProgress(int percent);
    Q_INVOKABLE void onWheel(int delta, int orientation);
    Q_INVOKABLE void onAlert(const QString& message);
    Q_INVOKABLE void onContextMenu(bool canCopy, bool canSelectAll);

signals:
    void channelPublishedChanged();
    void zarnLinkClicked(const QString& url);
    // A web address a page asked to open in a window of its own.
    void newWindowRequested(const QUrl& url);
    void loadStarted();
    void loadProgress(int percent);
    // ok: the page's content shows; httpStatus: the server's error status, 0 when none.
    void loadFinished(bool ok, int httpStatus);
    void wheel(int delta, int orientation);
    void alert(const QString& message);
    void contextMenuRequested(bool canCopy, bool canSelectAll);

private:
    void setChannelPublished(bool published);

    bool m_DelegatesLinks = true;
    bool m_ChannelPublished = false;
    bool m_OpenedByPage = false;
};
