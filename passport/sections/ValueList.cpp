/*
 * Shared code for the value-list sections, which have one value per indicator row. A static table
 * of ValueListMember settings gives, per frame class, the ORDRs that take the dictionary lookup,
 * the keys the grid and edit accept, the typing and check rules, and options. SetUpValueList reads
 * a class's member, lays out four columns and builds the section query with a calculated display
 * field, the lookup, the plain edit and a cell-editor host that lays one of them over the focused
 * value cell. Keystrokes and pastes in the plain edit pass ValEditRefusal; colouring and pre-post
 * checks use the member's Checks.
 */
#include "ValueList.h"

#include "passport/DisplayResolver.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"

#include "platform/db/DbError.h"
#include "platform/ui/CellEditorHost.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/GridTexts.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableView>

namespace {

// POK_VAL is the stored value; POK_VAL_CALC is the calculated display column the editors lie over.
const QString kValue = QStringLiteral("POK_VAL");
const QString kDisplay = QStringLiteral("POK_VAL_CALC");

// A typing rule with the message of its number form.
ValueRule typing(const QRegularExpression& pattern, RowKey key = RowKey::Any, QStringList rows = {})
{
    // The message is chosen by the pattern's address. OptDecimal1Regex gets Decimal1FormatMsg,
    // OptDecimal2Regex gets Decimal2FormatMsg, and any other pattern, IntegerRegex here, gets
    // IntegerFormatMsg.
    const QString message = &pattern == &OptDecimal1Regex   ? Decimal1FormatMsg
                            : &pattern == &OptDecimal2Regex ? Decimal2FormatMsg
                                                            : IntegerFormatMsg;
    // RuleKeystroke only: consulted while typing, never for colour or posting.
    return ValueRule{kValue, &pattern, message, key, std::move(rows), RuleKeystroke};
}

ValueRule check(const QRegularExpression& pattern, const QString& message, RowKey key = RowKey::Any, QStringList rows = {})
{
    // Checks both colour the value cell and refuse a post that does not match.
    return ValueRule{kValue, &pattern, message, key, std::move(rows), RuleColour | RulePost};
}

ValueRule freeRows(QStringList numbers)
{
    // No pattern and no flags: the rule only lists the NUM_ROW numbers where typing is
    // unrestricted, tested through FreeRows.AppliesTo.
    return ValueRule{kValue, nullptr, QString(), RowKey::NumRowNumber, std::move(numbers), 0};
}

QList<ValueListMember> members()
{
    QList<ValueListMember> list;
    // The returned pointer is used only before the next add, since appending may move the list's
    // elements.
    auto add = [&list](const char* name, QList<int> listed, KeyFilter grid, KeyFilter edit) {
        ValueListMember m;
        m.ClassName = QLatin1String(name);
        m.ListedRows = std::move(listed);
        m.GridKeys = grid;
        m.EditKeys = edit;
        // The default FreeRows lists no rows, so it frees nothing until a member sets it.
        m.FreeRows.Key = RowKey::NumRowNumber;
        list << m;
        return &list.last();
    };
    const auto N = KeyFilter::Number;
    const auto D = KeyFilter::Digits;
    // A NUM_ROW read as a number that is empty or no number names no row: such a
    // row takes the member's default pattern.
    add("TS11_CULTFrame", {5, 6, 10}, N, D)->Checks = {check(IntegerRegex, IntegerFormatMsg)};
    {
        ValueListMember* m = add("TS11_EDUXFrame", {6}, N, N);
        // Row number 4 types with one fraction digit. Every other row falls to the unkeyed integer
        // rule, which is listed last.
        m->TypingRules = {typing(OptDecimal1Regex, RowKey::NumRowNumber, {"4"}), typing(IntegerRegex)};
        m->FirstColumnOnEnter = true;
        m->QuietImport = true;
    }
    {
        ValueListMember* m = add("TS11_TURFrame", {2}, N, N);
        m->FreeRows = freeRows({"1", "4", "5", "14"});
        // The free rows and typing rules go by NUM_ROW number, while the checks go by ORDR, so the
        // two lists of numbers are not the same rows.
        m->TypingRules = {typing(OptDecimal2Regex, RowKey::NumRowNumber, {"6", "7", "8", "12"}), typing(IntegerRegex)};
        m->Checks = {check(IntegerRegex, IntegerFormatMsg, RowKey::Ordr, {"1", "8", "9", "12"}),
                     check(Decimal2Regex, Decimal2FormatMsg, RowKey::Ordr, {"5", "6", "7", "11"})};
    }
    {
        // The two-decimal check is keyed by POK_VERSION; every other row is checked as an integer.
        ValueListMember* m = add("TS11_RDMFrame", {3, 18, 19, 20, 21, 22}, N, N);
        m->TypingRules = {typing(OptDecimal2Regex, RowKey::NumRowNumber, {"2", "3"}), typing(IntegerRegex)};
        m->Checks = {check(Decimal2Regex, Decimal2FormatMsg, RowKey::PokVersion, {"15982", "15986"}),
                     check(IntegerRegex, IntegerFormatMsg)};
    }
    // With no rules at all, digits type freely. A typed "," is refused with IntegerFormatMsg, and
    // a letter is dropped silently.
    add("TS12_CULTFrame", {10}, D, D);
    {
        // KeyFilter::None on the grid. DictionaryCode 21 makes SetUpValueList build the
        // target-market dictionary instead of yes/no.
        ValueListMember* m = add("TS12_TURFrame", {6}, KeyFilter::None, N);
        m->DictionaryCode = 21;
        m->FreeRows = freeRows({"1", "2", "3", "16"});
        m->TypingRules = {typing(OptDecimal2Regex, RowKey::NumRowNumber, {"4", "5", "6"}), typing(IntegerRegex)};
    }
    {
        ValueListMember* m = add("TS13_EDUX_1Frame", {5, 7}, N, N);
        // Keyed by NUM_ROW as text, written with leading zeros, unlike the members keyed by
        // number.
        m->TypingRules = {typing(OptDecimal2Regex, RowKey::NumRowText, {"03", "05"}), typing(IntegerRegex)};
        m->FirstColumnOnEnter = true;
        m->QuietImport = true;
        // The size of the calculated display field, passed to addCalculatedField.
        m->DisplaySize = 250;
    }
    add("TS13_CULTFrame", {4}, D, D);
    add("TS14_CULTFrame", {4}, D, D);
    {
        ValueListMember* m = add("TS16_CULTFrame", {7}, N, N);
        m->TypingRules = {typing(OptDecimal2Regex, RowKey::NumRowText, {"07"}), typing(IntegerRegex)};
    }
    return list;
}

const QList<ValueListMember>& memberList()
{
    // Built once, on first use; member_ pointers into it stay valid for the program's life.
    static const QList<ValueListMember> list = members();
    return list;
}

} // namespace

