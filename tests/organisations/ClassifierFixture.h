#pragma once
// A copy of the template database with the data module created on it (its
// dictionaries and the places that are not allowed open), and helpers to find a
// viewer's rows by a field's text.
#include "tests/core/DataModuleFixture.h"
#include "tests/support/QtApp.h"

#include "core/DataUnit.h"
#include "organisations/DictViewBaseFrameUnit.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataTree.h"
#include "platform/ui/Dialogs.h"

#include <QTreeWidgetItem>
#include <memory>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class ClassifierFixture : public DataModuleFixture {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication("test_classifiers");
        DataModuleFixture::SetUp();
        FontInc = 0;
        ui::DialogSeam::reset();
        ui::DialogSeam::setMessageAnswerer([this](const ui::DialogRequest& r) {
            messages << r;
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        ui::DialogSeam::reset();
        data.reset();
        Data = nullptr;
        FontInc = 0;
        DataModuleFixture::TearDown();
    }

    // The data module, created as at start (changes to the database go first).
    void createData()
    {
        data = std::make_unique<TData>();
        data->DataModuleCreate();
    }

    // The first row of the dataset whose field shows the text; -1 when none.
    static int rowOf(const db::Dataset& ds, const QString& field, const QString& text)
    {
        const db::Field* f = ds.findField(field);
        for (int row = 0; f && row < ds.recordCount(); ++row)
            if (ds.rowDisplayText(row, f->index()) == text)
                return row;
        return -1;
    }
    static QString textAt(const db::Dataset& ds, int row, const QString& field)
    {
        const db::Field* f = ds.findField(field);
        return f && row >= 0 ? ds.rowDisplayText(row, f->index()) : QStringLiteral("<none>");
    }
    // The column's texts of every row, in the dataset's order.
    static QStringList column(const db::Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row)
            out << textAt(ds, row, field);
        return out;
    }
    // Moves the frame's query to the row whose field shows the text.
    static void moveTo(TDictViewBaseFrame& frame, const QString& field, const QString& text)
    {
        const int row = rowOf(*frame.Query, field, text);
        ASSERT_GE(row, 0) << text.toStdString();
        frame.Query->setRecNo(row);
    }

    std::unique_ptr<TData> data;
    QList<ui::DialogRequest> messages;
};
