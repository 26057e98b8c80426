/*
 * Sets up the licence section on the added-row list. Two lookup columns share OKVED_ID: one shows
 * the classifier's name and the other its code, followed by the licence number, two dates and the
 * issuer. Both lookup columns open PickActivity through an edit button or Ctrl+F. It runs a search
 * form through ShowPicker and writes the chosen id into the current row. Typed text in the two
 * date columns passes through CheckDate before it is accepted. Rows whose FIXED value is 1 are
 * drawn as a single title cell.
 */
#include "S3FrameUnit.h"

#include "core/DataUnit.h"
#include "organisations/DictFindFormUnit.h"
#include "organisations/OKVEDViewFrameUnit.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QRegularExpression>
#include <QPainter>

// By default the picker runs modally. Replacing this function lets a caller return a result
// without showing a dialog.
std::function<int(QDialog*)> TS3Frame::ShowPicker = [](QDialog* d) { return ui::ExecModal(d); };

TS3Frame::TS3Frame(QWidget* parent)
    : TAddedRowListFrame(parent)
{
    SectionLayout layout;
    db::Dataset* okved = Data ? Data->OKVEDQuery : nullptr;
    // The indices are 1 for the name lookup, 3 for the code lookup, and 5 and 6 for the dates. The
    // loops below rely on these numbers.
    layout.Columns = {FixedColumn(),
                      ListColumn(QStringLiteral("OKVED_ID"), okved, QStringLiteral("ID"), QStringLiteral("NAME"),
                                 QStringLiteral("Наименование показателя| 1"), 200),
                      NumRowColumn(),
                      ListColumn(QStringLiteral("OKVED_ID"), okved, QStringLiteral("ID"), QStringLiteral("CODE"), QString(), 90),
                      ValueColumn(QStringLiteral("LIC_SN"), 150, 75),
                      ValueColumn(QStringLiteral("LIC_BEGDATE"), 75),
                      ValueColumn(QStringLiteral("LIC_ENDDATE"), 75),
                      ValueColumn(QStringLiteral("LIC_ORG"), 250, 200)};
    layout.Columns[1].minWidth = 200;
    layout.Columns[1].maxWidth = 450;
    layout.Columns[3].minWidth = 85;
    // Both lookup cells drop down the classifier's code and name under two-level titles.
    for (int c : {1, 3}) {
        layout.Columns[c].lookupColumns = {{.field = QStringLiteral("CODE"), .title = QStringLiteral("Код\n1"), .width = 75},
                                           {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование\n2"),
                                            .width = c == 1 ? 350 : 300}};
        layout.Columns[c].lookupListWidth = 375;
    }
    // Only the code column opens its list as soon as editing starts.
    layout.Columns[3].lookupOpensOnEdit = true;
    for (int c : {1, 3}) {
        layout.Columns[c].editButton = true;
        layout.Columns[c].editButtonShortcut = QKeySequence(Qt::CTRL | Qt::Key_F);
        layout.Columns[c].onEditButtonClick = [this](ui::DataGrid&) { PickActivity(); };
    }
    for (int c : {5, 6})
        layout.Columns[c].onUpdateData = [this](ui::UpdateDataArgs& a) { CheckDate(a); };
    layout.ColumnNames = {{1, QStringLiteral("POK_NAME")}, {3, QStringLiteral("OKVED_CODE")}};
    layout.AddedRowIndicators = {AddedRowIndicator};

    AddedRowPolicy policy;
    policy.Indicator = AddedRowIndicator;
    policy.Names = AddedRowPolicy::NameSource::Activity;
    policy.FirstOrdr = 0;
    policy.MinDeletableOrdr = 1;
    policy.MinRowsToDelete = 2;
    policy.RenumberFromRow = 1;
    SetUpAddedRows(layout, policy);
}

void TS3Frame::PickActivity()
{
    // An inactive or empty query, or a title row, returns before any form is created.
    if (!Query->active() || Query->isEmpty() || IsTitleRow())
        return;
    // DictFindResult is set to the row's current id before the form runs and is read after it
    // returns mrOk.
    DictFindResult = Query->field(QStringLiteral("OKVED_ID")).value();
    auto form = TDictFindForm::CreateWithFrame(this, new TOKVEDViewFrame);
    if (ShowPicker(form.get()) != ui::mrOk)
        return;
    // The result is taken before the form is released. A null or invalid result writes nothing.
    const QVariant chosen = DictFindResult;
    form.reset();
    if (!chosen.isValid() || chosen.isNull())
        return;
    // Both lookup columns are bound to OKVED_ID, so this single write changes the name and the
    // code shown.
    Query->edit();
    Query->field(QStringLiteral("OKVED_ID")).setValue(chosen);
    Query->post();
}

QString TS3Frame::DateMessage(const QString& typed)
{
    return QStringLiteral("Значение \"%1\" не соотвествует формату\n\rдаты (дд.мм.гггг)").arg(typed);
}

void TS3Frame::CheckDate(ui::UpdateDataArgs& args)
{
    const QString text = args.text.trimmed();
    if (text.isEmpty())
        return;
    // A blank cell returns above and is accepted. Anything else must first match LocaleDateRegex.
    bool valid = MatchesPattern(LocaleDateRegex, text);
    if (valid) {
        // The pattern knows no month lengths: the day must exist as well.
        const QStringList parts = text.split(QRegularExpression(QStringLiteral("[^0-9]")), Qt::SkipEmptyParts);
        // The text is split on non-digits into day, month and year. For example, day 31 with month
        // 04 gives an invalid QDate, so the text is refused.
        valid = parts.size() == 3 && QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt()).isValid();
    }
    if (valid)
        return;
    // The message quotes the text as typed, not trimmed. The text is then cleared and the update
    // is refused.
    ui::MessageBox(DialogParent(), DateMessage(args.text), QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
    args.text.clear();
    args.accept = false;
}

void TS3Frame::DataGridDrawColumnCell(ui::DrawCellArgs& args)
{
    const QVariant fixed = args.value(QStringLiteral("FIXED"));
    // Rows without FIXED equal to 1 are left untouched here.
    if (!fixed.isValid() || fixed.isNull() || fixed.toInt() != 1)
        return;
    QPalette palette = DataGrid->palette();
    args.painter->setFont(DataGrid->font());
    // The title is drawn across the whole row's rectangle, not just the current cell.
    DrawTitleCell(*args.painter, args.rowRect(), QStringLiteral("Вид деятельности"), Qt::AlignLeft | Qt::AlignVCenter, 0,
                  FontStyles(), palette);
}
