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

const QString kValue = QStringLiteral("POK_VAL");
const QString kDisplay = QStringLiteral("POK_VAL_CALC");
const QString kOwner = QStringLiteral("BUILDING_ID");

const int kYearRows[] = {11442, 11446};

ValueRule check(const QRegularExpression& pattern, const QString& message, QStringList pokVersions)
{
    ValueRule rule{kValue, &pattern, message, RowKey::PokVersion, std::move(pokVersions), RulePost};
    rule.SelectRowNumber = true;
    return rule;
}

const QList<ValueRule>& checks()
{
    static const QList<ValueRule> list = {
        check(Decimal2Regex, TS8Frame::Decimal2Message, {"11450", "11462", "11466"}),
        check(Decimal1Regex, TS8Frame::Decimal1Message, {"11474", "11478", "11482", "11486", "11490"}),
    };
    return list;
}

QStringList tableColumns()
{
    return {QStringLiteral("S8_ID"),      kOwner,          QStringLiteral("POK_NAME"), QStringLiteral("NUM_ROW"),
            QStringLiteral("PASSPORT_ID"), kValue,          QStringLiteral("ORDR"),     QStringLiteral("FIXED"),
            QStringLiteral("POK_VERSION"), QStringLiteral("TABLE_VERSION")};
}

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

const QString TS8Frame::Decimal2Message =
    QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с 2 знаками после запятой");
