#pragma once
// The benchmarks' checks that each side did its work.
#include <QString>
#include <cstdio>

namespace bench {

// A run in which either side did not do its work fails: each failed check prints
// what was expected and what was done, and the benchmark ends with status 1
// (exitStatus), its figures printed all the same.
inline int& failedChecks()
{
    static int n = 0;
    return n;
}

inline bool check(bool ok, const QString& what)
{
    if (!ok) {
        std::fprintf(stderr, "CHECK FAILED: %s\n", what.toLocal8Bit().constData());
        ++failedChecks();
    }
    return ok;
}

// Both sides did the same work, and some: their counts equal and above zero.
inline bool checkSame(const QString& what, long long ours, long long floor)
{
    return check(ours > 0 && ours == floor, QStringLiteral("%1: the program %2, the floor %3").arg(what).arg(ours).arg(floor));
}

// The status a benchmark ends with: 1 when a check failed.
inline int exitStatus()
{
    if (failedChecks())
        std::fprintf(stderr, "%d check(s) failed: a side did not do its work\n", failedChecks());
    return failedChecks() ? 1 : 0;
}

} // namespace bench
