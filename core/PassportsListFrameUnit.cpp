/*
 * Builds the frame's own passports list: a grid over an in-memory dataset read from
 * V_PASSPORTS_FULL, where the check marks exist only in the dataset's rows and are never written
 * back. OpenQuery counts all passports, reopens the rows, returns to the remembered passport Id
 * and then calls OnListOpened so the main window can refresh its actions and status. GetStatus and
 * CheckedCount read the opened rows; ReopenKeepingMarks wraps OpenQuery to carry the marks over a
 * reopening, and SetAllMarks serves SelectAll and DeselectAll. The bulk operations only show a
 * notice here, for a derived list to replace.
 */
#include "PassportsListFrameUnit.h"

#include "DataUnit.h"
#include "GridParamFormUnit.h"
#include "appUtil.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <QVBoxLayout>

using ui::ColumnKind;

// The style's standard apply icon, looked up again at each call, so at each painting of an
// exported passport's cell.
QIcon TPassportsListFrame::ExportedMark()
{
    return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
}

TPassportsListFrame::TPassportsListFrame(QWidget* parent)
    : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("PassportsFrame"));
    Query->setSQL(QStringLiteral("select * from V_PASSPORTS_FULL"));

    // With no data module the dataset gets no connection; it reads in SelTran, the transaction
    // OpenQuery commits before each reopening.
    PassportMemTable = new db::Dataset(Data ? Data->Db : nullptr, SelTran, this);
    PassportMemTable->setObjectName(QStringLiteral("PassportMemTable"));
    PassportMemTable->setSQL(QStringLiteral("select * from V_PASSPORTS_FULL order by PASSPORT_ID"));

    PassportsGrid = new ui::DataGrid(this);
    PassportsGrid->setObjectName(QStringLiteral("PassportsGrid"));
    ui::GridOptions o;
    o.rowSelect = true;
    o.multiSelect = true;
    o.titleHeight = 21;
    o.sortOnTitleClick = true;
    PassportsGrid->setOptions(o);
    PassportsGrid->setColumns({
        {.field = "IS_CHECK", .title = " ", .width = 21, .kind = ColumnKind::CheckBox,
         .titleHint = "Отметить\\Снять отметку с паспорта"},
        // An exported passport shows a picture, not the stored 1 or 0.
        {.field = "IS_EXPORT", .title = "*", .width = 21, .readOnly = true,
         .titleHint = "Отметка экспортированых паспортов",
         .onGetCellParams = [](ui::CellParams& p) { p.text.clear(); }},
        {.field = "PRESENT_YEAR", .title = "Отчетный год", .width = 100, .readOnly = true},
        {.field = "SOC_SYSTEM_NAME", .title = "Система соц.сферы", .width = 110, .readOnly = true},
        {.field = "ORG_NAME", .title = "Наименование организации", .width = 250, .minWidth = 250, .maxWidth = 400,
         .readOnly = true},
        {.field = "J_ADDRESS_ADDRESS", .title = "Юридический адрес", .width = 280, .minWidth = 200, .maxWidth = 600,
         .readOnly = true},
        {.field = "F_ADDRESS_ADDRESS", .title = "Фактический адрес", .width = 350, .minWidth = 200, .maxWidth = 600,
         .visible = false, .readOnly = true},
        {.field = "PASSPORT_CODE", .title = "Код паспорта", .width = 120, .readOnly = true},
        {.field = "INN", .title = "ИНН", .width = 75, .visible = false, .readOnly = true},
        {.field = "KPP", .title = "КПП", .width = 75, .visible = false, .readOnly = true},
        {.field = "OKTMO_NAME", .title = "Территория", .width = 200, .visible = false, .readOnly = true},
        {.field = "TYPE_ORG_NAME", .title = "Тип организации", .width = 110, .visible = false, .readOnly = true},
        {.field = "KIND_ORG_NAME", .title = "Вид организации", .width = 110, .visible = false, .readOnly = true},
        {.field = "OPF_NAME", .title = "Организационно-правовая форма", .width = 150, .visible = false,
         .readOnly = true},
        {.field = "REG_PASP_HOLDER_NAME", .title = "Держатель ведомственного реестра", .width = 200, .visible = false,
         .readOnly = true},
    });
    PassportsGrid->setDataset(PassportMemTable);
    // Paints only over IS_EXPORT cells whose value is 1; every other cell keeps the grid's own
    // drawing.
    PassportsGrid->onDrawColumnCell = [](ui::DrawCellArgs& a) {
        if (a.grid->column(a.column).field != QLatin1String("IS_EXPORT")
            || a.value(QStringLiteral("IS_EXPORT")).toInt() != 1)
            return;
        // The mark is at most 16 pixels and keeps a pixel clear on each side: a 21 by 18 cell
        // gives min(16, 19, 16) = 16, a 21 by 14 cell gives 12; the square is centred with a
        // one-pixel shift right and down.
        const int size = std::min({16, a.rect.width() - 2, a.rect.height() - 2});
        const QRect r(a.rect.center().x() - size / 2 + 1, a.rect.center().y() - size / 2 + 1, size, size);
        ExportedMark().paint(a.painter, r);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PassportsGrid);
}