const QString TS8Frame::Decimal1Message =
    QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с одним знаком после запятой");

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
    if (!isNull(numRow) && numRow.toString() == QLatin1String("01"))
        return true;
    if (typed.isEmpty())
        return true;
    const QChar c = typed.at(0);
    if (c == u'\b' || c == u'\t')
        return true;
    if (typed.size() != 1 || (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.'))
        return false;
    bool ok = false;
    const int number = isNull(numRow) ? 0 : numRow.toString().trimmed().toInt(&ok);
    const bool twoDigits = ok && (number == 6 || number == 9 || number == 10);
    return MatchesPattern(twoDigits ? OptDecimal2Regex : OptDecimal1Regex, text + typed);
}

bool TS8Frame::IsYearRow(int pokVersion)
{
    return std::find(std::begin(kYearRows), std::end(kYearRows), pokVersion) != std::end(kYearRows);
}

const ValueRule* TS8Frame::CheckOf(int pokVersion)
{
    return FindRule(checks(), kValue, RulePost, [pokVersion](const QString& f) -> QVariant {
        return f == QLatin1String("POK_VERSION") ? QVariant(pokVersion) : QVariant();
    });
}

QString TS8Frame::ExportedValue(int pokVersion, const QVariant& stored)
{
    if (IsYearRow(pokVersion))
        return building_year::Exported(stored);
    return isNull(stored) ? QString() : stored.toString();
}

TS8Frame::TS8Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    ui::GridColumn value = ValueColumn(kDisplay, 255);
    value.readOnly = true; // a calculated text: the editors write the value
    layout.Columns = {FixedColumn(), NameColumn(), NumRowColumn(), value};
    layout.TableColumns = tableColumns();
    layout.OwnerTable = QStringLiteral("BUILDINGS");
    layout.OwnerKey = kOwner;
    layout.OwnerGenerator = QStringLiteral("GEN_BULDINGS_ID");
    SetUpSection(layout);
    Query->setSQL(QStringLiteral("select s.S8_ID, s.BUILDING_ID, s.POK_NAME, s.NUM_ROW, s.PASSPORT_ID, s.POK_VAL, s.ORDR, "
                                 "s.FIXED, s.POK_VERSION, s.TABLE_VERSION, (select first 1 c.SPRAV_CODE from TBL_TABLE_CELLS c "
                                 "where c.POK_VERSION = s.POK_VERSION order by c.CELL_VERSION) as SPRAV_CODE from S8 s "
                                 "where s.PASSPORT_ID = :ID and s.BUILDING_ID = :BuildingId order by s.ORDR, s.S8_ID"));
    Query->addCalculatedField(kDisplay, db::FieldType::String, 255);

    YesNoQuery = new db::Dataset(Query->database(), Data ? Data->SelectTran : nullptr, this);
    YesNoQuery->setObjectName(QStringLiteral("YesNoQuery"));
    YesNoQuery->setSQL(QStringLiteral("select ID, case when id=0 then 'Нет' else 'Да' end  as Name from TBL_YES_NO"));

    Display = new DisplayResolver(this);
    Display->addList(3, YesNoQuery);
    if (Data) {
        Display->addList(5, Data->TITLEDEEDQuery);
        Display->addList(6, Data->TITLEKINDQuery);
        Display->addList(7, Data->BUILDINGTYPEQuery);
        Display->addList(8, Data->RESOURCEKINDQuery);
        Display->addList(20, Data->OKOFQuery);
    }
    Display->bind(Query, kDisplay);

    const auto lookup = [this](const char* name, db::Dataset* list, int rows) {
        auto* box = new ui::DbLookupCombo(this);
        box->setObjectName(QLatin1String(name));
        box->setListSource(list, QStringLiteral("ID"), QStringLiteral("NAME"));
        if (rows > 0)
            box->setDropDownRows(rows);
        box->setDropDownOnTyping(true);
        box->setField(Query, kValue);
        box->resize(255, qMax(21, box->sizeHint().height()));
        return box;
    };
    YesNoLookup = lookup("YesNoLookup", YesNoQuery, 2);
    BuildingTypeLookup = lookup("BuildingTypeLookup", Data ? Data->BUILDINGTYPESource : nullptr, 4);
    OKOFLookup = lookup("OKOFLookup", Data ? Data->OKOFSource : nullptr, 15);
    OKOFLookup->setColumns({{.field = QStringLiteral("ID"), .title = QStringLiteral("Код"), .width = 70, .minWidth = 70, .maxWidth = 75},
                            {.field = QStringLiteral("NAME"), .title = QStringLiteral("Наименование"), .width = 250, .minWidth = 100}});
    OKOFLookup->setColumnsSortable(true);
    TitleKindLookup = lookup("TitleKindLookup", Data ? Data->TITLEKINDSource : nullptr, 0); // the box's default rows
    TitleDeedLookup = lookup("TitleDeedLookup", Data ? Data->TITLEDEEDSource : nullptr, 10);
    ResourceKindLookup = lookup("ResourceKindLookup", Data ? Data->RESOURCEKINDSource : nullptr, 11);

    YearEdit = new ui::OptionalSpinEdit(this);
    YearEdit->setObjectName(QStringLiteral("YearEdit"));
    YearEdit->resize(255, qMax(21, YearEdit->sizeHint().height()));
    YearEdit->startValue = [] { return qlonglong(QDate::currentDate().year()); };
    // A typed or stepped year goes to its row at once, as the other editors' values do,
    // so that the row carries it whenever the cursor leaves.
    connect(YearEdit, &ui::OptionalSpinEdit::valueEdited, this, ui::Handler([this] {
        const int row = CellEditors ? CellEditors->editorRow() : -1;
        if (row < 0 || !Query->active() || Query->recNo() != row || YearEdit->isReadOnly())
            return;
        const QVariant stored = building_year::StoredValueOf(YearEdit->textValue());
        db::Field& field = Query->field(kValue);
        if (isNull(field.value()) == isNull(stored) && field.asString() == stored.toString())
            return;
        Query->edit();
        field.setValue(stored);
    }));

    ValEdit = new ui::DbEdit(this);
    ValEdit->setObjectName(QStringLiteral("ValEdit"));
    ValEdit->setField(Query, kValue);
    ValEdit->resize(255, qMax(21, ValEdit->sizeHint().height()));
    ValEdit->installEventFilter(this);

    CellEditors = new ui::CellEditorHost(DataGrid, kDisplay, this);
    CellEditors->setObjectName(QStringLiteral("CellEditors"));
    for (QWidget* e : {static_cast<QWidget*>(YesNoLookup), static_cast<QWidget*>(BuildingTypeLookup),
                       static_cast<QWidget*>(OKOFLookup), static_cast<QWidget*>(TitleKindLookup),
                       static_cast<QWidget*>(TitleDeedLookup), static_cast<QWidget*>(ResourceKindLookup),
                       static_cast<QWidget*>(YearEdit), static_cast<QWidget*>(ValEdit)})
        CellEditors->addEditor(e);
    CellEditors->editorFor = [this](int row) { return EditorForRow(row); };
    CellEditors->onPlace = [this](QWidget* editor, int row) {
        if (editor == YearEdit)
            PlaceYear(row);
    };
    CellEditors->onCommit = [this](QWidget* editor, int row) { return editor == YearEdit ? CommitYear(row) : true; };
}

TS8Frame::~TS8Frame()
{
    // The editors stop following the grid before the frame's parts go.
    delete CellEditors;
    CellEditors = nullptr;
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
    return ValEdit;
}

QVariant TS8Frame::RowValue(int row, const QString& field) const
{
    const db::Field* f = Query->findField(field);
    if (!f || !Query->active() || row < 0 || row >= Query->recordCount())
        return {};
    return row == Query->recNo() ? f->value() : Query->rowValue(row, f->index());
}

int TS8Frame::OrdrOf(int row) const
{
    const QVariant v = RowValue(row, QStringLiteral("ORDR"));
    return isNull(v) ? -1 : v.toInt();
}

