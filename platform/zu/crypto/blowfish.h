#pragma once

#include "zu/bytes.h"

#include <cstddef>

namespace Zu {
namespace Crypto {

// Blowfish (libgcrypt) over whole byte strings. A value type: copies share nothing and each
// wipes its copy of the key when destroyed.
//
// Mode CBC (the value 2) writes a random 8-byte IV followed by the CBC ciphertext of the input
// padded as PKCS#7 (1 to 8 bytes, each holding the pad length), so the output is 16 to 23
// bytes longer than an 8-aligned input would suggest and two encryptions of the same text
// differ. There is no authentication: a wrong key or damaged ciphertext is caught by the
// padding check only most of the time, so callers must still validate what they decipher.
class Blowfish
{
public:
    // The values are fixed: callers and stored data use the number. 0 and 1 are unassigned.
    enum Mode { CBC = 2 };

    static constexpr size_t MaxKeySize = 56;
    static constexpr size_t BlockSize = 8;

    Blowfish() = default;
    Blowfish(const Blowfish& other) = default;
    Blowfish& operator=(const Blowfish& other) = default;
    ~Blowfish();

    // Keys of 1 to 56 bytes. False (and the cipher unusable) for another size, an unknown mode,
    // a key that libgcrypt refuses or when libgcrypt cannot be set up.
    bool Initialize(const Zu::Bytes& key, Mode mode);

    // Empty with an error record when the cipher is not initialised.
    Zu::Bytes Encrypt(const Zu::Bytes& plain) const;
    // Empty with an error record when the cipher is not initialised or the input is not a
    // ciphertext of this mode: shorter than two blocks, not whole blocks, or bad padding.
    Zu::Bytes Decrypt(const Zu::Bytes& cipher) const;

private:
    void clear();

    unsigned char m_Key[MaxKeySize] = {};
    size_t m_KeySize = 0;
};

} // namespace Crypto
} // namespace Zu
