#pragma once

#include <QByteArray>
#include <QString>

// Text between the test and its peer processes: hex of the UTF-16 code units, so that every
// character (NUL, line breaks, a byte order mark) arrives as it was, untouched by any decoder.
inline QByteArray toPeerText(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2).toHex();
}

inline QString fromPeerText(const QByteArray& hex)
{
    const QByteArray units = QByteArray::fromHex(hex);
    return QString(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2);
}
