#include "support/srtp_packets.h"

#include <QList>

#include <bctoolbox/crypto.h>

#include <array>

namespace SrtpPackets {

namespace {

constexpr int KeySize = 16;
constexpr int SaltSize = 14;
constexpr int TagSize = 10;
constexpr int AuthKeySize = 20;
constexpr int RtpHeaderSize = 12;
constexpr quint8 AuthLabel = 0x01;

using Block = std::array<quint8, 16>;

// AES-128 of one block: CFB's first block is the cipher of its IV, added to the input (zero here).
Block aes(const QByteArray& key, const Block& block)
{
    const Block zero {};
    Block out {};
    bctbx_aes128CfbEncrypt(
        reinterpret_cast<const uint8_t*>(key.constData()), block.data(), zero.data(), zero.size(), out.data());
    return out;
}

// A session key of the master key and salt (RFC 3711 4.3.1, key derivation rate 0): the AES counter
// mode's key stream from the salt with the label at its eighth byte.
QByteArray sessionKey(const QByteArray& masterKey, const QByteArray& masterSalt, quint8 label, int size)
{
    Block counter {};
    for (int i = 0; i < SaltSize; ++i)
        counter[size_t(i)] = quint8(masterSalt.at(i));
    counter[7] ^= label;
    QByteArray stream;
    for (quint8 index = 0; stream.size() < size; ++index) {
        counter[15] = index;
        const Block block = aes(masterKey, counter);
        stream.append(reinterpret_cast<const char*>(block.data()), int(block.size()));
    }
    return stream.left(size);
}

QByteArray inlineKey(const QByteArray& cryptoLine)
{
    const int at = cryptoLine.indexOf("inline:");
    if (at < 0)
        return {};
    QByteArray key = cryptoLine.mid(at + 7);
    for (const char end : {'|', ' ', '\r', '\n', ';'}) {
        const int cut = key.indexOf(end);
        if (cut >= 0)
            key.truncate(cut);
    }
    return QByteArray::fromBase64(key);
}

} // namespace

bool isSrtpUnder(const QByteArray& packet, const QByteArray& cryptoLine)
{
    const QByteArray master = inlineKey(cryptoLine);
    if (master.size() < KeySize + SaltSize || packet.size() <= RtpHeaderSize + TagSize
        || !cryptoLine.contains("AES_CM_128_HMAC_SHA1_80"))
        return false;
    const QByteArray authKey = sessionKey(master.left(KeySize), master.mid(KeySize, SaltSize), AuthLabel, AuthKeySize);
    // The authenticated part, then the rollover counter (0).
    QByteArray signedPart = packet.left(packet.size() - TagSize);
    signedPart.append(4, '\0');
    std::array<uint8_t, TagSize> tag {};
    bctbx_hmacSha1(reinterpret_cast<const uint8_t*>(authKey.constData()), size_t(authKey.size()),
        reinterpret_cast<const uint8_t*>(signedPart.constData()), size_t(signedPart.size()), TagSize, tag.data());
    return packet.right(TagSize) == QByteArray(reinterpret_cast<const char*>(tag.data()), TagSize);
}

QByteArray rtpPayload(const QByteArray& packet)
{
    if (packet.size() < RtpHeaderSize)
        return {};
    const int sources = quint8(packet.at(0)) & 0x0f;
    return packet.mid(RtpHeaderSize + 4 * sources);
}

} // namespace SrtpPackets