QWidget* TS8Frame::EditorForRow(int row) const
{
    if (!Query->active() || row < 0 || row >= Query->recordCount())
        return nullptr;
    // A title row takes no value.
    const QVariant fixed = RowValue(row, QStringLiteral("FIXED"));
    if (!isNull(fixed) && fixed.toInt() == 1)
        return nullptr;
    return EditorWidget(EditorOfOrdr(OrdrOf(row)));
}

bool TS8Frame::ValEditAccepts(const QString& typed) const
{
    const QVariant numRow = Query->active() && !Query->isEmpty() ? Query->field(QStringLiteral("NUM_ROW")).value() : QVariant();
    return ValEditTakes(numRow, ValEdit->text(), typed);
}

bool TS8Frame::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ValEdit && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !ke->text().isEmpty()
            && ke->text().at(0).category() != QChar::Other_Control && !ValEditAccepts(ke->text()))
            return true;
    }
    return TFRGridBaseFrame::eventFilter(watched, e);
}

void TS8Frame::PlaceYear(int row)
{
    // The stored year by pattern; nothing readable (an empty row included) shows empty.
    const QVariant stored = RowValue(row, kValue);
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

qlonglong TS8Frame::CurrentBuildingId() const
{
    const QVariant v = Query->active() && !Query->isEmpty() ? Query->field(kOwner).value() : QVariant();
    return isNull(v) ? 0 : v.toLongLong();
}

void TS8Frame::OpenQuery()
{
    // The passport's first building until the building list chooses another.
    qlonglong building = 0;
    if (Id > -1) {
        db::Dataset first(Query->database(), Query->transaction());
        first.setSQL(QStringLiteral("select first 1 BUILDING_ID from BUILDINGS where PASSPORT_ID = :ID order by ORDR, BUILDING_ID"));
        first.setParam(QStringLiteral("ID"), Id);
        first.open();
        if (!first.isEmpty())
            building = first.field(0).asInteger();
        first.close();
    }
    Query->setParam(QStringLiteral("BuildingId"), building);
    TFRGridBaseFrame::OpenQuery();
    if (Query->active() && !Query->isEmpty())
        Query->first();
}

void TS8Frame::QueryAfterOpen()
{
    TFRGridBaseFrame::QueryAfterOpen();
    DataGrid->setSelectedField(kDisplay);
}

void TS8Frame::HideCellEditors()
{
    // A typed value goes to its own row before the cursor leaves it; a refused one stops the move.
    if (CellEditors && !CellEditors->hideEditors())
        throw db::SilentAbort();
}

void TS8Frame::DataGridDrawColumnCell(ui::DrawCellArgs& args)
{
    TFRGridBaseFrame::DataGridDrawColumnCell(args);
    if (CellEditors)
        CellEditors->cellPainted(args);
}

void TS8Frame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    TFRGridBaseFrame::DataGridKeyDown(event, swallow);
    if (CellEditors)
        CellEditors->keyDown(event);
}

void TS8Frame::DataGridGetCellParams(ui::CellParams& params)
{
    TFRGridBaseFrame::DataGridGetCellParams(params);
    if (params.column < 0 || params.column >= DataGrid->columnCount() || DataGrid->column(params.column).field != kDisplay)
        return;
    const QVariant pok = params.value(QStringLiteral("POK_VERSION"));
    if (isNull(pok) || !IsYearRow(pok.toInt()))
        return;
    // A stored dd.mm.yyyy date is fine whatever the user's date separator.
    const QString stored = params.displayText(kValue);
    if (MatchesPattern(DateRegex, stored) || MatchesPattern(LocaleDateRegex, stored)) {
        params.font.setBold(false);
        params.foreground = DataGrid->palette().color(QPalette::Text);
    } else {
        params.font.setBold(true);
        params.foreground = QColor(255, 0, 0);
    }
}

void TS8Frame::QueryBeforePost()
{
    TFRGridBaseFrame::QueryBeforePost();
    const db::Field* pok = Query->findField(QStringLiteral("POK_VERSION"));
    if (!pok || pok->isNull())
        return;
    const int version = int(pok->asInteger());
    db::Field& value = Query->field(kValue);
    if (IsYearRow(version)) {
        // Cleared or completed without a message.
        const QVariant normalised = building_year::Normalised(value.value());
        if (isNull(normalised) != value.isNull() || normalised.toString() != value.asString())
            value.setValue(normalised);
        return;
    }
    if (const ValueRule* rule = CheckOf(version); rule && !MatchesPattern(*rule->Pattern, value.asString()))
        RefusePost(rule->Message, IsImporting() ? kValue : QStringLiteral("NUM_ROW"));
}

void TS8Frame::SetReadOnly(bool value)
{
    TFRGridBaseFrame::SetReadOnly(value);
    if (CellEditors)
        CellEditors->setReadOnly(value);
}

void TS8Frame::ImportTables(const xml::Node*) {}
