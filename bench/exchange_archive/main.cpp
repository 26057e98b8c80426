// Prints, for 100 generated passport folders (one "Passport.xml" of about 40 KB
// each), the time of writing the archive and of extracting it through
// ExchangeArchive (codes checked, a new file renamed over the target; the listing
// checked, the extracted tree walked) beside 7-Zip alone with the same switches
// and the password typed in, measured in the same run, and the ratios.
#include "bench/BenchSupport.h"
#include "register/ExchangeArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kPassports = 100;
constexpr int kRounds = 5;
// The password given both to ExchangeArchive and, on standard input, to every 7zz run.
const QString kPass = QStringLiteral("Kw719Ve#3");

// Runs 7zz with args in workDir (the current folder when empty) and answers its password prompt
// with kPass and a newline. It returns true only on a normal exit with code 0; otherwise it prints
// the arguments to stderr.
bool sevenZip(const QStringList& args, const QString& workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs under a fixed UTF-8 C locale whatever locale the caller has.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("7zz"), args);
    p.write(kPass.toUtf8() + '\n');
    p.closeWriteChannel();
    // A -1 timeout waits without limit, so a 7zz that never ends stops the run here.
    p.waitForFinished(-1);
    // The merged output is read and dropped, so nothing of 7zz's own reaches the report.
    p.readAll();
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    std::fprintf(stderr, "7zz failed: %s\n", qPrintable(args.join(' ')));
    return false;
}

// The passport files extracted into a folder.
int passportFiles(const QString& folder)
{
    // Only code folders holding a non-empty Passport.xml count; a missing file has size 0 and adds
    // nothing.
    int n = 0;
    for (const QString& code : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        n += QFileInfo(folder + QLatin1Char('/') + code + QStringLiteral("/Passport.xml")).size() > 0 ? 1 : 0;
    return n;
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    // Nanoseconds to milliseconds, e.g. 2,500,000 ns gives 2.5 ms.
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    QStringList codes;
    for (int i = 0; i < kPassports; ++i) {
        // Codes are i + 1 in hex, zero-padded to 32 digits and upper-cased, e.g. i = 9 gives 31
        // zeros then "A".
        const QString code = QStringLiteral("%1").arg(i + 1, 32, 16, QLatin1Char('0')).toUpper();
        codes << code;
        QDir().mkpath(work + QLatin1Char('/') + code);
        QFile f(work + QLatin1Char('/') + code + QStringLiteral("/Passport.xml"));
        f.open(QIODevice::WriteOnly);
        QByteArray xml = "<PASSPORT PassportUUID=\"" + code.toUtf8() + "\"><ATTR_VAL>";
        // ATTR elements are added until the buffer holds at least 40000 bytes, so each file is
        // slightly over that once the closing tags follow.
        for (int a = 0; xml.size() < 40000; ++a)
            xml += "<ATTR><VERSION>" + QByteArray::number(a) + "</VERSION><VAL>Значение " + QByteArray::number(a) +
                   "</VAL></ATTR>";
        f.write(xml + "</ATTR_VAL></PASSPORT>");
    }
    QStringList patterns;
    // The patterns name each code folder's contents relative to work, which is 7zz's working
    // folder for the write.
    for (const QString& c : codes)
        patterns << c + QStringLiteral("/*");

    std::vector<double> ourWrite, ourExtract, floorWrite, floorExtract;
    bool complete = true; // every round packed and extracted every passport, on both sides
    const ExchangeArchive archive(kPass);
    for (int round = 0; round < kRounds; ++round) {
        // ExchangeArchive writes the same path every round, while 7zz gets a new name per round,
        // because 7z's "a" command adds to an archive that already exists.
        const QString ours = dir.filePath(QStringLiteral("ours.z"));
        const QString bare = dir.filePath(QStringLiteral("bare%1.z").arg(round));
        ourWrite.push_back(timed([&] { archive.write(ours, work, codes); }));
        floorWrite.push_back(timed([&] {
            // Store only (-mx0), non-solid, headers not encrypted, -p without a value so the
            // password is prompted for, no progress display, and "--" ending the switches.
            sevenZip(QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx0"),
                                 QStringLiteral("-ms=off"), QStringLiteral("-mhe=off"), QStringLiteral("-p"),
                                 QStringLiteral("-bd"), QStringLiteral("--"), bare} +
                         patterns,
                     work);
        }));
        const QString outOurs = dir.filePath(QStringLiteral("x-ours%1").arg(round));
        const QString outBare = dir.filePath(QStringLiteral("x-bare%1").arg(round));
        ourExtract.push_back(timed([&] { archive.extract(ours, outOurs); }));
        floorExtract.push_back(timed([&] {
            // No working folder is needed here: -o names the output folder and -y answers yes to
            // any prompt.
            sevenZip({QStringLiteral("x"), QStringLiteral("-t7z"), QStringLiteral("-bd"), QStringLiteral("-y"),
                      QStringLiteral("-o") + outBare, QStringLiteral("--"), bare},
                     {});
        }));
        const int oursOut = passportFiles(outOurs), bareOut = passportFiles(outBare);
        // A short count marks the run failed but the round's times are still kept.
        if (oursOut != kPassports || bareOut != kPassports) {
            std::fprintf(stderr, "round %d: %d passports extracted by ExchangeArchive, %d by 7zz alone, of %d\n", round,
                         oursOut, bareOut, kPassports);
            complete = false;
        }
        // The extracted trees go so the next round extracts into empty folders; the archives stay
        // until dir is destroyed.
        QDir(outOurs).removeRecursively();
        QDir(outBare).removeRecursively();
    }
    const auto print = [](const char* what, const std::vector<double>& ours, const std::vector<double>& floor) {
        const bench::Figures o = bench::summarize(ours), f = bench::summarize(floor);
        std::printf("%-32s ExchangeArchive min %8.1f ms median %8.1f ms | 7zz alone min %8.1f ms median %8.1f ms | "
                    "ratio (median) %.2f\n",
                    what, o.min, o.median, f.min, f.median, o.median / f.median);
    };
    std::printf("%d passports, %d rounds\n", kPassports, kRounds);
    print("write archive", ourWrite, floorWrite);
    print("extract archive", ourExtract, floorExtract);
    // The timings are printed first, then the run fails if any round fell short.
    if (!complete) {
        std::fprintf(stderr, "FAILED: a round packed or extracted fewer passports than it should\n");
        return 1;
    }
    return 0;
}
