/*
 * Shows section 1 as a grid of indicator names next to a read-only display column, which
 * DisplayResolver fills from POK_VAL. One editor at a time is laid over the value cell, chosen by
 * the row's order. The lookups, the spin and the plain edit write POK_VAL themselves, while the
 * date and phone edits go through StoreText when CellEditorHost commits them. On each Open the
 * type and kind rows are overwritten from the passport's organisation record and committed, and
 * they stay read-only in the grid. The export reopens that record and replaces the licence date,
 * type and kind cells with its values.
 */
#include "S1FrameUnit.h"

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

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace {

// The stored value column; the grid shows kDisplay, a calculated text, in its place.
const QString kValue = QStringLiteral("POK_VAL");
const QString kDisplay = QStringLiteral("POK_VAL_CALC");
// The fixed start of every masked phone; a text beginning with it counts as already formatted.
const QString kPhonePrefix = QStringLiteral("+7(");

// The rows of the organisation's type and kind.
constexpr int kTypeRow = 5;
// Orders of the two rows that are copied from the organisation on each Open and never edited here.
constexpr int kKindRow = 6;

} // namespace

TS1Frame::TS1Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    ui::GridColumn name = NameColumn(350);
    name.maxWidth = 600;
    ui::GridColumn value = ValueColumn(kDisplay, 200);
    value.readOnly = true; // a calculated text: the editors write the value
    layout.Columns = {FixedColumn(), name, NumRowColumn(), value};
    // The table columns passed both to SetUpSection and to the generated select. POK_VAL is among
    // them, while the grid shows only the display column.
    layout.TableColumns = {QStringLiteral("S1_ID"),  QStringLiteral("POK_NAME"), QStringLiteral("NUM_ROW"),
                           QStringLiteral("PASSPORT_ID"), kValue,                 QStringLiteral("FIXED"),
                           QStringLiteral("ORDR"),   QStringLiteral("POK_VERSION"), QStringLiteral("TABLE_VERSION")};
    SetUpSection(layout);
    Query->setSQL(DisplayResolver::SectionQuerySql(QStringLiteral("S1"), layout.TableColumns));
    // The display text is a calculated field of up to 255 characters, filled by the resolver bound
    // below.
    Query->addCalculatedField(kDisplay, db::FieldType::String, 255);

    // The dictionaries, on the data module's read transaction.
    const auto list = [this](const char* objectName, const QString& sql) {
        // With no data module, the datasets get no database and no transaction.
        auto* q = new db::Dataset(Data ? Data->Db : nullptr, Data ? Data->SelectTran : nullptr, this);
        q->setObjectName(QLatin1String(objectName));
        q->setSQL(sql);
        return q;
    };
    YesNoQuery = list("YesNoQuery", QStringLiteral("select ID, case when id=0 then 'Нет' else 'Да' end  as Name from TBL_YES_NO"));
    YesNoNPQuery = list("YesNoNPQuery", QStringLiteral("select ID, case when id=0 then 'сельский населенный пункт' else "
                                                       "'городской населенный пункт' end  as Name from TBL_YES_NO"));
    TypeOrgQuery = list("TypeOrgQuery", QStringLiteral("select ID, NAME from TBL_TYPE_ORG"));
    KindOrgQuery = list("KindOrgQuery", QStringLiteral("select ID, NAME from TBL_KIND_ORG"));
    // The organisation behind the passport given by :ID; it supplies the values of the type and
    // kind rows.
    OrgQuery = list("OrgQuery", QStringLiteral("select o.SOC_SYSTEM_ID, o.TYPE_ORG_ID, o.KIND_ORG_ID from PASSPORTS p "
                                               "join ORG o on o.ORG_ID = p.ORG_ID where p.PASSPORT_ID = :ID"));
    // Stays -1 until Init or a reopen binds the real passport Id.
    OrgQuery->setParam(QStringLiteral("ID"), -1);

    Display = new DisplayResolver(this);
    // Each list goes to the resolver under its number; the resolver, bound to Query, fills the
    // display column.
    Display->addList(3, YesNoQuery);
    Display->addList(17, TypeOrgQuery);
    Display->addList(18, KindOrgQuery);
    Display->addList(19, YesNoNPQuery);
    Display->bind(Query, kDisplay);

    // --- the editors laid over the value cell ----------------------------------------
    const auto lookup = [this](const char* objectName, db::Dataset* source) {
        auto* l = new ui::DbLookupCombo(this);
        l->setObjectName(QLatin1String(objectName));
        l->setListSource(source, QStringLiteral("ID"), QStringLiteral("NAME"));
        // Each lookup shows two rows when dropped down and writes the chosen ID into POK_VAL of
        // the current record.
        l->setDropDownRows(2);
        l->setField(Query, kValue);
        l->resize(200, qMax(21, l->sizeHint().height()));
        return l;
    };
    YesNoLookup = lookup("YesNoLookup", YesNoQuery);
    YesNoNPLookup = lookup("YesNoNPLookup", YesNoNPQuery);
    TypeOrgLookup = lookup("TypeOrgLookup", TypeOrgQuery);
    KindOrgLookup = lookup("KindOrgLookup", KindOrgQuery);
    const QString hint = QStringLiteral("Редактирование поля производится на вкладке \"Заголовок паспорта\" в данных организации");
    // Type and kind are shown but never chosen here. The lookups are disabled, lose their
    // drop-down button and are greyed, and a tooltip points to the organisation data on the title
    // tab.
    for (ui::DbLookupCombo* l : {TypeOrgLookup, KindOrgLookup}) {
        l->setReadOnly(true);
        l->setEnabled(false);
        l->setDropDownButtonVisible(false);
        l->setColor(QColor(0xF0, 0xF0, 0xF0));
        l->setToolTip(hint);
    }

    LicDateEdit = new ui::DateEdit(this);
    LicDateEdit->setObjectName(QStringLiteral("LicDateEdit"));
    LicDateEdit->resize(200, qMax(21, LicDateEdit->sizeHint().height()));

    NumEdit = new ui::DbSpinEdit(this);
    NumEdit->setObjectName(QStringLiteral("NumEdit"));
    // Takes whole counts from 0 to 5000. An empty spin stores null; any other text goes through
    // StoreText as it stands.
    NumEdit->setRange(0, 5000);
    NumEdit->resize(200, qMax(21, NumEdit->sizeHint().height()));
    NumEdit->updateData = [this](QString& text) { return StoreText(text.isEmpty() ? QVariant() : QVariant(text)); };

    PhoneEdit = new QLineEdit(this);
    PhoneEdit->setObjectName(QStringLiteral("PhoneEdit"));
    // The mask is 17 fixed characters, "+7(999)999-99-99 ", plus 199 optional letters. That makes
    // 216 characters in all, the length set below.
    PhoneEdit->setInputMask(ui::QtInputMask(QStringLiteral("+7(999)999-99-99 ") + QString(199, QLatin1Char('a'))
                                            + QStringLiteral(";1; ")));
    PhoneEdit->setMaxLength(216);
    PhoneEdit->setFocusPolicy(Qt::ClickFocus); // no tab stop
    PhoneEdit->resize(200, qMax(21, PhoneEdit->sizeHint().height()));
    // The frame's eventFilter sets the caret on focus, turns Up and Down into leaving the edit,
    // and clears the edit once hidden.
    PhoneEdit->installEventFilter(this);

    ValEdit = new ui::DbEdit(this);
    ValEdit->setObjectName(QStringLiteral("ValEdit"));
    ValEdit->setField(Query, kValue);
    ValEdit->resize(200, qMax(21, ValEdit->sizeHint().height()));

    // The host keeps the editors over the display column of DataGrid. It asks the callbacks below
    // which editor a row takes, whether the row is read-only, how to load the editor and how to
    // commit it.
    CellEditors = new ui::CellEditorHost(DataGrid, kDisplay, this);
    CellEditors->setObjectName(QStringLiteral("CellEditors"));
    for (QWidget* e : std::initializer_list<QWidget*>{YesNoLookup, YesNoNPLookup, TypeOrgLookup, KindOrgLookup, NumEdit,
                                                      LicDateEdit, ValEdit, PhoneEdit})
        CellEditors->addEditor(e);
    CellEditors->editorFor = [this](int row) { return EditorForRow(row); };
    CellEditors->rowReadOnly = [this](int row) {
        const int ordr = OrdrOf(row);
        return ordr == kTypeRow || ordr == kKindRow;
    };
    CellEditors->onPlace = [this](QWidget* editor, int row) { PlaceEditor(editor, row); };
    CellEditors->onCommit = [this](QWidget* editor, int) { return CommitEditor(editor); };

    // Entering the frame from elsewhere in the same window puts the focus on the grid's name
    // column through FrameEnter.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        // Entered from another control of the window (another tab, the footer); the
        // focus coming back from a message box or another window is no entering.
        if (!inside(now) || inside(old) || !old || old->window() != window() || !CellEditors)
            return;
        // Focus landing on an overlay editor is that editor opening, not an entry into the frame.
        for (QWidget* e : CellEditors->editors())
            if (e == now || e->isAncestorOf(now))
                return;
        ui::Handler([this] { FrameEnter(); })();
    });
}

