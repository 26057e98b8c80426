/*
 * Drives the buildings section. Static helpers map each indicator's ORDR to one of eight editors,
 * decide which keystrokes the plain edit takes, find the format check for a POK_VERSION and format
 * exported values. The constructor builds the object list from BuildingPolicy, then the yes/no
 * query, the dictionary lookups and the year spin edit. The cell-editor host calls onPlace when an
 * editor is laid over a row, which loads the year or, on first use, the OKOF list, and onCommit
 * when the editor leaves, which posts the year. Before each post CheckRowBeforePost normalises
 * year rows or checks number rows.
 */
#include "S8FrameUnit.h"

#include "BuildingYear.h"

#include "passport/DisplayResolver.h"
#include "passport/PassportXml.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"

#include "platform/db/DbError.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/OptionalSpinEdit.h"

#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// POK_VAL holds the stored value; POK_VAL_CALC is the calculated display column that the grid
// shows and the cell editors lie over.
const QString kValue = QStringLiteral("POK_VAL");
const QString kDisplay = QStringLiteral("POK_VAL_CALC");

// The POK_VERSION values of the two year rows; IsYearRow searches this array.
const int kYearRows[] = {11442, 11446};

// These rules carry RulePost only, so they never colour cells; CheckOf finds them by POK_VERSION
// alone.
ValueRule check(const QRegularExpression& pattern, const QString& message, QStringList pokVersions)
{
    ValueRule rule{kValue, &pattern, message, RowKey::PokVersion, std::move(pokVersions), RulePost};
    rule.SelectRowNumber = true;
    return rule;
}

const QList<ValueRule>& checks()
{
    // Built once, on the first call. The first three POK_VERSION values take two fraction digits,
    // the other five take one.
    static const QList<ValueRule> list = {
        check(Decimal2Regex, TS8Frame::Decimal2Message, {"11450", "11462", "11466"}),
        check(Decimal1Regex, TS8Frame::Decimal1Message, {"11474", "11478", "11482", "11486", "11490"}),
    };
    return list;
}

// An invalid variant and a database null count alike, so a missing value and an empty one take the
// same branches.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

const QString TS8Frame::Decimal2Message =
    QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с 2 знаками после запятой");
const QString TS8Frame::Decimal1Message =
    QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с одним знаком после запятой");

// Example: ORDR 20 falls to the default, lies in 16..24 and gets YesNo; ORDR 5 or 15 gets Val.
// Apart from that range, only ORDR 27 also gets YesNo.
TS8Frame::Editor TS8Frame::EditorOfOrdr(int ordr)
{
    switch (ordr) {
    case 1:
        return Editor::BuildingType;
    case 2:
        return Editor::OKOF;
    case 3:
    case 4:
        return Editor::Year;
    case 6:
        return Editor::TitleDeed;
    case 7:
        return Editor::TitleKind;
    case 25:
    case 26:
        return Editor::ResourceKind;
    case 27:
        return Editor::YesNo;
    default:
        return ordr >= 16 && ordr <= 24 ? Editor::YesNo : Editor::Val;
    }
}

