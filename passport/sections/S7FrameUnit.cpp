/*
 * Builds the land-plot section on the shared object-list frame. LandPolicy supplies the owner
 * table, key generator, list layout, row-deletion SQL and a format check, and the constructor
 * hands it to SetUpObjectList before adding the two dictionary lookups. EditorForOrdr then picks
 * which lookup, or the plain edit, lies over a row's value cell. ValEditAccepts filters each
 * keystroke in the plain edit and holds only the row numbered "03" to a pattern.
 */
#include "S7FrameUnit.h"

#include "passport/DisplayResolver.h"

#include "core/DataUnit.h"
#include "core/appUtil.h"

#include "platform/ui/DataControls.h"
#include "platform/ui/DbLookupCombo.h"

ObjectListPolicy TS7Frame::LandPolicy()
{
    ObjectListPolicy p;
    p.OwnerTable = QStringLiteral("LANDS");
    p.OwnerKey = QStringLiteral("LAND_ID");
    p.OwnerName = QStringLiteral("LAND_NAME");
    p.OwnerGenerator = QStringLiteral("GEN_LAND_ID");
    p.OwnerParam = QStringLiteral("LandID");
    p.TableVersion = 11212;
    p.NewName = QStringLiteral("Новый участок");
    p.EmptyNameMessage = QStringLiteral("Осутствует название участка");
    p.ListWidth = 177;
    p.NameTitle = QStringLiteral("Название участка");
    p.NameWidth = 150;
    p.ListEnterAsTab = true;
    p.RefreshReloadsList = true;
    p.ValueWidth = 250;
    p.DeleteRowsSql = QStringLiteral("delete from s7 where Passport_id=:ID and Land_id=:LandID");
    // The one check applies to POK_VAL on rows whose POK_VERSION is 11230; it both colours the
    // cell and refuses the post when the value does not match Decimal3Regex.
    p.Checks = {ValueRule{QStringLiteral("POK_VAL"), &Decimal3Regex,
                          QStringLiteral("Значение не соотвествует формату\n\rбеззнаковое число с 3 знаками после запятой"),
                          RowKey::PokVersion, {QStringLiteral("11230")}, RuleColour | RulePost}};
    return p;
}

TS7Frame::TS7Frame(QWidget* parent)
    : TObjectListFrame(parent)
{
    SetUpObjectList(LandPolicy());
    // With no data module, the lookups and display lists receive null datasets instead of
    // dereferencing Data.
    db::Dataset* deeds = Data ? Data->TITLEDEEDQuery : nullptr;
    db::Dataset* kinds = Data ? Data->TITLEKINDQuery : nullptr;
    TitleDeedLookup = AddLookup(QStringLiteral("TitleDeedLookup"), deeds, 10);
    TitleKindLookup = AddLookup(QStringLiteral("TitleKindLookup"), kinds, 0);
    Display->addList(5, deeds);
    Display->addList(6, kinds);
}

QWidget* TS7Frame::EditorForOrdr(int ordr) const
{
    switch (ordr) {
    case 0:
        return TitleDeedLookup;
    case 1:
        return TitleKindLookup;
    default:
        return ValEdit;
    }
}

bool TS7Frame::ValEditAccepts(const QString& typed) const
{
    const db::Field* num = Query->findField(QStringLiteral("NUM_ROW"));
    // A missing NUM_ROW field, a closed or empty query, any other row, or empty typed text lets
    // the character through, so only row "03" is filtered.
    if (!num || !Query->active() || Query->isEmpty() || num->asString() != QLatin1String("03") || typed.isEmpty())
        return true;
    const QChar c = typed.at(0);
    // Backspace and Tab arrive as text and must pass, or the user could not delete or move on.
    if (c == u'\b' || c == u'\t')
        return true;
    // The check below 128 keeps the digits ASCII, since isDigit alone also admits digits of other
    // scripts.
    if (!(c.isDigit() && c.unicode() < 128) && c != u',' && c != u'.')
        return false;
    // The whole text with the character appended at its end, wherever the caret is.
    return MatchesPattern(OptDecimal3Regex, ValEdit->text() + typed);
}
