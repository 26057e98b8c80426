// The stored proxy credentials: the known stored form, and further cases against a
// reference built from other tools (the openssl program for the key, OpenSSL's
// EVP interface for the Blowfish block, the base64 program for the text).
#include "admin/ProxyCredentials.h"
#include "platform/text/Cp1251.h"

#include <QProcess>
#include <memory>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The expected texts in TheKnownStoredForm hold only for this phrase.
const QString DefaultPhrase = QStringLiteral("qR!&@tZ7^");

// Writes input to the tool's stdin and returns its stdout. If the program does not start within
// ten seconds, the result is empty, and the digest size check or the comparison then fails.
QByteArray runTool(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    // Closing stdin marks the end of input, which openssl dgst and base64 wait for before they
    // write.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

// Blowfish of one block through the EVP interface (needs the legacy provider).
class EvpBlowfish {
public:
    // Loading one provider explicitly keeps the default one from loading by itself, so both are
    // loaded. The key length is set between the two init calls because Blowfish starts at 16 bytes
    // and the 56-byte key needs the longer length first. With padding off, one update turns 8
    // bytes into 8.
    explicit EvpBlowfish(const QByteArray& key)
    {
        legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
        default_ = OSSL_PROVIDER_load(nullptr, "default");
        cipher_ = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
        ctx_ = EVP_CIPHER_CTX_new();
        if (!cipher_ || !ctx_)
            return;
        // ok_ stays false if any step fails; reference() checks it.
        ok_ = EVP_EncryptInit_ex(ctx_, cipher_, nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_set_key_length(ctx_, key.size()) == 1
              && EVP_EncryptInit_ex(ctx_, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    nullptr) == 1
              && EVP_CIPHER_CTX_set_padding(ctx_, 0) == 1;
    }
    // Both free calls accept null, so a half-built object can still be destroyed.
    ~EvpBlowfish()
    {
        EVP_CIPHER_CTX_free(ctx_);
        EVP_CIPHER_free(cipher_);
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
        if (default_)
            OSSL_PROVIDER_unload(default_);
    }
    bool ok() const { return ok_; }
    QByteArray block(const QByteArray& in)
    {
        QByteArray out(8, '\0');
        int len = 0;
        EVP_EncryptUpdate(ctx_, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(in.constData()), 8);
        return out;
    }

private:
    OSSL_PROVIDER *legacy_ = nullptr, *default_ = nullptr;
    EVP_CIPHER* cipher_ = nullptr;
    EVP_CIPHER_CTX* ctx_ = nullptr;
    bool ok_ = false;
};

// The stored pair as computed by the reference road, for already padded texts.
ProxyCredentials reference(const QString& phrase, const QString& paddedUser, const QString& paddedPassword)
{
    // SHA-512 of the phrase in CP1251 gives 64 bytes; the first 56 bytes (448 bits, Blowfish's
    // longest key) become the key.
    const QByteArray digest = runTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha512"),
                                                                  QStringLiteral("-binary")},
                                      text::toCp1251(phrase));
    EXPECT_EQ(digest.size(), 64);
    EvpBlowfish bf(digest.left(56));
    EXPECT_TRUE(bf.ok());
    // The register starts as the encrypted all-zero block.
    QByteArray reg = bf.block(QByteArray(8, '\0'));
    // This is 8-bit CFB. For each byte, the register is encrypted and the first byte of the result
    // is XORed with the plain byte. The register then drops its first byte and takes the cipher
    // byte at its end.
    const auto cfb8 = [&](const QByteArray& plain) {
        QByteArray out;
        for (char p : plain) {
            const char c = char(bf.block(reg)[0] ^ p);
            reg = reg.mid(1) + c;
            out += c;
        }
        // -w0 keeps the whole text on one unwrapped line.
        return QString::fromLatin1(runTool(QStringLiteral("base64"), {QStringLiteral("-w0")}, out));
    };
    ProxyCredentials r;
    // reg is captured by reference, so the password continues from the register the user name
    // left.
    r.User = cfb8(text::toCp1251(paddedUser));
    r.Password = cfb8(text::toCp1251(paddedPassword));
    return r;
}

