#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the warnings the scenes write while it lives (a script error, an image that cannot be
// opened, a value a binding cannot assign: each names its qrc: file), and passes every message on to
// the handler it found. One at a time.
class QmlWarnings
{
public:
    QmlWarnings()
    {
        QMutexLocker lock(&mutex());
        list().clear();
        previous() = qInstallMessageHandler(&QmlWarnings::handle);
    }
    ~QmlWarnings() { qInstallMessageHandler(previous()); }
    QmlWarnings(const QmlWarnings&) = delete;
    QmlWarnings& operator=(const QmlWarnings&) = delete;

    QStringList messages() const
    {
        QMutexLocker lock(&mutex());
        return list();
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        list().clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/"))) {
            QMutexLocker lock(&mutex());
            list().append(message);
        }
        if (previous())
            previous()(type, context, message);
    }
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }
    static QStringList& list()
    {
        static QStringList messages;
        return messages;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};