void TPassportsListFrame::OpenQuery()
{
    // The total counts passports joined to their organisations over the whole table, so it does
    // not follow what the list shows; GetStatus prints it beside the listed row count.
    TotalCount = db::selectValue(Data->Db, Data->SelectTran,
                                 QStringLiteral("select COUNT(*) as cnt \nfrom PASSPORTS\n"
                                                "inner join ORG on ORG.ORG_ID=PASSPORTS.ORG_ID\n where (1=1)"))
                     .toInt();
    // Closing drops the in-memory rows and with them every mark; committing SelTran before opening
    // makes the new reading start in a transaction of its own.
    PassportMemTable->close();
    if (SelTran->active())
        SelTran->commit();
    PassportMemTable->open();
    // Only a remembered Id (set by Open) moves the cursor; with -1 the cursor stays where the
    // opening left it.
    if (Id > -1)
        PassportMemTable->locate(QStringLiteral("PASSPORT_ID"), {Id});
    if (OnListOpened)
        OnListOpened();
}

void TPassportsListFrame::Open(int id)
{
    // Open only records the Id, checked against the rows already loaded, and does not reopen; the
    // next OpenQuery returns to it. A passport not listed, or a closed list, gives -1.
    Id = PassportMemTable->active() && PassportMemTable->lookup(QStringLiteral("PASSPORT_ID"), {id},
                                                                QStringLiteral("PASSPORT_ID")).isValid()
             ? id
             : -1;
}

QString TPassportsListFrame::GetStatus() const
{
    // With the list closed the second number is 0, e.g. "Всего паспортов: 120 после фильтрации:
    // 0".
    return QStringLiteral("Всего паспортов: %1 после фильтрации: %2")
        .arg(TotalCount)
        .arg(PassportMemTable->active() ? PassportMemTable->recordCount() : 0);
}