// Blank, Tab, blank, Tab, ...
PaddingSource alternating()
{
    // The count lives in a shared_ptr, so copies of the returned function share one sequence:
    // calls 0, 1 and 2 give blank, Tab, blank.
    auto n = std::make_shared<int>(0);
    return [n] { return (*n)++ % 2 ? QChar(u'\t') : QChar(u' '); };
}

TEST(ProxyCredentials, TheKnownStoredForm)
{
    // An all-blank padding source makes the result fixed, so the stored texts can be compared
    // exactly.
    const ProxyCredentials stored = EncipherProxyCredentials(
        DefaultPhrase, {QStringLiteral("proxyuser"), QStringLiteral("Secret#1")}, [] { return QChar(u' '); });
    EXPECT_EQ(stored.User, QStringLiteral("9Q24+7weUW0gKnrdU3YFeSayIe39KKJ0l2j/xwoXaQkF"));
    EXPECT_EQ(stored.Password, QStringLiteral("jMNuWEz23W1JZdQaoVsv/TZSHBW2PCNf2encu59D9f2T"));
    const ProxyCredentials back = DecipherProxyCredentials(DefaultPhrase, stored);
    EXPECT_EQ(back.User, QStringLiteral("proxyuser"));
    EXPECT_EQ(back.Password, QStringLiteral("Secret#1"));
}

