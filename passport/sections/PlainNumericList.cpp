/*
 * Builds a fixed table of settings for the plain numeric list sections, one entry per frame class,
 * and turns one class's settings into its section layout. members() builds the table once, and
 * PlainListSettings keeps it in a static and searches it by class name. PlainNumericLayout reads
 * those settings to choose the columns and the value rules. SetUpPlainList adds the
 * dictionary-check flag and declares the section, so it must run from the member's constructor.
 */
#include "PlainNumericList.h"

#include "core/appUtil.h"

namespace {

QList<PlainListMember> members()
{
    QList<PlainListMember> list;
    auto add = [&list](const char* name, QStringList rows) {
        PlainListMember m;
        m.ClassName = QLatin1String(name);
        m.TwoDecimalRows = std::move(rows);
        list << m;
        // The returned pointer lets a block adjust the entry it just added. It is used only before
        // the next add, because appending to the QList may reallocate its elements.
        return &list.last();
    };
    add("TS12_HEALFrame", {"03"});
    {
        PlainListMember* m = add("TS11_HEALFrame", {"03"});
        m->Uses = 0;
        m->TypedUse = RuleRestoreTyped;
    }
    {
        PlainListMember* m = add("TS11_WELFFrame", {"14610"});
        m->Key = RowKey::PokVersion;
        m->SelectRowNumber = false;
        m->TypedUse = RuleClearTyped;
        m->TypedTwoDecimalRows = {"02"};
    }
    add("TS12_EDUXFrame", {"07", "08"});
    add("TS13_HEALFrame", {"01", "04", "05"})->WrapNames = false;
    add("TS14_HEALFrame", {"05"});
    add("TS15_CULTFrame", {"03"});
    {
        PlainListMember* m = add("TS12_WELFFrame", {});
        m->Uses = 0;
        m->Keys = KeyFilter::Digits;
    }
    return list;
}

} // namespace

const PlainListMember& PlainListSettings(const QString& className)
{
    // Built on the first call only; C++ makes this static's first initialisation happen once even
    // when several threads call.
    static const QList<PlainListMember> list = members();
    static const PlainListMember none;
    for (const PlainListMember& m : list)
        if (m.ClassName == className)
            return m;
    // An unknown name gets the defaults: colour and post rules on no two-decimal rows, no typing
    // rules, number keys.
    return none;
}

SectionLayout TPlainNumericListFrame::PlainNumericLayout(const QString& className)
{
    const PlainListMember& m = PlainListSettings(className);
    SectionLayout layout;
    layout.Columns = {FixedColumn(), NameColumn(200, true, m.WrapNames), NumRowColumn(),
                      ValueColumn(QStringLiteral("POK_VAL"), 250)};
    const QString field = QStringLiteral("POK_VAL");
    // The default member gets two rules: two decimals on its TwoDecimalRows and whole numbers on
    // any row. TS11_HEALFrame and TS12_WELFFrame set Uses to 0 and get neither rule.
    if (m.Uses) {
        layout.Rules << ValueRule{field, &Decimal2Regex, Decimal2FormatMsg, m.Key, m.TwoDecimalRows, m.Uses, m.SelectRowNumber}
                     << ValueRule{field, &IntegerRegex, IntegerFormatMsg, RowKey::Any, {}, m.Uses, m.SelectRowNumber};
    }
    if (m.TypedUse == RuleRestoreTyped) {
        layout.Rules << ValueRule{field, &Decimal2Regex, Decimal2FormatMsg, m.Key, m.TwoDecimalRows, RuleRestoreTyped}
                     << ValueRule{field, &IntegerRegex, IntegerFormatMsg, RowKey::Any, {}, RuleRestoreTyped};
    } else if (m.TypedUse == RuleClearTyped) {
        // Only TS11_WELFFrame takes this branch. Its colour and post rules name row 14610 by
        // PokVersion, while this typing rule names row "02" by NumRowText.
        layout.Rules << ValueRule{field, &Decimal2Regex, Decimal2FormatMsg, RowKey::NumRowText, m.TypedTwoDecimalRows,
                                  RuleClearTyped};
    }
    layout.Keys = m.Keys;
    return layout;
}

TPlainNumericListFrame::TPlainNumericListFrame(QWidget* parent)
    : TFRGridBaseFrame(parent)
{
}

void TPlainNumericListFrame::SetUpPlainList(const QString& className)
{
    SectionLayout layout = PlainNumericLayout(className);
    // Section 11 of health and of social protection keep the dictionary check on update.
    layout.DictionaryCheckOnUpdate = PlainListSettings(className).TypedUse != 0;
    SetUpSection(layout);
}
