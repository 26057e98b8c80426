/*
 * Runs the 7zz command-line tool as a child process, returning its exit code and merged output,
 * and offers helpers that write or read a whole file.
 */
#pragma once
// 7-Zip run directly, as another installation or an attacker would, and small
// file helpers, for the archive tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testing_support {

struct ToolRun {
    // Stays -1 when the process did not exit normally.
    int code = -1;
    QString output;
};

inline ToolRun sevenZip(const QStringList& args, const QString& workDir = {}, const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forces UTF-8 output, which the result decodes with fromUtf8.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("7zz"), args);
    p.write(input);
    // Closing the write channel lets the tool see the end of its input.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    // Creates missing parent folders first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testing_support
