// Reading a file whole with a limit: a regular file up to the limit is read; a
// larger one, a device, a pipe, a folder and a missing file are refused at once.
#include "platform/text/FileRead.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Kind = text::FileReadError::Kind;

TEST(ReadWholeFile, OnlyARegularFileWithinTheLimitIsRead)
{
    testing_support::TempDir tmp;
    const QString small = tmp.file("small.txt"), big = tmp.file("big.txt"), empty = tmp.file("empty.txt");
    for (const auto& [name, size] : {std::pair{small, 10}, std::pair{big, 11}, std::pair{empty, 0}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    EXPECT_EQ(text::ReadWholeFile(small, 10), QByteArray(10, 'x'));
    EXPECT_EQ(text::ReadWholeFile(empty, 10), QByteArray());

    const QString fifo = tmp.file("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
        Kind kind;
    } cases[] = {
        {"over the limit", big, Kind::TooLarge},
        {"an endless device", "/dev/zero", Kind::NotAFile},
        {"a pipe without a writer", fifo, Kind::NotAFile},
        {"a folder", tmp.path(), Kind::NotAFile},
        {"a missing file", tmp.file("none.txt"), Kind::CannotOpen},
        {"no name", "", Kind::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            text::ReadWholeFile(c.path, 10);
            ADD_FAILURE() << "read";
        } catch (const text::FileReadError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            EXPECT_EQ(e.path(), c.path);
        }
    }
}

} // namespace
