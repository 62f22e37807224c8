#pragma once

#include "vorn/xmpp/stanza_scanner.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QSslSocket;
class QXmppStream;

namespace Vorn {
namespace Xmpp {

// Stands between a stream's socket and QXmpp's parser, which reads every arrival of data and parses
// all it holds as one document until that succeeds: a stanza that comes in many reads is parsed
// again at each, in time that grows with the square of its size. The gate takes the socket's reads
// over and hands the parser only whole units (StanzaScanner), each parsed once.
//
// A unit over MaxStanzaBytes or of more than MaxStanzaElements elements, elements nested deeper
// than MaxDepth or a document type declaration closes the stream with a stream error
// (policy-violation, or restricted-xml), logged with the sender and the id the unit's start tag
// names; the gate reads nothing more of that stream. The client sees its stream end as any other end.
class StanzaGate : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxStanzaBytes = 1024 * 1024;
    static constexpr int MaxDepth = 64;
    // QXmpp builds a document node for each element, attribute and text, and copies each element
    // of an extension it does not know together with its subtree's text: the 46,600 small elements
    // that fit in 1 MiB take near 300 ms. What a server sends stays well below the bound: a roster
    // of 10,000 contacts each in two groups has 30,002 elements (and with real addresses is over
    // 1 MiB already), a room directory page of 1 MiB some 16,000; a vCard, a room's configuration
    // form or an archive page (each archived message comes as a stanza of its own) has dozens to
    // hundreds.
    static constexpr int MaxStanzaElements = 40000;

    // Takes over the reads of the stream's socket, for the stream's life.
    StanzaGate(QXmppStream* stream, QObject* parent);
    ~StanzaGate() override;

    // What came from the server, in order: whole units go on to the parser, the rest waits for
    // its end. Tests and benchmarks give data here; otherwise the socket's reads do.
    void receive(const QByteArray& data);

    // Hands text straight to QXmpp's parser, as its own reading of the socket does.
    static void parse(QXmppStream* stream, const QByteArray& data);

signals:
    // The stream is being closed for a unit it refused (StanzaScanner::Verdict); from and id as its
    // start tag names them, empty when it has none.
    void refused(int verdict, const QString& from, const QString& id);

private:
    void onReadyRead();
    // A new stream on the socket (connected, or TLS begun).
    void restart();
    // Logs the unit, closes the stream with a stream error and tells.
    void refuse(StanzaScanner::Verdict verdict, const QByteArray& unitStart);

    QPointer<QXmppStream> m_Stream;
    QPointer<QSslSocket> m_Socket;
    StanzaScanner m_Scanner;
    QByteArray m_Pending; // the unit under way
    bool m_Refused = false;
};

} // namespace Xmpp
} // namespace Vorn
