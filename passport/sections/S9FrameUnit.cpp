/*
 * Sets up section 9 as a plain grid frame. The constructor adds ten value columns after the fixed,
 * name and row-number columns, each with a one-decimal format rule, signed for COST_ALL and
 * UCHET_IZNOS and unsigned elsewhere. It then passes the layout to SetUpSection.
 */
#include "S9FrameUnit.h"

#include "core/appUtil.h"

const QString TS9Frame::SignedMsg = QStringLiteral("Значение не соотвествует формату\n\rчисло с одним знаком после запятой");
const QString TS9Frame::UnsignedMsg =
    QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с одним знаком после запятой");
// Shown as the column note; it names the two columns whose values may be negative.
const QString TS9Frame::NegativeNote = QStringLiteral(
    "\n\rПоказатели графы:\n\r\"Изменение балансовой стоимости за счет переоценки, осуществленной на начало отчетного года\"\n\r"
    "и \"Амортизация основных фондов, за отчетный год.\"\n\rмогут иметь отрицательное значение.");

TS9Frame::TS9Frame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(200, true, true), NumRowColumn()};
    for (const char* f : {"COST_ALL", "GR_MOD", "GR_BAY", "LESS_LIK", "LESS_KAT", "LESS_PR", "NAL_COST", "OSTAT_COST",
                          "UCHET_IZNOS", "SROK_POLZ"}) {
        const QString field = QLatin1String(f);
        layout.Columns << ValueColumn(field, 100, 75);
        // Revaluation and depreciation may be negative.
        const bool signedValue = field == QLatin1String("COST_ALL") || field == QLatin1String("UCHET_IZNOS");
        // RowKey::Any with no listed rows makes each rule hold on every row of its column.
        layout.Rules << ValueRule{field, signedValue ? &SignedDecimal1Regex : &Decimal1Regex, signedValue ? SignedMsg : UnsignedMsg, RowKey::Any, {}};
    }
    // The first two layout columns are frozen, and the columns are not fitted to the width.
    layout.FrozenColumns = 2;
    layout.FitColumns = false;
    layout.InfoNote = ThousandsNote;
    layout.ColumnNote = NegativeNote;
    SetUpSection(layout);
}