TS1Frame::~TS1Frame()
{
    // The focus handler must not run while the frame's parts are destroyed after this body.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The editors stop following the grid before the frame's parts go.
    delete CellEditors;
    CellEditors = nullptr;
}

int TS1Frame::OrdrOf(int row) const
{
    // The grid row's ORDR decides the editor, which rows are read-only and which key checks apply.
    return RowOrdr(row);
}

QWidget* TS1Frame::EditorForOrdr(int ordr) const
{
    // Orders 0 and 18 share the yes/no lookup. Order 2 gets the plain edit, with its keys filtered
    // in DataGridKeyDown, and so does any order not listed here.
    switch (ordr) {
    case 0:
    case 18:
        return YesNoLookup;
    case 1:
        return YesNoNPLookup;
    case 3:
        return LicDateEdit;
    case kTypeRow:
        return TypeOrgLookup;
    case kKindRow:
        return KindOrgLookup;
    case 7:
        return NumEdit;
    case 8:
    case 9:
    case 12:
        return PhoneEdit;
    default:
        return ValEdit;
    }
}

QWidget* TS1Frame::EditorForRow(int row) const
{
    // A title row takes no value.
    return RowTakesValue(row) ? EditorForOrdr(OrdrOf(row)) : nullptr;
}

QString TS1Frame::PhoneShown(const QString& stored)
{
    // Empty or already masked text is shown as is. Any other text is shown as FormatPhone's
    // result, a space and the raw text, so none of it is hidden from the user.
    if (stored.isEmpty() || stored.startsWith(kPhonePrefix))
        return stored;
    return FormatPhone(stored) + QLatin1Char(' ') + stored;
}