TEST(ProxyCredentials, AgreesWithTheReferenceAndReadsBack)
{
    // 26 letters and 6 digits make exactly 32 characters.
    const QString thirtyTwo = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    struct Case {
        const char* label;
        QString phrase, user, password;
        // This is the length of the stored user text. A padded 33-byte value gives 44 base64
        // characters; a 64-character value gives 88.
        int storedLength;
    };
    const Case cases[] = {
        {"empty values", DefaultPhrase, QString(), QString(), 44},
        {"32 characters are not padded", DefaultPhrase, thirtyTwo, thirtyTwo + QStringLiteral("67"), 44},
        {"31 characters get two", DefaultPhrase, thirtyTwo.left(31), QStringLiteral("x"), 44},
        {"Cyrillic name and phrase", QStringLiteral("Пароль-фраза№1"), QStringLiteral("Иванов"),
         QStringLiteral("пароль"), 44},
        {"longer values", QStringLiteral("another phrase"), thirtyTwo + thirtyTwo, QStringLiteral("p"), 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh alternating source, used for the user name and then the password, must give the
        // same padding characters that Encipher drew.
        const ProxyCredentials stored = EncipherProxyCredentials(c.phrase, {c.user, c.password}, alternating());
        const PaddingSource pad = alternating();
        const QString paddedUser = PadProxyValue(c.user, pad);
        const QString paddedPassword = PadProxyValue(c.password, pad);
        const ProxyCredentials ref = reference(c.phrase, paddedUser, paddedPassword);
        EXPECT_EQ(stored.User, ref.User);
        EXPECT_EQ(stored.Password, ref.Password);
        EXPECT_EQ(stored.User.size(), c.storedLength);
        const ProxyCredentials back = DecipherProxyCredentials(c.phrase, stored);
        EXPECT_EQ(back.User, c.user);
        EXPECT_EQ(back.Password, c.password);
    }
}

TEST(ProxyCredentials, PaddingIsAppendedOnlyBelowThirtyTwoCharacters)
{
    const auto blank = [] { return QChar(u' '); };
    // Values below 32 characters are filled to 33: empty gets 33 blanks, "ab" gets 31, and a
    // 31-character value gets two. Values of 32 characters stay as they are.
    EXPECT_EQ(PadProxyValue(QString(), blank), QString(33, u' '));
    EXPECT_EQ(PadProxyValue(QStringLiteral("ab"), blank), QStringLiteral("ab") + QString(31, u' '));
    EXPECT_EQ(PadProxyValue(QString(31, u'x'), blank).size(), 33);
    EXPECT_EQ(PadProxyValue(QString(32, u'x'), blank), QString(32, u'x'));
    // RandomPadding draws only blanks and Tabs, so removing both leaves nothing.
    QString drawn = PadProxyValue(QString(), RandomPadding());
    drawn.remove(u' ').remove(u'\t');
    EXPECT_TRUE(drawn.isEmpty());
}

TEST(ProxyCredentials, ThePasswordNeedsTheStateTheUserNameLeft)
{
    const QString password = QStringLiteral("0123456789abcdefghij");
    const ProxyCredentials stored =
        EncipherProxyCredentials(DefaultPhrase, {QStringLiteral("user"), password}, [] { return QChar(u' '); });
    // A fresh cipher starts from the encrypted zero block, not from the register left by the
    // 33-byte padded user name.
    TProxyCipher fresh(DefaultPhrase);
    const QByteArray alone = fresh.Decrypt(QByteArray::fromBase64(stored.Password.toLatin1()));
    // The password has 20 characters, so padding adds 13 blanks to make 33.
    const QByteArray plain = PadProxyValue(password, [] { return QChar(u' '); }).toLatin1();
    ASSERT_EQ(alone.size(), plain.size());
    // The first 8 bytes are decrypted under the wrong register, so each one differs. After 8
    // cipher bytes the register holds only cipher text, and the rest decrypts correctly.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(alone[i], plain[i]) << "byte " << i;
    EXPECT_EQ(alone.mid(8), plain.mid(8)); // 8-bit feedback catches up after one register
}

TEST(ProxyCredentials, SavingTwiceGivesOtherTextsForTheSameValues)
{
    const ProxyCredentials plain{QStringLiteral("proxyuser  "), QStringLiteral("Secret#1")};
    // Without a padding source the padding changes between calls, so the same values give other
    // stored texts.
    const ProxyCredentials a = EncipherProxyCredentials(DefaultPhrase, plain);
    const ProxyCredentials b = EncipherProxyCredentials(DefaultPhrase, plain);
    EXPECT_NE(a.User, b.User);
    EXPECT_NE(a.Password, b.Password);
    for (const ProxyCredentials& s : {a, b}) {
        const ProxyCredentials back = DecipherProxyCredentials(DefaultPhrase, s);
        // Trailing blanks are cut on reading, including the ones that were part of the user name
        // itself.
        EXPECT_EQ(back.User, QStringLiteral("proxyuser")); // trailing blanks are not kept
        EXPECT_EQ(back.Password, QStringLiteral("Secret#1"));
    }
}

TEST(ProxyCredentials, StoredTextsThatAreEmptyNotBase64OrOfAnotherPhrase)
{
    // Empty stored texts read back as empty values.
    EXPECT_EQ(DecipherProxyCredentials(DefaultPhrase, {}).User, QString());
    EXPECT_EQ(DecipherProxyCredentials(DefaultPhrase, {}).Password, QString());
    const ProxyCredentials junk =
        DecipherProxyCredentials(DefaultPhrase, {QStringLiteral("@@ not * base64 !!"), QStringLiteral("%%%")});
    // Text that is not base64 only has to yield something other than itself.
    EXPECT_NE(junk.User, QStringLiteral("@@ not * base64 !!"));
    const ProxyCredentials stored = EncipherProxyCredentials(DefaultPhrase, {QStringLiteral("u"), QStringLiteral("p")});
    const ProxyCredentials other = DecipherProxyCredentials(QStringLiteral("other"), stored);
    // Another phrase gives another key, so the name does not come back.
    EXPECT_NE(other.User, QStringLiteral("u"));
    // Leading and trailing blanks and control characters (Tab, 0x01, 0x1F, newline) are cut; the
    // blank inside stays.
    EXPECT_EQ(TrimControls(QStringLiteral("\t\x01 a b\x1f \n")), QStringLiteral("a b"));
}

} // namespace
