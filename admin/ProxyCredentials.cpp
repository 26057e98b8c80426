// The low-level Blowfish calls of OpenSSL 3 are deprecated but need no provider;
// the EVP cipher "BF-ECB" would need the legacy provider loaded at run time.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "ProxyCredentials.h"

#include "platform/text/Cp1251.h"

#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

TProxyCipher::TProxyCipher(const QString& phrase)
{
    QByteArray bytes = text::toCp1251(phrase);
    unsigned char digest[SHA512_DIGEST_LENGTH];
    SHA512(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), digest);
    // Blowfish takes a key of at most 56 bytes, so the last 8 bytes of the 64-byte digest go
    // unused.
    BF_set_key(&key_, 56, digest);
    std::memset(register_, 0, sizeof register_);
    // Encrypting in place turns the zero register into the starting vector. Encrypting and
    // decrypting with the same phrase therefore start from the same register.
    BF_ecb_encrypt(register_, register_, &key_, BF_ENCRYPT);
    // The digest and the phrase's bytes are wiped so the key material does not stay in freed
    // memory.
    OPENSSL_cleanse(digest, sizeof digest);
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

TProxyCipher::~TProxyCipher()
{
    OPENSSL_cleanse(&key_, sizeof key_);
    OPENSSL_cleanse(register_, sizeof register_);
}

unsigned char TProxyCipher::nextKeyByte()
{
    unsigned char block[8];
    // The register is read here but not changed; the caller shifts it after using the key byte, so
    // each key byte depends on the previous cipher bytes.
    BF_ecb_encrypt(register_, block, &key_, BF_ENCRYPT);
    const unsigned char b = block[0];
    OPENSSL_cleanse(block, sizeof block);
    return b;
}

QByteArray TProxyCipher::Encrypt(const QByteArray& plain)
{
    QByteArray out(plain.size(), '\0');
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // The key byte must be drawn before the shift below, because it comes from the register as
        // it stood before this byte.
        const unsigned char c = nextKeyByte() ^ static_cast<unsigned char>(plain[i]);
        std::memmove(register_, register_ + 1, 7);
        register_[7] = c;
        out[i] = char(c);
    }
    return out;
}

QByteArray TProxyCipher::Decrypt(const QByteArray& cipher)
{
    QByteArray out(cipher.size(), '\0');
    // The output is as long as the input, and the register state carries on into the next call.
    for (qsizetype i = 0; i < cipher.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cipher[i]);
        out[i] = char(nextKeyByte() ^ c);
        std::memmove(register_, register_ + 1, 7);
        // The register takes the incoming cipher byte, the same byte Encrypt appended, so both
        // sides stay in step.
        register_[7] = c;
    }
    return out;
}

PaddingSource RandomPadding()
{
    return [] { return QRandomGenerator::system()->bounded(2) ? QChar(u'\t') : QChar(u' '); };
}

QString PadProxyValue(const QString& value, const PaddingSource& next)
{
    QString padded = value;
    // A 5-character value gains 28 padding characters and a 31-character one gains 2, both
    // reaching 33. A 32-character value stays 32, and an empty value becomes 33 padding
    // characters.
    if (padded.size() < 32)
        while (padded.size() < 33)
            padded += next();
    return padded;
}

QString TrimControls(const QString& text)
{
    qsizetype first = 0, last = text.size();
    // Blanks and Tabs are at most 0x20, so the padding is removed here. Blanks a value had at
    // either end are removed with it.
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

namespace {

QString encipher(TProxyCipher& cipher, const QString& value, const PaddingSource& padding)
{
    QByteArray plain = text::toCp1251(PadProxyValue(value, padding));
    const QByteArray sealed = cipher.Encrypt(plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(sealed.toBase64());
}

QString decipher(TProxyCipher& cipher, const QString& stored)
{
    // Characters outside the Base64 alphabet are skipped, as a lenient decoder does.
    QByteArray plain = cipher.Decrypt(QByteArray::fromBase64(stored.toLatin1()));
    // The trim comes after the Windows-1251 decoding, so it works on characters, not bytes.
    const QString value = TrimControls(text::fromCp1251(plain));
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return value;
}

} // namespace

ProxyCredentials EncipherProxyCredentials(const QString& phrase, const ProxyCredentials& plain,
                                          const PaddingSource& padding)
{
    // A fresh cipher for each call, with the user name before the password. Deciphering must use
    // the same order, as the register carries over from one value to the next.
    TProxyCipher cipher(phrase);
    ProxyCredentials stored;
    stored.User = encipher(cipher, plain.User, padding);
    stored.Password = encipher(cipher, plain.Password, padding);
    return stored;
}

ProxyCredentials DecipherProxyCredentials(const QString& phrase, const ProxyCredentials& stored)
{
    TProxyCipher cipher(phrase);
    ProxyCredentials plain;
    plain.User = decipher(cipher, stored.User);
    plain.Password = decipher(cipher, stored.Password);
    return plain;
}
