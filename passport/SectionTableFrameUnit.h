#pragma once
// A plain frame over one section table, standing in on a passport tab for a
// section frame class that does not exist yet ("TS5Frame" -> table S5). It reads
// the passport's rows, writes a posted edit back by the table's key and copies the
// rows to another passport; nothing else. It goes when every section class exists.
#include "core/BaseFrameUnit.h"

#include <QStringList>

class TSectionTableFrame : public TBaseFrame {
    Q_OBJECT
public:
    // className: the section frame class this frame stands for.
    TSectionTableFrame(const QString& className, QWidget* parent = nullptr);

    QString StandsFor() const { return className_; }
    QString TableName() const { return table_; }

    // Id := the passport; the rows are read, nothing is inserted or put into edit.
    void Open(int id) override;
    // Copies the passport's rows into the new passport, in UpdTran, and commits.
    // The plots or buildings that the rows hang on are copied with them. A database
    // error rolls back and is raised again.
    void CloneData(int newPassportId) override;

private:
    struct Columns {
        QStringList names; // stored columns in table order
        QString key;       // primary key column
    };
    Columns ColumnsOf(const QString& table) const;
    // Runs one statement in UpdTran; the first column of a returned row, else null.
    QVariant Exec(const QString& sql, const QVariantMap& params);
    // "insert into T (cols) select cols from T where <where>", PASSPORT_ID and the
    // replaced columns given as parameters; the key is left to the table's trigger.
    QString CopySql(const QString& table, const Columns& cols, const QString& where,
                    const QStringList& replaced) const;

    QString className_;
    QString table_;
};
