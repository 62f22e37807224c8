#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

// A tiny HTTP server on 127.0.0.1 for the web view's tests: each path answers with a fixed status
// and HTML body, unknown paths with 404; it counts the requests per path.
class LoopbackHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject* parent = nullptr);

    void route(const QByteArray& path, int status, const QByteArray& body);
    QString url(const QString& path) const;
    int hits(const QByteArray& path) const { return m_Hits.value(path); }

private:
    void onNewConnection();
    void answer(class QTcpSocket* socket);

    struct Answer
    {
        int status = 404;
        QByteArray body;
    };
    QHash<QByteArray, Answer> m_Routes;
    QHash<QByteArray, int> m_Hits;
};