QVariant TS1Frame::PhoneStored(const QString& text)
{
    QString t = text;
    // Trailing mask blanks are dropped first. "+7(912)345-67-89" has digits after the prefix and
    // is stored as such; "+7(   )   -  -" has none and becomes null, so an untouched mask clears
    // the value.
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    const QString rest = t.startsWith(kPhonePrefix) ? t.mid(kPhonePrefix.size()) : t;
    for (const QChar c : rest)
        if (c.isLetterOrNumber())
            return t;
    return {};
}

QString TS1Frame::ExchangeLicDate(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    const QString s = stored.toString();
    // Characters 0–1, 3–4 and 6–9 are taken as day, month and year and joined by dots, so any
    // one-character separator is accepted. A shorter text, or a slice that is not a valid calendar
    // day, yields an empty string.
    const QString text = s.mid(0, 2) + QLatin1Char('.') + s.mid(3, 2) + QLatin1Char('.') + s.mid(6, 4);
    // A slice that is no date would reach every reader as garbage.
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy")).isValid() ? text : QString();
}

// ---------------------------------------------------------------- opening

void TS1Frame::Init()
{
    // The org query follows the frame's passport before the base initialisation runs.
    OrgQuery->setParam(QStringLiteral("ID"), Id);
    TFRGridBaseFrame::Init();
}