const ValueListMember& ValueListSettings(const QString& className)
{
    // Unknown classes get this default-constructed member; it is static, so the reference stays
    // valid.
    static const ValueListMember none;
    for (const ValueListMember& m : memberList())
        if (m.ClassName == className)
            return m;
    return none;
}

QStringList ValueListClasses()
{
    QStringList names;
    for (const ValueListMember& m : memberList())
        names << m.ClassName;
    return names;
}

QStringList TValueListFrame::TableColumns(const QString& table)
{
    // The ID column is named after the table: a table named T gives T_ID.
    return {table + QStringLiteral("_ID"), QStringLiteral("POK_NAME"), QStringLiteral("NUM_ROW"), QStringLiteral("PASSPORT_ID"),
            kValue, QStringLiteral("FIXED"), QStringLiteral("ORDR"), QStringLiteral("POK_VERSION"), QStringLiteral("TABLE_VERSION")};
}

TValueListFrame::TValueListFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
}

TValueListFrame::~TValueListFrame()
{
    // The focusChanged lambda is disconnected first, so it cannot run on a frame being destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The editors stop following the grid before the frame's parts go.
    delete CellEditors;
    // Null, so the CellEditors checks in other overrides skip it during the rest of teardown.
    CellEditors = nullptr;
}

