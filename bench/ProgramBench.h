#pragma once
// The program's side of a benchmark: the application (offscreen unless the
// environment names a platform) and, once started, a copy of the template
// database with the data module on it. Each bench defines TESSARO_TEMPLATE_DB.
#include "bench/BenchSupport.h"
#include "core/DataUnit.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/IconCachingStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace bench {

// One value of a statement read in the data module's read transaction.
inline QVariant value(const QString& sql)
{
    return db::selectValue(Data->Db, Data->SelectTran, sql);
}

// Runs one statement in a write transaction of its own, committed.
inline void exec(const QString& sql)
{
    db::ScopedTransaction t(Data->Db);
    db::Dataset q(Data->Db, t.get());
    q.setSQL(sql);
    q.execSQL();
    t.commit();
}

// The first column of a statement's rows as trimmed texts, in the read transaction.
inline QStringList column(const QString& sql)
{
    QStringList out;
    db::Dataset q(Data->Db, Data->SelectTran);
    q.setSQL(sql);
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString().trimmed();
    q.close();
    return out;
}

inline double elapsedMs(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

class ProgramBench {
    QApplication app_; // made before and freed after everything below

public:
    ProgramBench(int& argc, char** argv)
        : app_(offscreen(argc), argv)
    {
        ui::UseIconCachingStyle(); // as the program's application does
    }
    ~ProgramBench() { data.reset(); }

    // Copies the template database and opens the data module on it; false, with
    // a message, when the copy failed.
    bool start()
    {
        dbPath = useTemplateCopy(tmp);
        if (dbPath.isEmpty()) {
            std::fprintf(stderr, "cannot copy the template database %s\n", TESSARO_TEMPLATE_DB);
            return false;
        }
        data = std::make_unique<TData>();
        data->DataModuleCreate();
        return true;
    }

    QTemporaryDir tmp;
    QString dbPath;
    std::unique_ptr<TData> data;

private:
    static int& offscreen(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

} // namespace bench