void TPassportsListFrame::SetAllMarks(int value)
{
    if (!PassportMemTable->active())
        return;
    // Controls are off during the pass so the grid does not follow each row; the bookmark brings
    // the cursor back to the user's row when that row still exists.
    PassportMemTable->disableControls();
    const db::Bookmark at = PassportMemTable->bookmark();
    try {
        for (PassportMemTable->first(); !PassportMemTable->eof(); PassportMemTable->next()) {
            PassportMemTable->edit();
            PassportMemTable->field(QStringLiteral("IS_CHECK")).setAsInteger(value);
            PassportMemTable->post();
            // The window stays painted; the user's clicks and keys wait for the pass.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (const std::exception& e) {
        // A failed edit or post ends the pass: the rows before it keep the new mark, the rest keep
        // theirs, and the error is logged only when a Logger exists.
        if (Logger)
            Logger->Log(QString::fromUtf8(e.what()));
    }
    PassportMemTable->enableControls();
    if (PassportMemTable->bookmarkValid(at))
        PassportMemTable->gotoBookmark(at);
}

void TPassportsListFrame::ReopenKeepingMarks()
{
    // Marks are remembered by PASSPORT_ID, not by row number, because the reopening may list the
    // passports at other rows.
    QSet<qlonglong> marked;
    if (PassportMemTable->active()) {
        // Posts a mark still being edited, so a mark just clicked is remembered too.
        PassportMemTable->checkBrowseMode();
        const int check = PassportMemTable->field(QStringLiteral("IS_CHECK")).index();
        const int id = PassportMemTable->field(QStringLiteral("PASSPORT_ID")).index();
        for (int r = 0; r < PassportMemTable->recordCount(); ++r)
            if (PassportMemTable->rowValue(r, check).toInt() == 1)
                marked.insert(PassportMemTable->rowValue(r, id).toLongLong());
    }
    OpenQuery();
    // Example: passports 5 and 9 marked and 9 gone after the reopening leaves only 5 marked again.
    // With nothing marked the second pass is skipped.
    if (marked.isEmpty() || !PassportMemTable->active())
        return;
    PassportMemTable->disableControls();
    // The bookmark is taken after OpenQuery, so the cursor returns to the row OpenQuery left it
    // on, not to the one before the reopening.
    const db::Bookmark at = PassportMemTable->bookmark();
    for (PassportMemTable->first(); !PassportMemTable->eof(); PassportMemTable->next()) {
        if (!marked.contains(PassportMemTable->field(QStringLiteral("PASSPORT_ID")).value().toLongLong()))
            continue;
        PassportMemTable->edit();
        PassportMemTable->field(QStringLiteral("IS_CHECK")).setAsInteger(1);
        PassportMemTable->post();
    }
    PassportMemTable->enableControls();
    if (PassportMemTable->bookmarkValid(at))
        PassportMemTable->gotoBookmark(at);
}

void TPassportsListFrame::SelectAll()
{
    SetAllMarks(1);
}

void TPassportsListFrame::DeselectAll()
{
    SetAllMarks(0);
}

int TPassportsListFrame::CheckedCount() const
{
    if (!PassportMemTable->active())
        return 0;
    PassportMemTable->checkBrowseMode(); // a mark just clicked counts
    const int f = PassportMemTable->field(QStringLiteral("IS_CHECK")).index();
    int n = 0;
    // Reads the rows by index without moving the cursor: 3 marked rows of 10 give 3.
    for (int r = 0; r < PassportMemTable->recordCount(); ++r)
        if (PassportMemTable->rowValue(r, f).toInt() == 1)
            ++n;
    return n;
}

void TPassportsListFrame::EditGridParams()
{
    // The chooser is handed the grid itself and changes its columns directly.
    auto form = CreateForm<TGridParamForm>(this);
    form->SetColumns(PassportsGrid);
    ui::ExecModal(form.get());
}

void TPassportsListFrame::NotAvailable()
{
    ui::MessageBox(this, QStringLiteral("Функция пока недоступна"), QStringLiteral("Внимание!"),
                   ui::MsgIcon::Information, ui::MsgButtons::Ok);
}

void TPassportsListFrame::DeletePassports()
{
    NotAvailable();
}

void TPassportsListFrame::ClonePassports()
{
    NotAvailable();
}

// The upload flag is ignored here; each bulk operation of this frame shows only the notice.
void TPassportsListFrame::ExportPassports(bool)
{
    NotAvailable();
}

void TPassportsListFrame::ImportPassports()
{
    NotAvailable();
}

void TPassportsListFrame::ExportXls()
{
    NotAvailable();
}

void TPassportsListFrame::ExportPdf()
{
    NotAvailable();
}
