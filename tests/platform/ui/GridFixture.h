#pragma once
// Shared pieces of the grid tests: the application object and in-memory tables.
#include "platform/db/Dataset.h"
#include "tests/support/QtApp.h"

#include <QApplication>
#include <memory>

namespace grid_test {

struct FieldDef {
    QString name;
    db::FieldType type;
    int size = 0;
    int scale = 0;
};

// An open in-memory table with the given rows (values in field order).
inline std::unique_ptr<db::Dataset> memoryTable(const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    auto ds = std::make_unique<db::Dataset>();
    for (const FieldDef& f : fields)
        ds->addField(f.name, f.type, f.size, f.scale);
    ds->open();
    for (const QVariantList& row : rows) {
        ds->append();
        for (int i = 0; i < row.size(); ++i)
            ds->field(i).setValue(row[i]);
        ds->post();
    }
    ds->first();
    return ds;
}

} // namespace grid_test
