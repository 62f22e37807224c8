#pragma once

#include <QObject>
#include <QString>

// WebView2.windowObjectName: the name under which an object of a view's javaScriptWindowObjects is
// reachable from the page's scripts (window.<name>). Objects without a name stay unpublished.
class QDeclarativeWebViewAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString windowObjectName READ windowObjectName WRITE setWindowObjectName NOTIFY windowObjectNameChanged)

public:
    explicit QDeclarativeWebViewAttached(QObject* parent);

    QString windowObjectName() const { return m_WindowObjectName; }
    void setWindowObjectName(const QString& name);

    // The name given to object, empty when it has none.
    static QString windowObjectName(const QObject* object);

signals:
    void windowObjectNameChanged();

private:
    QString m_WindowObjectName;
};
