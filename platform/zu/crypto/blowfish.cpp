/*
 * Encrypts and decrypts whole byte strings with libgcrypt's Blowfish in CBC mode, putting a fresh
 * IV in front of each ciphertext. Initialize tries the key on a temporary handle and stores it
 * only if that succeeds; a stored length of 0 marks an object without a key. Encrypt and Decrypt
 * each open their own handle from the stored key, so no cipher state carries over between calls.
 * Failures are logged and give an empty result.
 */
#include "zu/crypto/blowfish.h"

#include "zu/core/logging/logging.h"

#include <QByteArray>

#include <gcrypt.h>

#include <climits>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Zu {
namespace Crypto {

namespace {

// libgcrypt wants its version check before any other call, once per process. Secure memory is
// off: the key lives in ordinary memory in this class anyway.
bool libraryReady()
{
    // The function-local static runs the set-up once, and concurrent first callers wait for it.
    // The result is kept, so a failed version check is not retried.
    static const bool ready = [] {
        if (!gcry_check_version(GCRYPT_VERSION)) {
            ZU_LOG_ERROR << "libgcrypt is older than" << GCRYPT_VERSION;
            return false;
        }
        // Another component may have finished the set-up already; it must not be redone then.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    return ready;
}

struct HandleCloser
{
    void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, HandleCloser>;

// A CBC handle with the key set, or null.
Handle openCipher(const unsigned char* key, size_t keySize)
{
    if (!libraryReady())
        return nullptr;
    gcry_cipher_hd_t raw = nullptr;
    gcry_error_t error = gcry_cipher_open(&raw, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, 0);
    if (error) {
        ZU_LOG_ERROR << "Blowfish: cannot open the cipher:" << gcry_strerror(error);
        return nullptr;
    }
    // The closer takes ownership before the key is set, so a refused key still closes the handle.
    Handle handle(raw);
    error = gcry_cipher_setkey(raw, key, keySize);
    if (error) {
        ZU_LOG_ERROR << "Blowfish: key refused:" << gcry_strerror(error);
        return nullptr;
    }
    return handle;
}

} // namespace

Blowfish::~Blowfish()
{
    clear();
}

void Blowfish::clear()
{
    // volatile keeps the compiler from dropping the wipe of memory about to die.
    volatile unsigned char* key = m_Key;
    for (size_t i = 0; i < MaxKeySize; ++i)
        key[i] = 0;
    m_KeySize = 0;
}

bool Blowfish::Initialize(const Zu::Bytes& key, Mode mode)
{
    // Wiping first means a failed call leaves no earlier key usable: with the length at 0, Encrypt
    // and Decrypt refuse to work.
    clear();
    if (mode != CBC) {
        ZU_LOG_ERROR << "Blowfish: unknown mode" << int(mode);
        return false;
    }
    if (key.isEmpty() || key.size() > MaxKeySize) {
        ZU_LOG_ERROR << "Blowfish: key of" << key.size() << "bytes, expected 1 to" << MaxKeySize;
        return false;
    }
    // Let libgcrypt judge the key (it refuses weak ones) before accepting it.
    if (!openCipher(reinterpret_cast<const unsigned char*>(key.data()), key.size()))
        return false;
    std::memcpy(m_Key, key.data(), key.size());
    m_KeySize = key.size();
    return true;
}

Zu::Bytes Blowfish::Encrypt(const Zu::Bytes& plain) const
{
    if (m_KeySize == 0) {
        ZU_LOG_ERROR << "Blowfish: encrypting without a key";
        return Zu::Bytes();
    }
    // The buffer adds 8 bytes of IV and at most 8 of padding, so this limit keeps its size within
    // an int.
    if (plain.size() > size_t(INT_MAX) - 2 * BlockSize) {
        ZU_LOG_ERROR << "Blowfish: input too large";
        return Zu::Bytes();
    }
    Handle handle = openCipher(m_Key, m_KeySize);
    if (!handle)
        return Zu::Bytes();

    // Aligned input gets a whole extra block, so there is always a pad to remove: 5 bytes give pad
    // 3 and a 16-byte buffer, 8 bytes give pad 8 and 24. The buffer starts filled with the pad
    // value; the IV and input then overwrite all but the tail.
    const int pad = int(BlockSize - plain.size() % BlockSize);
    QByteArray buffer(int(BlockSize + plain.size()) + pad, char(pad));
    char* iv = buffer.data();
    gcry_create_nonce(iv, BlockSize);
    if (!plain.isEmpty())
        std::memcpy(iv + BlockSize, plain.data(), plain.size());

    gcry_error_t error = gcry_cipher_setiv(handle.get(), iv, BlockSize);
    // A null input of length 0 makes libgcrypt encrypt in place, leaving the IV ahead of the
    // ciphertext.
    if (!error)
        error = gcry_cipher_encrypt(handle.get(), iv + BlockSize, size_t(buffer.size()) - BlockSize, nullptr, 0);
    if (error) {
        ZU_LOG_ERROR << "Blowfish: encryption failed:" << gcry_strerror(error);
        return Zu::Bytes();
    }
    return Zu::Bytes::Copy(buffer.constData(), size_t(buffer.size()));
}

Zu::Bytes Blowfish::Decrypt(const Zu::Bytes& cipher) const
{
    if (m_KeySize == 0) {
        ZU_LOG_ERROR << "Blowfish: decrypting without a key";
        return Zu::Bytes();
    }
    if (cipher.size() < 2 * BlockSize || cipher.size() % BlockSize != 0 || cipher.size() > size_t(INT_MAX)) {
        ZU_LOG_ERROR << "Blowfish: not a ciphertext of" << cipher.size() << "bytes";
        return Zu::Bytes();
    }
    Handle handle = openCipher(m_Key, m_KeySize);
    if (!handle)
        return Zu::Bytes();

    const size_t size = cipher.size() - BlockSize;
    QByteArray plain(int(size), Qt::Uninitialized);
    gcry_error_t error = gcry_cipher_setiv(handle.get(), cipher.data(), BlockSize);
    if (!error)
        error = gcry_cipher_decrypt(handle.get(), plain.data(), size, cipher.data() + BlockSize, size);
    if (error) {
        ZU_LOG_ERROR << "Blowfish: decryption failed:" << gcry_strerror(error);
        return Zu::Bytes();
    }

    // The size is at least 8 here, so a pad of up to 8 cannot reach before the start. With size 8
    // and a last byte of 3, the last three bytes must all be 3 and the first 5 are returned.
    const unsigned pad = static_cast<unsigned char>(plain.at(int(size) - 1));
    bool padded = pad >= 1 && pad <= BlockSize;
    for (unsigned i = 1; padded && i <= pad; ++i)
        padded = static_cast<unsigned char>(plain.at(int(size - i))) == pad;
    if (!padded) {
        ZU_LOG_ERROR << "Blowfish: bad padding (wrong key or damaged data)";
        return Zu::Bytes();
    }
    return Zu::Bytes::Copy(plain.constData(), size - pad);
}

} // namespace Crypto
} // namespace Zu
