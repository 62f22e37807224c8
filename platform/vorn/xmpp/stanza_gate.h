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
// A unit over MaxStanzaBytes, of more than MaxStanzaElements elements or MaxStanzaNodes elements
// and attributes, or weighing more than MaxStanzaWeight, elements nested deeper than MaxDepth, an
// element of more than MaxElementAttributes attributes or a document type declaration closes the
// stream with a stream error (policy-violation, or restricted-xml), logged with the sender and the id the unit's start
// tag names; the gate reads nothing more of that stream. The client sees its stream end as any other end.
//
// So do whole units QXmpp's parser cannot read (a mismatched end tag, a character XML forbids):
// QXmpp keeps what it could not parse and parses it again with every later read, handling nothing
// more of the stream while the work grows with each stanza. Its parser says nothing of a failure,
// but it logs what it received after each success, also of what it handles itself (SASL, stream
// management, blanks); a hand-over without that log failed, and the stream ends with not-well-formed.
// QXmpp gets the units of one read at once (each call of its parser costs far more than a small
// stanza's parsing): the refusal names the unit only when the read held one.
class StanzaGate : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxStanzaBytes = 1024 * 1024;
    // The deepest element of what servers and contacts send, the stanza counted as 1:
    //   chat message body                                    message > body                      2
    //   formatted message (XHTML-IM)                         message > html > body > p > span   5+
    //   carbon copy, archive result                          message > result > forwarded >
    //                                                          message > body                    5
    //   the same of a room message                           ... message > x > item > actor      7
    //   a forwarded message archived, formatted              ... forwarded > message > html >
    //                                                          body > p                          9+
    //   room presence                                        presence > x > item > actor         4
    //   pubsub event (location, tune)                        message > event > items > item >
    //                                                          geoloc > lat                      6
    //   vCard in pubsub, or echoed in an error               iq > pubsub > items > item >
    //                                                          vcard > adr > locality > text     8
    //   data form with items, publish options, command       iq > query > x > item > field >
    //                                                          value (or field > media > uri)    6
    //   Jingle                                               iq > jingle > content >
    //                                                          description > payload-type >
    //                                                          parameter                         6
    //   stream features                                      features > mechanisms > mechanism   3
    // 32 leaves over 20 levels of formatting inside the deepest.
    static constexpr int MaxDepth = 32;
    // QXmpp builds a document node for each element, attribute and text, and copies each element
    // of an extension it does not know together with its subtree's text: the 46,600 small elements
    // that fit in 1 MiB take near 300 ms. The weight limit below holds a stanza to about as many
    // as this bound (each element weighs at least 64 and its bytes); a room directory page of
    // 1 MiB has some 16,000, a roster of 4,000 contacts each in a group 8,000; a vCard, a room's
    // configuration form or an archive page (each archived message comes as a stanza of its own)
    // has dozens to hundreds.
    static constexpr int MaxStanzaElements = 30000;
    // QXmpp writes out each element of an extension it does not know with all it holds, so the
    // same bytes nested deeper cost more: 1 MiB of text 31 elements deep took 2.5 s, 64 KiB of
    // small elements as deep 400 ms. Weighed by depth (StanzaScanner::unitWeight), a roster that
    // fills the size limit (some 9,000 contacts, each in a group) weighs near 5.5 MiB, a vCard with
    // a photo of 1 MiB (4 deep) and an archived message of 1 MiB (5 deep) less than 6 MiB: what a
    // server sends within the size limit passes. The client drops what nothing reads before QXmpp
    // copies it (UnreadPayload), so the heaviest stanzas allowed cost what their nodes and bytes do.
    static constexpr qint64 MaxStanzaWeight = 6 * MaxStanzaBytes;
    // QtXml's time for an element's attributes grows with the square of their number: 8,000 on
    // one element took 0.7 s, 30,000 near 19 s. The richest real elements (a Jingle candidate, the
    // stream's opening) have a dozen.
    static constexpr int MaxElementAttributes = 32;
    // An attribute costs the parser about what an element does (1.2-2 microseconds), and nothing
    // else bounds their number: 1 MiB of elements of 30 attributes each took over 200 ms. A roster
    // that fills the size limit has some 43,000 elements and attributes (three to an item) and
    // takes about 130 ms; the heaviest stanzas this limit lets through take up to 100 ms.
    static constexpr int MaxStanzaNodes = 48000;

    static constexpr StanzaScanner::Limits limits()
    {
        return {MaxStanzaBytes, MaxDepth, MaxStanzaElements, MaxStanzaWeight, MaxElementAttributes, MaxStanzaNodes};
    }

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
    // Hands whole units to QXmpp; false when its parser could not read them.
    bool handOver(const QByteArray& whole);

    QPointer<QXmppStream> m_Stream;
    QPointer<QSslSocket> m_Socket;
    StanzaScanner m_Scanner;
    QByteArray m_Pending; // the unit under way
    bool m_Refused = false;
    bool m_Parsed = false; // QXmpp logged what it received
};

} // namespace Xmpp
} // namespace Vorn