bool TS8Frame::ValEditTakes(const QVariant& numRow, const QString& text, const QString& typed)
{
    // The row numbered "01" takes any text, unfiltered.
    if (!isNull(numRow) && numRow.toString() == QLatin1String("01"))
        return true;
    if (typed.isEmpty())
        return true;
    const QChar c = typed.at(0);
    if (c == u'\b' || c == u'\t')
        return true;
    // More than one character at once is refused outright, as is anything but an ASCII digit,
    // comma or point.
    if (typed.size() != 1 || (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.'))
        return false;
    bool ok = false;
    // Example: NUM_ROW " 09 " trims to "09" and reads as 9, which takes two fraction digits. "9a"
    // fails toInt, so ok stays false and the row takes one. The text "12,3" with "4" typed is
    // tested as "12,34", whatever the caret position.
    const int number = isNull(numRow) ? 0 : numRow.toString().trimmed().toInt(&ok);
    const bool twoDigits = ok && (number == 6 || number == 9 || number == 10);
    return MatchesPattern(twoDigits ? OptDecimal2Regex : OptDecimal1Regex, text + typed);
}

bool TS8Frame::IsYearRow(int pokVersion)
{
    // A linear search over the two-entry array.
    return std::find(std::begin(kYearRows), std::end(kYearRows), pokVersion) != std::end(kYearRows);
}

const ValueRule* TS8Frame::CheckOf(int pokVersion)
{
    // The getter answers only POK_VERSION and gives every other field as null. The result is null
    // when no rule of checks() applies.
    return FindRule(checks(), kValue, RulePost, [pokVersion](const QString& f) -> QVariant {
        return f == QLatin1String("POK_VERSION") ? QVariant(pokVersion) : QVariant();
    });
}

ObjectListPolicy TS8Frame::BuildingPolicy()
{
    ObjectListPolicy p;
    p.OwnerTable = QStringLiteral("BUILDINGS");
    p.OwnerKey = QStringLiteral("BUILDING_ID");
    p.OwnerName = QStringLiteral("BUILDING_NAME");
    p.OwnerGenerator = QStringLiteral("GEN_BULDINGS_ID");
    p.OwnerParam = QStringLiteral("BuildingId");
    // The same TableVersion the header declares, so the section and its policy agree.
    p.TableVersion = TableVersion;
    p.NewName = QStringLiteral("Новое строение");
    p.EmptyNameMessage = QStringLiteral("Осутствует название строения");
    p.ListWidth = 193;
    p.NameTitle = QStringLiteral("Наименование здания");
    p.NameWidth = 174;
    p.ListEnterAsTab = false;
    p.RefreshReloadsList = false;
    p.ValueWidth = 255;
    p.DeleteRowsSql = QStringLiteral("delete from s8 where Passport_id=:ID and Building_id=:BuildingId");
    // The checks run in CheckRowBeforePost: the year rows are normalised first, and a
    // refusal leaves the row-number column selected.
    return p;
}

QString TS8Frame::ExportedValue(int pokVersion, const QVariant& stored)
{
    // The year rows go through building_year::Exported. Every other row exports its stored text,
    // and a null value exports as an empty string.
    if (IsYearRow(pokVersion))
        return building_year::Exported(stored);
    return isNull(stored) ? QString() : stored.toString();
}

TS8Frame::TS8Frame(QWidget* parent)
    : TObjectListFrame(parent)
{
    SetUpObjectList(BuildingPolicy());
    MasterUpdSQL->setObjectName(QStringLiteral("MasterUpdateSQL"));

    // Owned by the frame. It reads through the data module's select transaction, or none without a
    // data module. The SQL names id 0 'Нет' and every other id 'Да'.
    YesNoQuery = new db::Dataset(Query->database(), Data ? Data->SelectTran : nullptr, this);
    YesNoQuery->setObjectName(QStringLiteral("YesNoQuery"));
    YesNoQuery->setSQL(QStringLiteral("select ID, case when id=0 then 'Нет' else 'Да' end  as Name from TBL_YES_NO"));

    db::Dataset* types = Data ? Data->BUILDINGTYPEQuery : nullptr;
    db::Dataset* okof = Data ? Data->OKOFQuery : nullptr;
    db::Dataset* deeds = Data ? Data->TITLEDEEDQuery : nullptr;
    db::Dataset* kinds = Data ? Data->TITLEKINDQuery : nullptr;
    db::Dataset* resources = Data ? Data->RESOURCEKINDQuery : nullptr;
    // The display resolver gets the OKOF dataset at once, although the OKOF lookup receives it
    // only when the lookup is first placed.
    Display->addList(3, YesNoQuery);
    Display->addList(5, deeds);
    Display->addList(6, kinds);
    Display->addList(7, types);
    Display->addList(8, resources);
    Display->addList(20, okof);

    YesNoLookup = AddLookup(QStringLiteral("YesNoLookup"), YesNoQuery, 2);
    BuildingTypeLookup = AddLookup(QStringLiteral("BuildingTypeLookup"), types, 4);
    // The classifier's list (tens of thousands of rows) fills the drop-down when the
    // editor is first placed, not whenever a building is shown.
    OKOFLookup = AddLookup(QStringLiteral("OKOFLookup"), nullptr, 15);
    // A narrow code column beside the name, both sortable by the user.
    OKOFLookup->setColumns({{.field = QStringLiteral("ID"), .title = QStringLiteral("Код"), .width = 70, .minWidth = 70, .maxWidth = 75},
                            {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 250, .minWidth = 100}});
    OKOFLookup->setColumnsSortable(true);
    TitleKindLookup = AddLookup(QStringLiteral("TitleKindLookup"), kinds, 0); // the box's default rows
    TitleDeedLookup = AddLookup(QStringLiteral("TitleDeedLookup"), deeds, 10);
    ResourceKindLookup = AddLookup(QStringLiteral("ResourceKindLookup"), resources, 11);
    for (ui::DbLookupCombo* box : {YesNoLookup, BuildingTypeLookup, OKOFLookup, TitleKindLookup, TitleDeedLookup, ResourceKindLookup})
        box->setDropDownOnTyping(true);

    // The editor takes the policy's ValueWidth and is at least 21 pixels high.
    YearEdit = new ui::OptionalSpinEdit(this);
    YearEdit->setObjectName(QStringLiteral("YearEdit"));
    YearEdit->resize(Policy().ValueWidth, qMax(21, YearEdit->sizeHint().height()));
    // startValue is a callback, so the current year is read each time it is asked for, not fixed
    // at construction.
    YearEdit->startValue = [] { return qlonglong(QDate::currentDate().year()); };
    // A typed or stepped year goes to its row at once, as the other editors' values do,
    // so that the row carries it whenever the cursor leaves.
    connect(YearEdit, &ui::OptionalSpinEdit::valueEdited, this, ui::Handler([this] {
        // Only the row that the editor lies over is written, and only if that row is also the
        // dataset's current record; otherwise the year would land on another record.
        const int row = CellEditors ? CellEditors->editorRow() : -1;
        if (row < 0 || !Query->active() || Query->recNo() != row || YearEdit->isReadOnly())
            return;
        const QVariant stored = building_year::StoredValueOf(YearEdit->textValue());
        db::Field& field = Query->field(kValue);
        // An unchanged value skips edit(), so merely showing a year never puts the dataset into
        // edit state.
        if (isNull(field.value()) == isNull(stored) && field.asString() == stored.toString())
            return;
        Query->edit();
        field.setValue(stored);
    }));
    AddCellEditor(YearEdit);
    // Captures okof so the list source can be set on first placement.
    CellEditors->onPlace = [this, okof](QWidget* editor, int row) {
        if (editor == YearEdit)
            PlaceYear(row);
        // okofListLoaded_ makes the list load happen once per frame.
        if (editor == OKOFLookup && !okofListLoaded_) {
            okofListLoaded_ = true;
            OKOFLookup->setListSource(okof, QStringLiteral("ID"), QStringLiteral("NAME"));
        }
    };
    // Only YearEdit has a commit step; a false return from CommitYear tells the host that the post
    // was refused.
    CellEditors->onCommit = [this](QWidget* editor, int row) { return editor == YearEdit ? CommitYear(row) : true; };
}

QWidget* TS8Frame::EditorWidget(Editor editor) const
{
    switch (editor) {
    case Editor::BuildingType:
        return BuildingTypeLookup;
    case Editor::OKOF:
        return OKOFLookup;
    case Editor::Year:
        return YearEdit;
    case Editor::TitleDeed:
        return TitleDeedLookup;
    case Editor::TitleKind:
        return TitleKindLookup;
    case Editor::YesNo:
        return YesNoLookup;
    case Editor::ResourceKind:
        return ResourceKindLookup;
    case Editor::Val:
        break;
    }
    // Editor::Val, and anything the switch leaves, falls through to the plain edit.
    return ValEdit;
}

QWidget* TS8Frame::EditorForOrdr(int ordr) const
{
    return EditorWidget(EditorOfOrdr(ordr));
}

QVariant TS8Frame::RowValue(int row, const QString& field) const
{
    const db::Field* f = Query->findField(field);
    if (!f || !Query->active() || row < 0 || row >= Query->recordCount())
        return {};
    // The current record is read through its field, so an edit in progress shows; other rows are
    // read by field index. Out-of-range rows, a closed query or an unknown field give an invalid
    // variant.
    return row == Query->recNo() ? f->value() : Query->rowValue(row, f->index());
}

bool TS8Frame::ValEditAccepts(const QString& typed) const
{
    // On a closed or empty query NUM_ROW is passed as an invalid variant, which ValEditTakes reads
    // as number 0, so one fraction digit applies.
    const QVariant numRow = Query->active() && !Query->isEmpty() ? Query->field(QStringLiteral("NUM_ROW")).value() : QVariant();
    return ValEditTakes(numRow, ValEdit->text(), typed);
}

void TS8Frame::PlaceYear(int row)
{
    // The stored year by pattern; nothing readable (an empty row included) shows empty.
    const QVariant stored = RowValue(row, kValue);
    // A null stored value is passed as empty text.
    const std::optional<int> year = building_year::YearOf(isNull(stored) ? QString() : stored.toString());
    YearEdit->setValue(year ? std::optional<qlonglong>(*year) : std::nullopt);
}

bool TS8Frame::CommitYear(int row)
{
    // An editor nobody typed in or stepped stores nothing.
    if (!YearEdit->isModified() || YearEdit->isReadOnly() || !Query->active() || Query->recNo() != row)
        return true;
    try {
        const QVariant stored = building_year::StoredValueOf(YearEdit->textValue());
        db::Field& field = Query->field(kValue);
        // edit() is entered only from Browse, and only for a changed value. If valueEdited already
        // put the dataset into edit, the value is in place and only the post remains.
        if (Query->state() == db::DataState::Browse
            && !(isNull(field.value()) == isNull(stored) && field.asString() == stored.toString())) {
            Query->edit();
            field.setValue(stored);
        }
        // The row is posted at once, so that its checks apply.
        if (Query->state() != db::DataState::Browse)
            Query->post();
        YearEdit->setModified(false);
        return true;
    } catch (const db::SilentAbort&) {
        return false;
    }
}

void TS8Frame::DataGridGetCellParams(ui::CellParams& params)
{
    TObjectListFrame::DataGridGetCellParams(params);
    // Only the display column is restyled, and only on year rows; every other cell keeps the base
    // parameters.
    if (params.column < 0 || params.column >= DataGrid->columnCount() || DataGrid->column(params.column).field != kDisplay)
        return;
    const QVariant pok = params.value(QStringLiteral("POK_VERSION"));
    if (isNull(pok) || !IsYearRow(pok.toInt()))
        return;
    // A stored dd.mm.yyyy date is fine whatever the user's date separator.
    const QString stored = params.displayText(kValue);
    // Either the fixed date pattern or the locale's date pattern counts as a date.
    if (MatchesPattern(DateRegex, stored) || MatchesPattern(LocaleDateRegex, stored)) {
        // A date shows in normal weight and the palette's text colour.
        params.font.setBold(false);
        params.foreground = DataGrid->palette().color(QPalette::Text);
    } else {
        params.font.setBold(true);
        params.foreground = QColor(255, 0, 0);
    }
}

void TS8Frame::CheckRowBeforePost()
{
    // The POK_VERSION of the current record picks between year normalisation and the format check.
    const int version = CurrentInt(QStringLiteral("POK_VERSION"));
    db::Field& value = Query->field(kValue);
    if (IsYearRow(version)) {
        // Cleared or completed without a message.
        const QVariant normalised = building_year::Normalised(value.value());
        // The value is set only when normalisation changed it, so an untouched field is not
        // modified; null against null is left alone.
        if (isNull(normalised) != value.isNull() || normalised.toString() != value.asString())
            value.setValue(normalised);
        // Year rows return here without a format check, so this method never refuses them.
        return;
    }
    // Rows with no rule in checks() pass unchecked.
    if (const ValueRule* rule = CheckOf(version); rule && !MatchesPattern(*rule->Pattern, value.asString()))
        RefuseRow(rule->Message, {QStringLiteral("POK_NAME"), QStringLiteral("NUM_ROW")});
}

// Only POK_VAL (compared case-insensitively) on rows with a POK_VERSION goes through the static
// ExportedValue. Other fields, and rows without a version, use the base export. An unknown field
// exports as empty.
QString TS8Frame::ExportedValue(const db::Dataset& rows, int row, const QString& field) const
{
    const db::Field* pok = rows.findField(QStringLiteral("POK_VERSION"));
    const db::Field* f = rows.findField(field);
    if (!f)
        return {};
    const QVariant version = pok ? rows.rowValue(row, pok->index()) : QVariant();
    if (field.compare(kValue, Qt::CaseInsensitive) != 0 || isNull(version))
        return TObjectListFrame::ExportedValue(rows, row, field);
    return ExportedValue(version.toInt(), rows.rowValue(row, f->index()));
}
