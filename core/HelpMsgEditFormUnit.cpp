/*
 * Edits and reads cell help texts kept in two tables: tbl_helpmsg holds each text under an MSG_ID
 * taken from a generator, and tbl_helpmsg_coord maps a (table_version, pok_version, col_name)
 * coordinate to one MSG_ID. Saving inserts a new text row and then inserts or re-points the
 * coordinate, so the old text row stays without a reference. Reading joins the two tables on
 * MSG_ID. Each operation runs in a short transaction of its own on Data->Db.
 */
#include "HelpMsgEditFormUnit.h"

#include "DataUnit.h"
#include "appUtil.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kNotSavedMsg = QStringLiteral("Справочное сообщение не сохранено");

// Binds the coordinate parameters tv, pv and cn, which the lookup, update, insert and read
// statements all share.
void setCoordinate(db::Dataset& q, int tableVersion, int pokVersion, const QString& colName)
{
    q.setParam(QStringLiteral("tv"), tableVersion);
    q.setParam(QStringLiteral("pv"), pokVersion);
    q.setParam(QStringLiteral("cn"), colName);
}

} // namespace

THelpMsgEditForm::THelpMsgEditForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpMsgEditForm"));
    setWindowTitle(QStringLiteral("HelpMsgEditForm"));
    resize(700, 513);

    HelpMemo = new QPlainTextEdit(this);
    HelpMemo->setObjectName(QStringLiteral("HelpMemo"));
    FootPanel = new QWidget(this);
    FootPanel->setObjectName(QStringLiteral("FootPanel"));
    SaveButton = new QPushButton(QStringLiteral("Сохранить"), FootPanel);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setAutoDefault(false);

    auto* foot = new QHBoxLayout(FootPanel);
    foot->setContentsMargins(4, 4, 4, 4);
    foot->addStretch(1);
    foot->addWidget(SaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(HelpMemo, 1);
    layout->addWidget(FootPanel);

    connect(SaveButton, &QPushButton::clicked, this, ui::Handler([this] { SaveButtonClick(); }));
}

void THelpMsgEditForm::SaveButtonClick()
{
    // The transaction and dataset are heap-owned so they can be released before the message box is
    // shown. The dataset is released first, then the transaction.
    auto tran = std::make_unique<db::Transaction>(Data->Db, QStringList(), this);
    auto q = std::make_unique<db::Dataset>(Data->Db, tran.get(), this);
    QString failure;
    bool textStored = false;
    try {
        tran->start();
        QVariant id;
        // The generator read has its own handler. If it fails, id stays invalid and both writes
        // are skipped, yet the empty transaction still commits.
        try {
            q->setSQL(QStringLiteral("SELECT gen_id(GEN_TBL_HELPMSG_ID,1) as ID FROM RDB$DATABASE;"));
            q->open();
            if (!q->isEmpty())
                id = q->field(QStringLiteral("ID")).value();
            q->close();
        } catch (const db::Error& e) {
            failure = e.message(); // nothing is written without an identifier
        }
        if (id.isValid() && !id.isNull()) {
            try {
                q->setSQL(QStringLiteral("insert into tbl_helpmsg (MSG_ID, MSG) values (:MSG_ID, :MSG)"));
                q->setParam(QStringLiteral("MSG_ID"), id);
                q->setParam(QStringLiteral("MSG"), HelpMemo->toPlainText());
                q->execSQL();
                textStored = true;
            } catch (const db::Error& e) {
                failure = e.message(); // the coordinate is still written
            }
            // Whether or not the text insert succeeded, the coordinate is looked up and written
            // with id. A failure from here on reaches the outer handler, which rolls back
            // everything.
            q->setSQL(QStringLiteral("select 1 from tbl_helpmsg_coord  ")
                      + QStringLiteral(" where table_version=:tv and pok_version=:pv and col_name=:cn"));
            setCoordinate(*q, TableVersion, PokVersion, ColName);
            q->open();
            const bool exists = !q->isEmpty();
            q->close();
            // An existing coordinate is re-pointed to the new MSG_ID; otherwise a row is inserted.
            // Example: editing a cell that already had text updates its row, so the next
            // ReadHelpMsg returns the new text.
            q->setSQL(exists ? QStringLiteral("UPDATE TBL_HELPMSG_COORD set MSG_ID=:MSGID where table_version=:tv "
                                              "and pok_version=:pv and col_name=:cn")
                             : QStringLiteral("INSERT INTO TBL_HELPMSG_COORD (TABLE_VERSION, POK_VERSION, COL_NAME, "
                                              "MSG_ID) VALUES (:tv,:pv,:cn,:msgid)"));
            setCoordinate(*q, TableVersion, PokVersion, ColName);
            q->setParam(QStringLiteral("MSGID"), id);
            q->execSQL();
        }
        tran->commit();
    } catch (const db::Error& e) {
        if (tran->active())
            tran->rollback();
        // After a rollback nothing is stored, even if the insert had run, so the window must stay
        // open.
        textStored = false;
        failure = e.message();
    }
    q.reset();
    tran.reset();

    // Only a stored text closes the dialog with OK. failure is empty when the generator returned
    // no row, and then only the bare message is shown.
    if (textStored) {
        done(ui::mrOk);
        return;
    }
    // The text was not stored: the window stays open with what was typed.
    if (Logger)
        Logger->Log(kNotSavedMsg + QStringLiteral(": ") + failure);
    ui::MessageBox(this, failure.isEmpty() ? kNotSavedMsg : kNotSavedMsg + QStringLiteral("\n\r") + failure,
                   QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
}

bool ReadHelpMsg(int tableVersion, int pokVersion, const QString& colName, QString& message)
{
    // A read-committed, read-only, nowait transaction: it sees committed rows and does not wait on
    // other workstations' locks.
    db::Transaction tran(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                    QStringLiteral("nowait"), QStringLiteral("read")});
    bool found = false;
    try {
        db::Dataset q(Data->Db, &tran);
        q.setSQL(QStringLiteral("select m.MSG from tbl_helpmsg m inner join tbl_helpmsg_coord c on c.MSG_ID = m.MSG_ID "
                                "where c.table_version=:tv and c.pok_version=:pv and c.col_name=:cn"));
        setCoordinate(q, tableVersion, pokVersion, colName);
        q.open();
        if (!q.isEmpty()) {
            message = q.field(QStringLiteral("MSG")).asString();
            found = true;
        }
        q.close();
        tran.commit();
    } catch (...) {
        if (tran.active())
            tran.rollback();
        throw;
    }
    return found;
}
