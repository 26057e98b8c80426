/*
 * Evaluates the declarative rules of a section grid. A rule matches a row through a field
 * accessor, and the first matching rule in table order is chosen for a use. Typed text is checked
 * by building the text the editor would hold and by filtering single keys. Group rows are ordered
 * so that inner sums are ready before the groups that contain them.
 */
#include "SectionRules.h"


namespace {

// Null and invalid values are not numbers; the text is trimmed, so " 7 " gives 7, while "7a" and
// "" give false.
bool numberOf(const QVariant& v, qlonglong& out)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    out = v.toString().trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

bool ValueRule::AppliesTo(const std::function<QVariant(const QString&)>& value) const
{
    QString field;
    switch (Key) {
    // Any matches even without an accessor; every other key needs one, or the result is false.
    case RowKey::Any:
        return true;
    case RowKey::NumRowText:
        if (!value)
            return false;
        {
            const QVariant v = value(QStringLiteral("NUM_ROW"));
            // Compared as raw text: "03" matches only "03", not "3".
            return v.isValid() && !v.isNull() && Rows.contains(v.toString());
        }
    case RowKey::NumRowNumber:
        field = QStringLiteral("NUM_ROW");
        break;
    case RowKey::PokVersion:
        field = QStringLiteral("POK_VERSION");
        break;
    case RowKey::Ordr:
        field = QStringLiteral("ORDR");
        break;
    }
    qlonglong row = 0;
    // Both sides are read as numbers, so a row "03" matches a rule row "3", and rule rows that are
    // not numeric never match.
    if (!value || !numberOf(value(field), row))
        return false;
    for (const QString& r : Rows) {
        qlonglong n = 0;
        if (numberOf(r, n) && n == row)
            return true;
    }
    return false;
}

const ValueRule* FindRule(const QList<ValueRule>& rules, const QString& field, int use,
                          const std::function<QVariant(const QString&)>& value)
{
    // use is tested with a bitwise and, so a use of several flags matches a rule that has any one
    // of them. A rule without a Pattern is skipped, and column names match in any letter case.
    for (const ValueRule& rule : rules)
        if ((rule.Uses & use) && rule.Pattern && rule.Field.compare(field, Qt::CaseInsensitive) == 0 && rule.AppliesTo(value))
            return &rule;
    return nullptr;
}

QString TextAfterTyping(const QString& text, int cursor, int selectionStart, int selectionLength, const QString& typed)
{
    QString result = text;
    // Example: with "12.5", selection start 0 and length 2, typing "9" gives "9.5". With no
    // selection and the cursor at 4, typing "6" gives "12.56"; a cursor out of range is clamped to
    // the text.
    if (selectionLength > 0 && selectionStart >= 0 && selectionStart <= result.size()) {
        result.replace(selectionStart, selectionLength, typed);
        return result;
    }
    result.insert(qBound(0, cursor, int(result.size())), typed);
    return result;
}

bool KeyFilterAccepts(KeyFilter filter, const QString& text)
{
    if (filter == KeyFilter::None || text.isEmpty())
        return true;
    // Each character is tested on its own: "1,5" passes Number but fails Digits, and a control
    // character passes under both.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            continue;
        if (c >= u'0' && c <= u'9')
            continue;
        if (filter == KeyFilter::Number && (c == u',' || c == u'.'))
            continue;
        return false;
    }
    return true;
}

bool GroupRow::HasMember(int ordr) const
{
    for (const OrdrRange& r : Members)
        if (r.Contains(ordr))
            return true;
    return false;
}

bool RowRoles::IsComputed(const QString& field) const
{
    for (const QString& f : Computed)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<GroupRow> RowRoles::GroupsInnermostFirst() const
{
    QList<GroupRow> pending = Groups, ordered;
    while (!pending.isEmpty()) {
        qsizetype ready = -1;
        // Picks the first pending group that does not contain another pending group's Ordr.
        // Example: if group 10 covers 11 to 20 and group 15 covers 16 to 18, 10 waits for 15, so
        // 15 comes first.
        for (qsizetype i = 0; i < pending.size() && ready < 0; ++i) {
            bool waits = false;
            for (qsizetype j = 0; j < pending.size() && !waits; ++j)
                waits = j != i && pending[i].HasMember(pending[j].Ordr);
            if (!waits)
                ready = i;
        }
        if (ready < 0)
            ready = 0; // a cycle: the declared order
        ordered << pending.takeAt(ready);
    }
    return ordered;
}

QColor RowRoles::ShadeColor()
{
    return QColor(232, 229, 229);
}

QList<OrdrRange> Orders(std::initializer_list<int> orders)
{
    QList<OrdrRange> ranges;
    // Example: {3, 5} gives the ranges 3 to 3 and 5 to 5.
    for (int o : orders)
        ranges << OrdrRange{o, o};
    return ranges;
}