void TValueListFrame::SetUpValueList(const QString& className, SectionLayout layout)
{
    // Points into the static member list, or at the static default, never at a copy.
    member_ = &ValueListSettings(className);
    const ValueListMember& m = *member_;
    const QString table = SectionNameOf(className);

    ui::GridColumn value = ValueColumn(kDisplay, 250);
    value.readOnly = true; // a calculated text: the editors write the value
    layout.Columns = {FixedColumn(), NameColumn(), NumRowColumn(), value};
    layout.TableColumns = TableColumns(table);
    layout.Keys = m.GridKeys;
    layout.Rules = m.Checks;
    SetUpSection(layout);
    // The section query comes from DisplayResolver for these table columns; the display field is
    // added as calculated, with the member's size.
    Query->setSQL(DisplayResolver::SectionQuerySql(table, layout.TableColumns));
    Query->addCalculatedField(kDisplay, db::FieldType::String, m.DisplaySize);

    // The dictionary of the lookup, on the data module's read transaction.
    const bool markets = m.DictionaryCode == 21;
    ListQuery = new db::Dataset(Query->database(), Data ? Data->SelectTran : nullptr, this);
    // Code 21 selects the target-market list; any other code gets the yes/no list.
    ListQuery->setObjectName(markets ? QStringLiteral("TargetMarketQuery") : QStringLiteral("YesNoQuery"));
    ListQuery->setSQL(markets ? QStringLiteral("select ID, Name from TBL_TARGET_MARKET\norder by ID")
                              : QStringLiteral("select ID, case when id=0 then 'Нет' else 'Да' end  as Name from TBL_YES_NO"));
    Display = new DisplayResolver(this);
    Display->addList(m.DictionaryCode, ListQuery);
    Display->bind(Query, kDisplay);

    ListLookup = new ui::DbLookupCombo(this);
    ListLookup->setObjectName(markets ? QStringLiteral("TargetMarketLookup") : QStringLiteral("YesNoLookup"));
    ListLookup->setListSource(ListQuery, QStringLiteral("ID"), QStringLiteral("NAME"));
    // Three drop-down rows for markets, two for yes/no.
    ListLookup->setDropDownRows(markets ? 3 : 2);
    ListLookup->setField(Query, kValue);
    ListLookup->setDropDownOnTyping(true);
    ListLookup->resize(250, qMax(21, ListLookup->sizeHint().height()));

    ValEdit = new ui::DbEdit(this);
    ValEdit->setObjectName(QStringLiteral("ValEdit"));
    // A stored number is edited with the user's decimal separator, as the grid shows it.
    ValEdit->displayText = ui::localeNumberText;
    ValEdit->setField(Query, kValue);
    ValEdit->resize(250, qMax(21, ValEdit->sizeHint().height()));
    // Its keys pass through eventFilter before the edit sees them.
    ValEdit->installEventFilter(this);

    CellEditors = new ui::CellEditorHost(DataGrid, kDisplay, this);
    CellEditors->setObjectName(QStringLiteral("CellEditors"));
    CellEditors->addEditor(ListLookup);
    CellEditors->addEditor(ValEdit);
    // A null editor, as for title rows, leaves the cell without an overlay.
    CellEditors->editorFor = [this](int row) { return EditorForRow(row); };
    // Rows whose ORDR the layout's roles lock are read-only in every editor.
    CellEditors->rowReadOnly = [this](int row) { return Layout().Roles.IsLocked(OrdrOf(row)); };

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        // FrameEnter runs only when focus arrives from outside the frame, and not when it lands on
        // a cell editor or inside the lookup. Clicking into an editor therefore does not move the
        // grid's selection.
        if (inside(now) && !inside(old) && !(CellEditors && CellEditors->editors().contains(now))
            && !(ListLookup && ListLookup->isAncestorOf(now)))
            ui::Handler([this] { FrameEnter(); })();
    });
}

int TValueListFrame::OrdrOf(int row) const
{
    return RowOrdr(row);
}

QWidget* TValueListFrame::EditorForRow(int row) const
{
    // A title row takes no value.
    if (!RowTakesValue(row))
        return nullptr;
    // ListedRows holds ORDRs: in TS11_CULTFrame, ORDR 5 gets the lookup and ORDR 7 the plain edit.
    return member_->ListedRows.contains(OrdrOf(row)) ? static_cast<QWidget*>(ListLookup) : ValEdit;
}

bool TValueListFrame::ValEditAccepts(const QString& typed) const
{
    // A null refusal means accepted; an empty one means dropped silently; any other text means
    // refused with that message.
    return ValEditRefusal(typed).isNull();
}

QString TValueListFrame::ValEditRefusal(const QString& typed) const
{
    // Empty input, and a read-only edit, are not judged here.
    if (typed.isEmpty() || ValEdit->isReadOnly())
        return {};
    // The getter reads the current record's fields, or null on a closed or empty query.
    const auto value = [this](const QString& f) -> QVariant {
        const db::Field* field = Query->findField(f);
        return field && Query->active() && !Query->isEmpty() ? field->value() : QVariant();
    };
    if (member_->FreeRows.AppliesTo(value))
        return {};
    const ValueRule* rule = FindRule(member_->TypingRules, kValue, RuleKeystroke, value);
    // A separator in a row of whole numbers, or a pasted text, is told why; any
    // other character the filter does not take is just not typed.
    for (const QChar ch : typed)
        if (!KeyFilterAccepts(member_->EditKeys, QString(ch))) {
            const bool separator = ch == u',' || ch == u'.';
            // Example in a Digits member: "x" returns "" and is dropped silently; "," returns the
            // rule's message, or IntegerFormatMsg without one; a pasted "1x" also returns that
            // message.
            return typed.size() > 1 || separator ? (rule ? rule->Message : IntegerFormatMsg) : QStringLiteral("");
        }
    // A single control character such as Backspace passes, and without a typing rule nothing more
    // is checked.
    if ((typed.size() == 1 && typed.at(0).category() == QChar::Other_Control) || !rule)
        return {};
    // The text as the edit would hold it: typed over the selection, or at the caret.
    const QString result = TextAfterTyping(ValEdit->text(), ValEdit->cursorPosition(), ValEdit->selectionStart(),
                                           int(ValEdit->selectedText().size()), typed);
    // The whole resulting text, not the typed part, must match the rule.
    return MatchesPattern(*rule->Pattern, result) ? QString() : rule->Message;
}

