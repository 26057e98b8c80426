// Prints, each as the least and the median of several rounds:
//  - one update check (descriptor up to date) against a local HTTP server on
//    127.0.0.1, beside a minimal client: a bare QNetworkAccessManager GET of the
//    same descriptor waited for in an event loop;
//  - enciphering and deciphering the proxy pair 1000 times, beside the same
//    cipher work done on OpenSSL alone (see opensslPairs).
#include "admin/AppUpdateUnit.h"
#include "admin/ProxyCredentials.h"
#include "bench/BenchSupport.h"
#include "core/MainFormUnit.h"
#include "core/appUtil.h"
#include "tests/support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>

namespace {

// Each timed figure is the least and the median of these rounds; the cipher part runs its own 5
// rounds of kCipherPairs pairs.
constexpr int kRounds = 15;
constexpr int kCipherPairs = 1000;

// The ratio is the program's median over the floor's, so 2.00 means the program took twice the
// floor's time.
void print(const char* what, const bench::Figures& program, const bench::Figures& floor)
{
    std::printf("%-34s program min %8.3f ms median %8.3f ms | floor min %8.3f ms median %8.3f ms | ratio %.2f\n",
                what, program.min, program.median, floor.min, floor.median, program.median / floor.median);
}

// The body the local server answers; the bare GET must return it byte for byte, and the program's
// check must report up to date against it.
const QByteArray kDescriptor = "[Tessaro]\r\nVersion=0.0.0.1\r\n";

// Times one GET from the request to the body read, with the connection cache cleared, so each
// round opens a new connection instead of reusing a kept one.
double bareGet(QNetworkAccessManager& manager, const QUrl& url)
{
    QElapsedTimer t;
    t.start();
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray body = reply->readAll();
    delete reply;
    manager.clearConnectionCache();
    const double ms = t.nsecsElapsed() / 1e6;
    // Checked after the time is taken, so the comparison is not counted.
    bench::check(body == kDescriptor, QStringLiteral("the floor fetched the descriptor"));
    return ms;
}

// The same work on OpenSSL alone: per pair and direction the SHA-512 key, the
// register from a zero block, and CFB-8 over the padded bytes, one EVP "BF-ECB"
// block per byte (OpenSSL has no Blowfish CFB-8 of its own); no Base64, no text.
double opensslPairs(const QByteArray& user, const QByteArray& password)
{
    // Blowfish lives in OpenSSL 3's legacy provider, and loading that one explicitly would leave
    // the default provider unloaded unless it is loaded too; both loads stay outside the timer.
    OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER_load(nullptr, "default");
    const QByteArray phrase = "qR!&@tZ7^";
    EVP_CIPHER* ecb = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
    if (!ecb)
        return -1;
    QElapsedTimer t;
    t.start();
    int len = 0;
    // Volatile, so the XORs of the keystream are kept and cannot be optimised away.
    volatile unsigned char sink = 0;
    for (int i = 0; i < kCipherPairs; ++i) {
        for (int decrypt : {0, 1}) {
            unsigned char digest[64];
            // The key is hashed again for each pair and direction, inside the timer, so the floor
            // does the same amount of hashing as one call per pair would.
            SHA512(reinterpret_cast<const unsigned char*>(phrase.constData()), size_t(phrase.size()), digest);
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            // The order is needed: the cipher is bound first, then the key length is raised to 56
            // bytes, and only then is the key given, so the first 56 of the digest's 64 bytes are
            // used.
            EVP_EncryptInit_ex(ctx, ecb, nullptr, nullptr, nullptr);
            EVP_CIPHER_CTX_set_key_length(ctx, 56);
            EVP_EncryptInit_ex(ctx, nullptr, nullptr, digest, nullptr);
            // With no padding, each 8-byte update gives one whole block at once.
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            unsigned char reg[8] = {0}, block[8];
            // The register starts as the encryption of a zero block.
            EVP_EncryptUpdate(ctx, reg, &len, reg, 8);
            for (const QByteArray* text : {&user, &password})
                for (char ch : *text) {
                    EVP_EncryptUpdate(ctx, block, &len, reg, 8);
                    const unsigned char in = static_cast<unsigned char>(ch);
                    // Decrypting shifts in the input byte, encrypting the output; for an input of
                    // 0x41 and a keystream byte of 0x0F, encryption shifts in 0x4E and decryption
                    // 0x41.
                    const unsigned char c = decrypt ? in : static_cast<unsigned char>(block[0] ^ in);
                    sink = sink ^ static_cast<unsigned char>(block[0] ^ in);
                    std::memmove(reg, reg + 1, 7);
                    reg[7] = c;
                }
            EVP_CIPHER_CTX_free(ctx);
        }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    EVP_CIPHER_free(ecb);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing_support::LocalHttpServer server;
    server.answer("/tessaro.ini", testing_support::LocalHttpServer::status(200, kDescriptor));
    UpdateServURI = server.url(QStringLiteral("/tessaro.ini"));
    UpdateServIsProxy = false;
    UpdateServCryptPhrase = QStringLiteral("qR!&@tZ7^");

    TAppUpdate update;
    QNetworkAccessManager bare;
    // No proxy on the bare side, as UpdateServIsProxy is false for the program's check.
    bare.setProxy(QNetworkProxy::NoProxy);
    std::vector<double> program, floor;
    // An untimed warm-up of both sides, so the first timed round does not pay for first-use setup.
    update.CheckUpdate(); // warm-up of both roads
    bareGet(bare, QUrl(UpdateServURI));
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        // Cleared so the check below can only see this round's message.
        UpdateMessage.clear();
        update.CheckUpdate();
        program.push_back(t.nsecsElapsed() / 1e6);
        bench::check(UpdateMessage == UpToDateMessage, QStringLiteral("the program's check found the program up to date"));
        floor.push_back(bareGet(bare, QUrl(UpdateServURI)));
    }
    print("update check (up to date)", bench::summarize(program), bench::summarize(floor));

    const QString user = QStringLiteral("proxyuser"), password = QStringLiteral("Secret#1");
    const QByteArray paddedUser = PadProxyValue(user, [] { return QChar(u' '); }).toLatin1();
    const QByteArray paddedPassword = PadProxyValue(password, [] { return QChar(u' '); }).toLatin1();
    program.clear();
    floor.clear();
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        int roundTrips = 0;
        for (int i = 0; i < kCipherPairs; ++i) {
            const ProxyCredentials stored = EncipherProxyCredentials(UpdateServCryptPhrase, {user, password});
            const ProxyCredentials back = DecipherProxyCredentials(UpdateServCryptPhrase, stored);
            // The bool adds 1 only when both fields came back equal.
            roundTrips += back.User == user && back.Password == password;
        }
        program.push_back(t.nsecsElapsed() / 1e6);
        bench::checkSame(QStringLiteral("proxy pairs that came back as stored"), roundTrips, kCipherPairs);
        floor.push_back(opensslPairs(paddedUser, paddedPassword));
        // A negative figure means BF-ECB could not be fetched.
        bench::check(floor.back() >= 0, QStringLiteral("OpenSSL has the Blowfish cipher"));
    }
    print("proxy pair x1000 (both ways)", bench::summarize(program), bench::summarize(floor));
    return bench::exitStatus();
}
