/*
 * Builds and parses length-prefixed message frames. add() feeds bytes in portions sized by
 * wanted(), and settle() judges the buffer after each one; once the state leaves Incomplete it
 * stays so, and further bytes are not taken.
 */
#include "qtsingleapplication/instance_frame_reader.h"

#include <QTextCodec>
#include <QtEndian>

namespace {

// Strict UTF-8: invalid or incomplete sequences make the text unusable, not repaired.
bool decodeUtf8(const char* bytes, int size, QString* text)
{
    // IgnoreHeader keeps a leading byte order mark as part of the message.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = QTextCodec::codecForMib(106)->toUnicode(bytes, size, &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

InstanceFrameReader::InstanceFrameReader(int maxMessageSize)
    : m_MaxMessageSize(maxMessageSize)
{
}

// With 2 header bytes held it asks for 2 more. Once the header says 5 and 6 bytes are held, it
// asks for 4 + 5 - 6 = 3.
qint64 InstanceFrameReader::wanted() const
{
    if (m_State != Incomplete)
        return 0;
    if (m_Bytes.size() < headerSize)
        return headerSize - m_Bytes.size();
    return headerSize + qint64(qFromBigEndian<quint32>(m_Bytes.constData())) - m_Bytes.size();
}

int InstanceFrameReader::add(const QByteArray& bytes)
{
    int taken = 0;
    while (m_State == Incomplete && taken < bytes.size()) {
        // The length is unknown until the header is full, so a portion stops there first. A 6-byte
        // frame with 3 bytes behind it is taken as 4, then 2, and add() returns 6.
        const int part = int(qMin<qint64>(wanted(), bytes.size() - taken));
        m_Bytes.append(bytes.constData() + taken, part);
        taken += part;
        settle();
    }
    return taken;
}

void InstanceFrameReader::settle()
{
    if (m_Bytes.size() < headerSize)
        return;
    const quint32 length = qFromBigEndian<quint32>(m_Bytes.constData());
    // Compared as unsigned before the casts to int below, which a huge length could turn negative.
    // A length of 0 passes and completes at once with an empty message.
    if (length > quint32(m_MaxMessageSize)) {
        m_State = TooLong;
        m_Bytes.clear();
        return;
    }
    if (m_Bytes.size() - headerSize < int(length))
        return;
    QString text;
    if (decodeUtf8(m_Bytes.constData() + headerSize, int(length), &text)) {
        m_State = Complete;
        m_Message = text;
    } else {
        m_State = NotUtf8;
    }
    m_Bytes.clear();
}

QByteArray instanceFrame(const QString& message, int maxMessageSize)
{
    const QByteArray payload = message.toUtf8();
    if (payload.size() > maxMessageSize)
        return QByteArray();
    QByteArray frame(InstanceFrameReader::headerSize, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}
