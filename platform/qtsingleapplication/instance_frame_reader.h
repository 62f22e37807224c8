#pragma once

#include <QByteArray>
#include <QString>

// Reads the one frame a connection of the single-instance channel carries: a 4-byte big-endian
// length, then that many bytes of UTF-8. Bytes go in as they arrive, in pieces of any size; the
// frame ends as a whole message or as a refusal, never as part of a message.
class InstanceFrameReader
{
public:
    static constexpr int headerSize = 4;

    enum State {
        Incomplete, // more bytes are needed
        Complete, // message() holds the whole message
        TooLong, // the length is over the limit: refused before its bytes are read
        NotUtf8, // invalid or incomplete UTF-8: refused, not repaired
    };

    // maxMessageSize: the longest message, in bytes of UTF-8.
    explicit InstanceFrameReader(int maxMessageSize);

    // How many more bytes the frame needs, at most; 0 once it has ended. A reader of a socket
    // reads no more, so the buffer never outgrows the limit.
    qint64 wanted() const;
    // Takes bytes up to the end of the frame and returns how many it took; what follows the frame
    // is left to the caller.
    int add(const QByteArray& bytes);

    State state() const { return m_State; }
    // The whole message once Complete; empty in every other state.
    QString message() const { return m_Message; }

private:
    void settle();

    int m_MaxMessageSize;
    QByteArray m_Bytes;
    QString m_Message;
    State m_State = Incomplete;
};

// The frame that carries message; empty when the message is longer than maxMessageSize.
QByteArray instanceFrame(const QString& message, int maxMessageSize);