bool TS1Frame::ReopenOrgQuery()
{
    // Closes, binds and opens again so the record is read afresh. A std::exception is logged and
    // reported as false, and the query is then left unopened.
    try {
        OrgQuery->close();
        OrgQuery->setParam(QStringLiteral("ID"), Id);
        OrgQuery->open();
        return true;
    } catch (const std::exception& e) {
        WriteLog(ui::ExceptionText(e));
        return false;
    }
}

void TS1Frame::Open(int passportId)
{
    TFRGridBaseFrame::Open(passportId);
    // With no passport or no open query, the org values are not copied.
    if (Id == -1 || !Query->active())
        return;
    // The organisation as saved now (the title tab may have changed it).
    if (!ReopenOrgQuery())
        return;
    // With no organisation row, both orders are set to null.
    const bool found = !OrgQuery->isEmpty();
    CopyOrgValue(kTypeRow, found ? OrgQuery->field(QStringLiteral("TYPE_ORG_ID")).value() : QVariant());
    CopyOrgValue(kKindRow, found ? OrgQuery->field(QStringLiteral("KIND_ORG_ID")).value() : QVariant());
    // CopyOrgValue may commit UpdTran and move the cursor. So the grid goes back to its first row,
    // and a transaction is started again before the row is put in edit mode.
    Query->first();
    if (!UpdTran->active())
        UpdTran->start();
    if (!Query->isEmpty() && Query->state() == db::DataState::Browse)
        Query->edit();
}

void TS1Frame::CopyOrgValue(int ordr, const QVariant& value)
{
    // A section without the row is left alone. Values compare as text: stored 3 and given 3 writes
    // nothing, while stored 3 and given null writes null.
    if (!Query->locate(QStringLiteral("ORDR"), {ordr}))
        return;
    const db::Field& stored = Query->field(kValue);
    const bool isNull = !value.isValid() || value.isNull();
    const QString text = isNull ? QString() : value.toString();
    if (!stored.isNull() && !isNull && stored.asString() == text)
        return;
    if (stored.isNull() && isNull) {
        // Set to null at every opening: nothing to write when it is null already.
        return;
    }
    // Each copied value is posted and committed on its own, apart from the user's edits.
    try {
        if (!UpdTran->active())
            UpdTran->start();
        Query->edit();
        if (isNull)
            Query->field(kValue).setValue(QVariant());
        else
            Query->field(kValue).setAsString(text);
        Query->post();
        UpdTran->commit();
    } catch (const db::EngineError& e) {
        // The row keeps its old value; nothing is said.
        WriteLog(e.message());
        // The edit is cancelled before the rollback, so no record is left half-written in edit
        // state.
        if (Query->state() != db::DataState::Browse)
            Query->cancel();
        if (UpdTran->active())
            UpdTran->rollback();
    }
}

void TS1Frame::QueryAfterOpen()
{
    TFRGridBaseFrame::QueryAfterOpen();
    // The name column is selected before the display column, so the cursor ends on the value after
    // a change of column.
    DataGrid->setSelectedField(QStringLiteral("POK_NAME"));
    DataGrid->setSelectedField(kDisplay);
}

void TS1Frame::FrameEnter()
{
    // Called from the focus handler: the grid takes the focus on the name column instead of
    // opening a value editor.
    DataGrid->view()->setFocus(Qt::OtherFocusReason);
    DataGrid->setSelectedField(QStringLiteral("POK_NAME"));
}

// ---------------------------------------------------------------- editors

