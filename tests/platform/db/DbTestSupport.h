#pragma once
// A connection to a fresh copy of the template database for each test.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSql.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isValid() ? v.typeName() : "null") << '(' << v.toString().toStdString() << ')';
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = testing_support::copyTemplateDatabase(tmp.path());
        conn.setDatabaseName(path);
        conn.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=masterkey");
        conn.open();
    }

    // Statements run one by one, each committed.
    void exec(std::initializer_list<const char*> statements)
    {
        for (const char* s : statements)
            conn.executeImmediate(QString::fromUtf8(s));
    }

    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        db::ScopedTransaction t(&conn);
        return db::selectValue(&conn, t.get(), sql, params);
    }

    testing_support::TempDir tmp;
    QString path;
    db::Connection conn;
};