bool TValueListFrame::eventFilter(QObject* watched, QEvent* e)
{
    const QKeyEvent* ke = PlainKeyPressInto(ValEdit, watched, e);
    QString typed = ke ? ke->text() : QString();
    // A pasted text is held to the row's rule as a typed one is.
    if (watched == ValEdit && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
        ke = static_cast<QKeyEvent*>(e);
        typed = QGuiApplication::clipboard()->text();
    }
    if (ke) {
        const QString refusal = ValEditRefusal(typed);
        if (!refusal.isNull()) {
            // Not typed; a text that would make the value no number of the row says why, once.
            if (!refusal.isEmpty())
                ui::MessageBox(DialogParent(), refusal, QStringLiteral("Внимание!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
            // Returning true consumes the event, so the edit never receives the refused key or
            // paste.
            return true;
        }
    }
    // Accepted keys and other events continue to the base filter.
    return TFRGridBaseFrame::eventFilter(watched, e);
}

void TValueListFrame::HideCellEditors()
{
    // Typed text goes to its own row before the cursor leaves it.
    HideOverlayEditors(CellEditors);
}

void TValueListFrame::DataGridDrawColumnCell(ui::DrawCellArgs& args)
{
    TFRGridBaseFrame::DataGridDrawColumnCell(args);
    // The host is told after the base painting.
    if (CellEditors)
        CellEditors->cellPainted(args);
}

void TValueListFrame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    // The host sees the key before the base handling.
    if (CellEditors)
        CellEditors->keyDown(event);
    TFRGridBaseFrame::DataGridKeyDown(event, swallow);
}

void TValueListFrame::DataGridGetCellParams(ui::CellParams& params)
{
    TFRGridBaseFrame::DataGridGetCellParams(params);
    // Only members with checks colour, and only the display column.
    if (member_->Checks.isEmpty() || params.column < 0 || params.column >= DataGrid->columnCount()
        || DataGrid->column(params.column).field != kDisplay)
        return;
    // The getter reads the painted row's own values, so each row is coloured by its own rule.
    const ValueRule* rule = FindRule(member_->Checks, kValue, RuleColour, [&params](const QString& f) { return params.value(f); });
    if (rule)
        PaintByPattern(params, *rule->Pattern, params.displayText(kValue));
}

void TValueListFrame::QueryAfterOpen()
{
    TFRGridBaseFrame::QueryAfterOpen();
    // After each open the selection moves to the value column.
    DataGrid->setSelectedField(kDisplay);
}

void TValueListFrame::QueryBeforePost()
{
    TFRGridBaseFrame::QueryBeforePost();
    // Members without checks post unchecked.
    if (member_->Checks.isEmpty())
        return;
    const ValueRule* rule = RuleFor(kValue, RulePost);
    // A refusal points at the display column.
    if (rule && !MatchesPattern(*rule->Pattern, Query->field(kValue).asString()))
        RefusePost(rule->Message, kDisplay);
}

void TValueListFrame::SetReadOnly(bool value)
{
    TFRGridBaseFrame::SetReadOnly(value);
    // The overlaid editors follow the frame's read-only state.
    if (CellEditors)
        CellEditors->setReadOnly(value);
}

void TValueListFrame::ImportXml(const QString& value, int tableVersion, int pokVersion, int columnOrder, int additOrd,
                                const QString& additPokName, const QString& tableName, int tableOrd)
{
    // Members without QuietImport let import failures propagate.
    if (!member_->QuietImport) {
        TFRGridBaseFrame::ImportXml(value, tableVersion, pokVersion, columnOrder, additOrd, additPokName, tableName, tableOrd);
        return;
    }
    // For QuietImport members every exception from the base import is swallowed.
    try {
        TFRGridBaseFrame::ImportXml(value, tableVersion, pokVersion, columnOrder, additOrd, additPokName, tableName, tableOrd);
    } catch (...) {
        // The import logs its own failures; nothing more escapes.
    }
}

void TValueListFrame::FrameEnter()
{
    DataGrid->view()->setFocus(Qt::OtherFocusReason);
    // In the member table only TS11_EDUXFrame and TS13_EDUX_1Frame set FirstColumnOnEnter.
    if (member_->FirstColumnOnEnter)
        DataGrid->setSelectedField(QStringLiteral("POK_NAME")); // the first visible column
    else
        DataGrid->setSelectedField(kDisplay);
}
