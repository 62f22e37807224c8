/*
 * Keeps the script name that QML attaches to an object, and lets QDeclarativeWebView2 look it up
 * when it publishes that object to a page.
 */
#include "libqml/items/webview/qdeclarative_web_view_attached.h"

#include "libqml/items/webview/qdeclarative_web_view2.h"

QDeclarativeWebViewAttached::QDeclarativeWebViewAttached(QObject* parent)
    : QObject(parent)
{
}

void QDeclarativeWebViewAttached::setWindowObjectName(const QString& name)
{
    if (name == m_WindowObjectName)
        return;
    m_WindowObjectName = name;
    emit windowObjectNameChanged();
}

QString QDeclarativeWebViewAttached::windowObjectName(const QObject* object)
{
    // The false argument prevents creation: asking for a name must not attach anything to an
    // object that has none, so null is an expected result.
    const auto* attached
        = qobject_cast<QDeclarativeWebViewAttached*>(qmlAttachedPropertiesObject<QDeclarativeWebView2>(object, false));
    return attached ? attached->windowObjectName() : QString();
}
