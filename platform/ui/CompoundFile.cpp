/*
 * Assembles a whole compound file in memory from named streams, all of them direct children of the
 * root storage. Streams below the cutoff are packed into one mini stream addressed by a mini FAT,
 * and larger ones get whole sectors. Every region is laid out in one contiguous run, so each chain
 * is simply consecutive sectors. The FAT is sized last because it must also cover its own sectors
 * and any DIFAT sectors. The header, big streams, mini stream, mini FAT, directory, FAT and DIFAT
 * are then written in that order. A name longer than 31 code units throws std::runtime_error.
 */
#include "CompoundFile.h"

#include <QtEndian>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace ui {

namespace {

constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
constexpr int MiniCutoff = 4096;
constexpr int HeaderDifat = 109;

// Rounds up: zero bytes need zero units, and 4097 bytes at 512 per sector need 9.
int sectorsFor(qint64 bytes, int unit)
{
    return int((bytes + unit - 1) / unit);
}

// Write little-endian values at a byte offset; the array must already be large enough to hold
// them.
void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// One stream's directory data. start stays EndOfChain for an empty stream, and left and right are
// filled in when the sibling tree is built.
struct Entry {
    QString name;
    quint32 start = EndOfChain;
    quint32 size = 0;
    quint32 left = NoStream, right = NoStream;
};

// Directory order: shorter names first, then by upper-case code units.
bool entryLess(const Entry& a, const Entry& b)
{
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name.toUpper() < b.name.toUpper();
}

QByteArray directoryEntry(const QString& name, int type, quint32 left, quint32 right, quint32 child,
                          quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    // The name field holds 32 UTF-16 units including the terminating zero, hence the limit of 31.
    if (name.size() > 31)
        throw std::runtime_error("compound file: stream name too long");
    for (int i = 0; i < name.size(); ++i)
        put16(e, i * 2, name.at(i).unicode());
    // The stored length counts bytes and includes the terminator: "ab" gives 6.
    put16(e, 64, quint16((name.size() + 1) * 2));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, left);
    put32(e, 72, right);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

QByteArray compoundFile(const QList<QPair<QString, QByteArray>>& streams)
{
    // Small streams live in the mini stream (64-byte sectors), the rest in sectors.
    QList<Entry> entries;
    QByteArray mini;
    QList<quint32> miniFat;
    QList<int> bigIndex;
    for (int i = 0; i < streams.size(); ++i) {
        Entry e;
        e.name = streams[i].first;
        e.size = quint32(streams[i].second.size());
        // A stream of exactly MiniCutoff bytes already goes to regular sectors. An empty small
        // stream takes no mini sectors and keeps start EndOfChain.
        if (streams[i].second.size() < MiniCutoff) {
            if (!streams[i].second.isEmpty()) {
                const int first = int(miniFat.size());
                // Example: a 100-byte stream starting at mini sector 3 takes sectors 3 and 4,
                // chained 3, 4, EndOfChain, and is padded to 128 bytes.
                const int n = sectorsFor(streams[i].second.size(), MiniSectorSize);
                for (int k = 0; k < n; ++k)
                    miniFat.append(k + 1 < n ? quint32(first + k + 1) : EndOfChain);
                e.start = quint32(first);
                QByteArray data = streams[i].second;
                data.append(QByteArray(n * MiniSectorSize - data.size(), '\0'));
                mini.append(data);
            }
        } else {
            bigIndex.append(i);
        }
        entries.append(e);
    }

    // Sector layout: big streams, mini stream container, mini FAT, directory, FAT, DIFAT.
    QList<QPair<quint32, int>> chains; // (first sector, count)
    // Sector numbers count from the first sector after the 512-byte header.
    quint32 next = 0;
    for (int i : bigIndex) {
        const int n = sectorsFor(streams[i].second.size(), SectorSize);
        entries[i].start = next;
        chains.append({next, n});
        next += quint32(n);
    }
    const int miniSectors = sectorsFor(mini.size(), SectorSize);
    // With no small data, the mini stream and mini FAT get no sectors, and their start fields are
    // EndOfChain.
    const quint32 miniStart = miniSectors ? next : EndOfChain;
    if (miniSectors)
        chains.append({next, miniSectors});
    next += quint32(miniSectors);
    const int miniFatSectors = sectorsFor(qint64(miniFat.size()) * 4, SectorSize);
    const quint32 miniFatStart = miniFatSectors ? next : EndOfChain;
    if (miniFatSectors)
        chains.append({next, miniFatSectors});
    next += quint32(miniFatSectors);
    // One more entry for the root, which is entry 0.
    const int dirEntries = int(entries.size()) + 1;
    const int dirSectors = sectorsFor(qint64(dirEntries) * 128, SectorSize);
    const quint32 dirStart = next;
    chains.append({next, dirSectors});
    next += quint32(dirSectors);

    // Each FAT sector maps 128 sectors, and each DIFAT sector lists 127 FAT sectors beyond the 109
    // kept in the header. The FAT grows until it maps every sector, including its own and the
    // DIFAT's. Example: 300 data sectors need 3 FAT sectors, since 303 fits in 384 while 302
    // exceeds 256.
    int fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > HeaderDifat ? sectorsFor(fatSectors - HeaderDifat, 127) : 0;
        if (qint64(next) + fatSectors + difatSectors <= qint64(fatSectors) * 128)
            break;
        ++fatSectors;
    }
    const quint32 fatStart = next;
    const quint32 difatStart = difatSectors ? fatStart + quint32(fatSectors) : EndOfChain;
    const quint32 total = next + quint32(fatSectors + difatSectors);

