#pragma once

#include "zu/crypto/blowfish.h"

#include <QByteArray>
#include <QRandomGenerator>

// A configuration cipher with a fresh random key, for tests that only need a working one.
inline Zu::Crypto::Blowfish randomCipher()
{
    QByteArray key(int(Zu::Crypto::Blowfish::MaxKeySize), Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / int(sizeof(quint32)));
    Zu::Crypto::Blowfish cipher;
    cipher.Initialize(Zu::Bytes::Copy(key.constData(), size_t(key.size())), Zu::Crypto::Blowfish::CBC);
    return cipher;
}