void TS1Frame::PlaceEditor(QWidget* editor, int row)
{
    // The value is read from the given row by index, so the editor shows that row's value whatever
    // the current record is.
    const db::Field* value = Query->findField(kValue);
    const QVariant stored = value && row >= 0 && row < Query->recordCount() ? Query->rowValue(row, value->index()) : QVariant();
    const QString text = stored.isValid() && !stored.isNull() ? stored.toString() : QString();
    // Only the three unbound editors are loaded here; the lookups and the plain edit read POK_VAL
    // through their field binding.
    if (editor == NumEdit) {
        bool ok = false;
        // A trimmed whole number fills the spin: " 12 " shows 12, while "12a" or an empty value
        // leaves it blank.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        NumEdit->setValue(ok ? QVariant(n) : QVariant());
    } else if (editor == LicDateEdit) {
        // Shown as a date whatever separator it was stored with; no date: blank.
        LicDateEdit->setDate(QDate::fromString(ExchangeLicDate(stored), QStringLiteral("dd.MM.yyyy")));
    } else if (editor == PhoneEdit) {
        PhoneEdit->setText(PhoneShown(text));
        PhoneEdit->setModified(false);
    }
}

bool TS1Frame::StoreText(const QVariant& value)
{
    // With no record to write into, nothing is done and the commit still succeeds.
    if (!Query->active() || Query->isEmpty())
        return true;
    db::Field& field = Query->field(kValue);
    const bool isNull = !value.isValid() || value.isNull();
    // An unchanged null or an equal text writes nothing, so opening and leaving an editor leaves
    // the record untouched.
    if (isNull == field.isNull() && (isNull || field.asString() == value.toString()))
        return true;
    Query->edit();
    if (isNull)
        field.setValue(QVariant());
    else
        field.setAsString(value.toString());
    Query->post();
    return true;
}

bool TS1Frame::CommitEditor(QWidget* editor)
{
    if (editor == LicDateEdit) {
        // An unchanged date is not written back, so stored text in another form stays as it is.
        if (!LicDateEdit->isModified())
            return true;
        if (LicDateEdit->isBlank())
            return StoreText(QVariant());
        const QDate date = LicDateEdit->date();
        // An invalid date refuses the commit: a message is shown, the focus stays in the edit and
        // the host gets false.
        if (!date.isValid()) {
            ui::MessageBox(DialogParent(), QStringLiteral("Неправильно указана дата!"), QStringLiteral("Внимание!"),
                           ui::MsgIcon::Error, ui::MsgButtons::Ok);
            ui::detail::keepFocus(LicDateEdit);
            return false;
        }
        // Stored as dd.MM.yyyy text, the form that ExchangeLicDate reads back.
        StoreText(date.toString(QStringLiteral("dd.MM.yyyy")));
        LicDateEdit->setModified(false);
        return true;
    }
    if (editor == PhoneEdit) {
        // The displayed text, mask included, goes through PhoneStored; an untouched mask stores
        // null.
        StoreText(PhoneStored(PhoneEdit->displayText()));
        PhoneEdit->setModified(false);
        return true;
    }
    // The field-bound editors have already written POK_VAL.
    return true;
}

void TS1Frame::SaveData()
{
    // An open editor commits into its own row before the base saves.
    HideCellEditors();
    TFRGridBaseFrame::SaveData();
}

void TS1Frame::HideCellEditors()
{
    // Typed text goes to its own row before the cursor leaves it.
    HideOverlayEditors(CellEditors);
}

void TS1Frame::SetReadOnly(bool value)
{
    TFRGridBaseFrame::SetReadOnly(value);
    if (CellEditors)
        CellEditors->setReadOnly(value);
    // The phone and date edits have no field binding, so they also get the mode here.
    PhoneEdit->setReadOnly(value);
    LicDateEdit->setReadOnly(value);
    // The type and kind rows stay read-only whatever the frame's mode.
    TypeOrgLookup->setReadOnly(true);
    KindOrgLookup->setReadOnly(true);
}

void TS1Frame::DataGridDrawColumnCell(ui::DrawCellArgs& args)
{
    TFRGridBaseFrame::DataGridDrawColumnCell(args);
    // The host learns of each painted cell after the base has painted it.
    if (CellEditors)
        CellEditors->cellPainted(args);
}

