#pragma once
// A copy of the template database in local mode, a log of its own, and a
// dictionary data file per test; helpers to run SQL beside the data module.
#include "core/DataUnit.h"
#include "core/appUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/text/Cp1251.h"
#include "tests/core/FreshLogger.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

// Every row of sql read in t, its fields joined by "|" ("<null>" for a null).
inline QStringList ReadRows(db::Connection* c, db::Transaction* t, const QString& sql)
{
    QStringList result;
    db::Dataset q(c, t);
    q.setSQL(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
        result << fields.join(QLatin1Char('|'));
    }
    q.close();
    return result;
}

class DataModuleFixture : public ::testing::Test {
protected:
    // The version the template database records for its dictionaries.
    static inline const QString kStoredVersion = QStringLiteral("2013.1");

    void SetUp() override
    {
        dbPath = testing_support::copyTemplateDatabase(dir.path());
        Server.clear();
        DbFile = dbPath;
        DbAdminPass = QStringLiteral("masterkey");
        UserName.clear();
        Password.clear();
        // A fresh logger on this test's own file.
        LogFile = dir.file(QStringLiteral("Tessaro.log"));
        Logger = testing_support::freshLogger();
        LoadDictDataFile = dir.file(QStringLiteral("DictPack.xml"));
        writeDictFile(QStringLiteral("<DictionaryPack schemaVersion=\"%1\"><Dicts/></DictionaryPack>").arg(kStoredVersion));
        TData::DictFindFormFactory = nullptr;
    }

    void TearDown() override { TData::DictFindFormFactory = nullptr; }

    // Writes the dictionary data file in the given encoding (with a declaration
    // naming it; UTF-8 also with a byte-order mark).
    void writeDictFile(const QString& body, const char* encoding = "UTF-8")
    {
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(encoding)) + body;
        QByteArray bytes;
        if (QByteArray(encoding) == "windows-1251")
            bytes = text::toCp1251(text);
        else
            bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QFile f(LoadDictDataFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The texts of the log's lines (after "date time : ").
    QStringList logLines() const
    {
        QFile f(LogFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            if (raw.isEmpty())
                continue;
            const QString line = text::fromCp1251(raw);
            const qsizetype at = line.indexOf(QStringLiteral(" : "));
            lines << (at >= 0 ? line.mid(at + 3) : line);
        }
        return lines;
    }

    // Opens a connection on the copy, in local mode with the administrator's password.
    void openOnCopy(db::Connection& c) const
    {
        const auto s = TData::ConnectionParams(QString(), dbPath, QString(), QString(), DbAdminPass);
        c.setDatabaseName(s.DatabaseName);
        c.params() = s.Params;
        c.open();
    }

    // A connection of the test's own on the copy.
    std::unique_ptr<db::Connection> connect() const
    {
        auto c = std::make_unique<db::Connection>();
        openOnCopy(*c);
        return c;
    }

    // A data module whose connection is open on the copy (its own start-up not run).
    std::unique_ptr<TData> dataModuleOnCopy() const
    {
        auto d = std::make_unique<TData>();
        openOnCopy(*d->Db);
        return d;
    }

    void exec(const QString& sql) const
    {
        auto c = connect();
        c->executeImmediate(sql);
        c->close();
    }

    // Every row of a query as texts joined by "|" (null as "<null>").
    QStringList rows(const QString& sql) const
    {
        auto c = connect();
        QStringList result;
        {
            db::Transaction t(c.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
            result = ReadRows(c.get(), &t, sql);
            t.commit();
        }
        c->close();
        return result;
    }

    testing_support::TempDir dir;
    QString dbPath;
};
