#pragma once
// For the passport editor's tests: the data module on a copy of the template
// database, questions answered through the seam, and helpers that put
// organisations, passports and section rows into the copy and read back every
// row that refers to a passport.
#include "tests/core/DataModuleFixture.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/QtApp.h"

#include "core/BaseFormUnit.h"
#include "core/MainFormUnit.h"
#include "passport/PassportEditFormUnit.h"
#include "passport/PassportEditFrameUnit.h"
#include "passport/S0FrameUnit.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QMap>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class EditorFixture : public DataModuleFixture {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication("test_passport_editor");
        DataModuleFixture::SetUp();
        data = std::make_unique<TData>();
        data->DataModuleCreate();
        FontInc = 0;
        SchemaId = 1;
        PresentYear = 2013;
        MainFormExt = MainFormExtensions();
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            asked << r;
            return answer;
        });
    }
    void TearDown() override
    {
        ui::DialogSeam::reset();
        MainFormExt = MainFormExtensions();
        data.reset();
        Data = nullptr;
    }

    int addOrg(int branch)
    {
        const int id = ++lastOrg;
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values "
                            "(%1, 'Организация %1', 1, %2)")
                 .arg(id)
                 .arg(branch));
        return id;
    }
    int addPassport(int org, int year = 2013)
    {
        const int id = ++lastPassport;
        exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, SCHEMA_ID, "
                            "REG_PASP_HOLDER_ID) values (%1, %2, %3, '01.03.%3', 1, 3)")
                 .arg(id)
                 .arg(org)
                 .arg(year));
        return id;
    }
    // A row of a section table for the indicator of the metadata table with that
    // "ORDER", with one value (a literal) and optionally one more column.
    void addRow(const QString& table, int tableVersion, int passport, int order, const QString& column,
                const QString& value, const QString& extra = {}, const QString& extraValue = {})
    {
        const QString more = extra.isEmpty() ? QString() : QStringLiteral(", ") + extra;
        const QString moreValue = extra.isEmpty() ? QString() : QStringLiteral(", ") + extraValue;
        exec(QStringLiteral("insert into ") + table
             + QStringLiteral(" (PASSPORT_ID, POK_NAME, NUM_ROW, FIXED, ORDR, POK_VERSION, TABLE_VERSION, ") + column
             + more + QStringLiteral(") select %1, NAME, STR_NUM, TITLE, \"ORDER\", \"VERSION\", TABLE_VER, ").arg(passport)
             + value + moreValue
             + QStringLiteral(" from TBL_POK where TABLE_VER = %1 and \"ORDER\" = %2").arg(tableVersion).arg(order));
    }

    // The tables with a PASSPORT_ID column (PASSPORTS itself too).
    QStringList passportTables() const
    {
        return rows(QStringLiteral(
            "select trim(rf.RDB$RELATION_NAME) from RDB$RELATION_FIELDS rf "
            "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "where rf.RDB$FIELD_NAME = 'PASSPORT_ID' and r.RDB$VIEW_BLR is null "
            "and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 order by 1"));
    }
    // The number of rows of the passport in every table that has a PASSPORT_ID.
    QMap<QString, int> rowCounts(int passport) const
    {
        QStringList parts;
        for (const QString& t : passportTables())
            parts << QStringLiteral("select '%1', count(*) from %1 where PASSPORT_ID = %2").arg(t).arg(passport);
        QMap<QString, int> out;
        for (const QString& r : rows(parts.join(QStringLiteral(" union all "))))
            out.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1).toInt());
        return out;
    }
    static int total(const QMap<QString, int>& counts)
    {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }

    // A passport window made and opened as the callers do.
    std::unique_ptr<TPassportEditForm> openEditor(int passportId)
    {
        auto form = CreateForm<TPassportEditForm>();
        form->SetId(passportId);
        return form;
    }

    // Moves the test's database, as prepared so far, to the server and makes the
    // data module on it, logged in as SYSDBA. An empty text when that worked, else
    // why the server cannot serve the program's connection.
    QString moveToServer(const testing_support::FirebirdServer& server)
    {
        data.reset();
        Data = nullptr;
        const QString onServer = server.dataDir() + QStringLiteral("/Server.fdb");
        if (!QFile::copy(dbPath, onServer))
            return QStringLiteral("cannot copy the database to the server");
        Server = server.host();
        DbFile = onServer;
        UserName = QStringLiteral("SYSDBA");
        Password = server.sysdbaPassword();
        try {
            data = std::make_unique<TData>();
            data->DataModuleCreate();
        } catch (const db::Error& e) {
            return e.message();
        }
        return {};
    }

    // The class of a tab's frame.
    static QString classOf(TBaseFrame* frame) { return QString::fromLatin1(frame->metaObject()->className()); }

    std::unique_ptr<TData> data;
    QList<ui::DialogRequest> asked;
    int answer = ui::mrOk;
    int lastOrg = 100;
    int lastPassport = 500;
};