void TS1Frame::DataGridKeyDown(QKeyEvent* event, bool& swallow)
{
    // Gives -1 when there is no record, which matches no row below.
    const int ordr = Query->active() && !Query->isEmpty() ? OrdrOf(Query->recNo()) : -1;
    // Row 2 takes a number: other characters are refused (control keys pass).
    if (ordr == 2 && event->type() == QEvent::KeyPress && !event->text().isEmpty()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = event->text().at(0);
        const bool control = c.category() == QChar::Other_Control;
        // '5', ',' and '.' pass, while 'x' is swallowed with a warning. Backspace's text is a
        // control character, so it passes.
        if (!control && !c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.')) {
            swallow = true;
            ui::MessageBox(DialogParent(), QStringLiteral("Номер должен вводится в виде целого числа!"),
                           QStringLiteral("Внимание!"), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
            return;
        }
    }
    // The type and kind rows are edited on the title tab: no editor opens here.
    if (CellEditors && ordr != kTypeRow && ordr != kKindRow)
        CellEditors->keyDown(event);
    // The base handling runs in every case except the refused character, with swallow as set so
    // far.
    TFRGridBaseFrame::DataGridKeyDown(event, swallow);
}

bool TS1Frame::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PhoneEdit) {
        if (e->type() == QEvent::FocusIn) {
            // The caret after the last character typed (the edit places it itself
            // while taking the focus, so this follows).
            QTimer::singleShot(0, PhoneEdit, [this] {
                const QString shown = PhoneEdit->displayText();
                // The caret goes just after the last letter or digit past the prefix. For "+7(912)
                // -  -" that is position 6; for a blank mask it is position 3, right after "+7(".
                int end = int(kPhonePrefix.size());
                for (int i = end; i < shown.size(); ++i)
                    if (shown.at(i).isLetterOrNumber())
                        end = i + 1;
                PhoneEdit->setCursorPosition(end);
            });
        } else if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) {
                // Leaves the phone for the grid, which moves on as after a Tab.
                if (CellEditors && !CellEditors->hideEditors())
                    return true;
                QTableView* view = DataGrid->view();
                view->setFocus(Qt::OtherFocusReason);
                // A synthetic Tab moves the grid on as if the user had pressed it.
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                QCoreApplication::sendEvent(view, &tab);
                return true;
            }
        } else if (e->type() == QEvent::Hide && PhoneEdit->isHidden()) {
            // Once hidden, the edit is emptied and marked unmodified, so nothing of the last row
            // is left in it.
            PhoneEdit->clear();
            PhoneEdit->setModified(false);
        }
    }
    return TFRGridBaseFrame::eventFilter(watched, e);
}

// ---------------------------------------------------------------- exchange file

void TS1Frame::ExportXml()
{
    // On a failure the type and kind are written empty.
    ReopenOrgQuery();
    // Type and kind are exported from the organisation as saved at this moment, as read by
    // ExportCellValue.
    TFRGridBaseFrame::ExportXml();
}

void TS1Frame::ExportCellValue(const db::Dataset& row, ExchangeCell& cell)
{
    const db::Field* pok = row.findField(QStringLiteral("POK_VERSION"));
    // Rows without a POK_VERSION keep the cell as the base built it.
    if (!pok || pok->isNull())
        return;
    const auto orgValue = [this](const QString& field) {
        if (!OrgQuery->active() || OrgQuery->isEmpty())
            return QString();
        const db::Field& f = OrgQuery->field(field);
        return f.isNull() ? QString() : f.asString();
    };
    // 7590 takes the licence date in dd.MM.yyyy form, or empty. 7392 and 7396 take the
    // organisation's type and kind IDs, empty when the org query is closed or has no row. Other
    // versions are left as they are.
    switch (pok->asInteger()) {
    case 7590:
        cell.Val = ExchangeLicDate(row.field(kValue).value());
        break;
    case 7392:
        cell.Val = orgValue(QStringLiteral("TYPE_ORG_ID"));
        break;
    case 7396:
        cell.Val = orgValue(QStringLiteral("KIND_ORG_ID"));
        break;
    default:
        break;
    }
}
