#pragma once
// The proxy user name and password of the update check as the settings file
// keeps them: Blowfish in 8-bit cipher feedback, keyed from a pass phrase, in
// Base64. Files written by another installation with the same phrase read here,
// and the other way round.
//
//   key      the first 56 bytes of SHA-512 over the phrase's Windows-1251 bytes
//   register starts as the Blowfish encryption of eight zero bytes
//   CFB-8    per byte: encipher the register, XOR its first byte with the plain
//            byte, shift the register left by one byte and append the cipher byte
//   one cipher state serves the user name and then the password
//   padding  a text shorter than 32 characters is lengthened to 33 with blanks
//            and Tabs, so the stored length does not give away a short value
//
// The deciphered values are secrets: keep them out of the log, messages and URLs.
#include <QByteArray>
#include <QString>
#include <functional>

#include <openssl/blowfish.h>

// One cipher state (key and shift register). Clears its key material when freed.
class TProxyCipher {
public:
    explicit TProxyCipher(const QString& phrase);
    ~TProxyCipher();
    TProxyCipher(const TProxyCipher&) = delete;
    TProxyCipher& operator=(const TProxyCipher&) = delete;

    QByteArray Encrypt(const QByteArray& plain);
    QByteArray Decrypt(const QByteArray& cipher);

private:
    unsigned char nextKeyByte();
    BF_KEY key_;
    unsigned char register_[8];
};

// The pair as it is typed and as it is stored.
struct ProxyCredentials {
    QString User;
    QString Password;
};

// Gives one padding character (a blank or a Tab) per call.
using PaddingSource = std::function<QChar()>;
// Blanks and Tabs with equal probability from the system's random source.
PaddingSource RandomPadding();

// The text lengthened to 33 characters when it is shorter than 32; else unchanged.
QString PadProxyValue(const QString& value, const PaddingSource& next);

// Pads both values and enciphers the user name and then the password with one
// cipher state; the results are Base64 texts.
ProxyCredentials EncipherProxyCredentials(const QString& phrase, const ProxyCredentials& plain,
                                          const PaddingSource& padding = RandomPadding());

// Deciphers the stored user name and then the stored password with one cipher
// state; each result loses the characters up to 0x20 at both ends. An empty
// stored text gives an empty value; a text that is not Base64 or was made with
// another phrase gives unreadable characters, as the stored form cannot tell.
ProxyCredentials DecipherProxyCredentials(const QString& phrase, const ProxyCredentials& stored);

// The characters up to 0x20 removed at both ends.
QString TrimControls(const QString& text);
