#pragma once
// The display text of a section value whose cell names a dictionary: the row's
// dictionary code (TBL_TABLE_CELLS.SPRAV_CODE) and stored value (POK_VAL, the
// dictionary row's ID as text) give the dictionary row's name. A frame registers
// the codes it accepts, each with its open list (ID and a name); the names are
// looked up in the list in memory, never by a statement per row.
//   - a null code: the stored value unchanged;
//   - an accepted code: the list's name of the stored ID; empty when the value is
//     empty, no whole number or no ID of the list;
//   - any other code: empty.
// Bound to a frame's query, it fills the calculated field of every record.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace db {
class Dataset;
}

class DisplayResolver : public QObject {
    Q_OBJECT
public:
    explicit DisplayResolver(QObject* parent = nullptr);

    // Accepts a code; the list is opened on first need and read again whenever it
    // changes.
    void addList(int code, db::Dataset* list, const QString& keyField = QStringLiteral("ID"),
                 const QString& nameField = QStringLiteral("NAME"));
    bool accepts(int code) const { return lists_.contains(code); }

    // The text for a code (null QVariant: none) and a stored value; empty: nothing to show.
    QString text(const QVariant& code, const QVariant& value) const;

    // Fills displayField (a calculated text field of query) from codeField and
    // valueField for every record; an empty text leaves it null.
    void bind(db::Dataset* query, const QString& displayField = QStringLiteral("POK_VAL_CALC"),
              const QString& codeField = QStringLiteral("SPRAV_CODE"),
              const QString& valueField = QStringLiteral("POK_VAL"));

    // The statement text of a section query that reads the section table's columns
    // and the first cell's dictionary code of each row's indicator (one row per
    // section row even when the indicator has several cells); with ownerKey, only the
    // rows of the object named by the parameter ownerParam.
    static QString SectionQuerySql(const QString& table, const QStringList& columns, const QString& ownerKey = {},
                                   const QString& ownerParam = {});

private:
    struct List {
        QPointer<db::Dataset> dataset;
        QString key, name;
    };
    const QHash<qlonglong, QString>& names(int code) const;

    QHash<int, List> lists_;
    mutable QHash<int, QHash<qlonglong, QString>> cache_;
};