    // Entries past the last used sector stay FreeSect.
    QList<quint32> fat(fatSectors * 128, FreeSect);
    for (const auto& [first, count] : chains)
        for (int k = 0; k < count; ++k)
            fat[first + k] = k + 1 < count ? first + k + 1 : EndOfChain;
    for (int k = 0; k < fatSectors; ++k)
        fat[fatStart + k] = FatSect;
    for (int k = 0; k < difatSectors; ++k)
        fat[fatStart + fatSectors + k] = DifSect;

    // Directory: the root's children as a balanced binary tree in directory order.
    QList<int> order;
    for (int i = 0; i < entries.size(); ++i)
        order.append(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return entryLess(entries[a], entries[b]); });
    // The middle of each sorted range becomes the subtree root, so the tree's depth stays near
    // log2 of the stream count. Entries keep their input order in the directory; only their left
    // and right links follow the sorted order.
    std::function<quint32(int, int)> build = [&](int lo, int hi) -> quint32 {
        if (lo > hi)
            return NoStream;
        const int mid = (lo + hi) / 2;
        Entry& e = entries[order[mid]];
        e.left = build(lo, mid - 1);
        e.right = build(mid + 1, hi);
        return quint32(order[mid] + 1); // entry 0 is the root
    };
    const quint32 rootChild = build(0, int(order.size()) - 1);

    QByteArray directory;
    // The root entry's start and size describe the mini stream container.
    directory.append(directoryEntry(QStringLiteral("Root Entry"), 5, NoStream, NoStream, rootChild, miniStart,
                                    quint32(mini.size())));
    for (const Entry& e : entries)
        directory.append(directoryEntry(e.name, 2, e.left, e.right, NoStream, e.start, e.size));
    // Pads the directory to whole sectors with empty entries whose links are NoStream. Five
    // streams make six entries, which fill two sectors and leave two entries unused.
    while (directory.size() < dirSectors * SectorSize) {
        QByteArray unused(128, '\0');
        put32(unused, 68, NoStream);
        put32(unused, 72, NoStream);
        put32(unused, 76, NoStream);
        directory.append(unused);
    }

    QByteArray header(SectorSize, '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        header[i] = char(sig[i]);
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 0x0003);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, dirStart);
    put32(header, 0x38, MiniCutoff);
    put32(header, 0x3C, miniFatStart);
    put32(header, 0x40, quint32(miniFatSectors));
    put32(header, 0x44, difatStart);
    put32(header, 0x48, quint32(difatSectors));
    // The header's DIFAT names the first 109 FAT sectors; any further ones are listed in DIFAT
    // sectors.
    for (int k = 0; k < HeaderDifat; ++k)
        put32(header, 0x4C + k * 4, k < fatSectors ? fatStart + quint32(k) : FreeSect);

    QByteArray out = header;
    // One extra sector for the header.
    out.reserve(SectorSize * (int(total) + 1));
    auto appendPadded = [&](const QByteArray& data, int sectors) {
        out.append(data);
        out.append(QByteArray(sectors * SectorSize - data.size(), '\0'));
    };
    for (int i : bigIndex)
        appendPadded(streams[i].second, sectorsFor(streams[i].second.size(), SectorSize));
    if (miniSectors)
        appendPadded(mini, miniSectors);
    if (miniFatSectors) {
        QByteArray mf(miniFatSectors * SectorSize, '\0');
        // Unused slots in the last mini FAT sector are FreeSect.
        for (int k = 0; k < miniFatSectors * 128; ++k)
            put32(mf, k * 4, k < miniFat.size() ? miniFat[k] : FreeSect);
        out.append(mf);
    }
    out.append(directory);
    QByteArray fatBytes(fatSectors * SectorSize, '\0');
    for (int k = 0; k < fat.size(); ++k)
        put32(fatBytes, k * 4, fat[k]);
    out.append(fatBytes);
    // Each DIFAT sector lists the next 127 FAT sectors, with FreeSect past the end. Its last slot
    // links to the next DIFAT sector or ends the chain.
    for (int d = 0; d < difatSectors; ++d) {
        QByteArray s(SectorSize, '\0');
        for (int k = 0; k < 127; ++k) {
            const int f = HeaderDifat + d * 127 + k;
            put32(s, k * 4, f < fatSectors ? fatStart + quint32(f) : FreeSect);
        }
        put32(s, 127 * 4, d + 1 < difatSectors ? quint32(difatStart) + quint32(d + 1) : EndOfChain);
        out.append(s);
    }
    return out;
}

} // namespace ui
