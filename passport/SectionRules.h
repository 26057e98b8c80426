#pragma once
// What a section grid declares about its rows and values, as data: the roles of
// rows by their order (groups with their members, locked rows, shaded rows), the
// columns the program computes, and one table of value rules that drives the
// colouring, the check before posting, the checks of typed text and of single
// keystrokes. The frames of the sections fill these in their constructors; the
// grid framework applies them.
#include <QColor>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <climits>
#include <functional>

// Which rows a rule names.
enum class RowKey {
    Any,          // every row
    NumRowText,   // NUM_ROW equal to one of Rows, compared as text ("03")
    NumRowNumber, // NUM_ROW read as a number equal to one of Rows; empty or not numeric: no match
    PokVersion,   // the row's indicator
    Ordr,         // the row's order
};

// What a rule is used for (flags).
enum RuleUse : int {
    RuleColour = 1,        // the stored text that fails is painted bold red
    RulePost = 2,          // the row is not posted while the text fails
    RuleClearTyped = 4,    // a typed text that fails is refused as typed, with the message; it stays in
                           // its editor to be corrected and the stored value is kept
    RuleRestoreTyped = 8,  // the same (the sections that declared it as their own keep the name)
    RuleKeystroke = 16,    // a character is not typed when the text it would make fails
};

// A value's rule: in the column Field, on the rows it names, the text must match
// Pattern; otherwise Message. For one use, the first rule in the table that names
// the column and the row counts, so rows of their own come before a column's
// default rule.
struct ValueRule {
    QString Field;
    const QRegularExpression* Pattern = nullptr;
    QString Message;
    RowKey Key = RowKey::Any;
    QStringList Rows;
    int Uses = RuleColour | RulePost;
    // After a refused post the row-number column is left current (the name column
    // and then NUM_ROW are selected), not the failing column.
    bool SelectRowNumber = false;

    // True when the rule names the row whose fields value() gives.
    bool AppliesTo(const std::function<QVariant(const QString&)>& value) const;
};

// The rule of a column and row for a use; null when none.
const ValueRule* FindRule(const QList<ValueRule>& rules, const QString& field, int use,
                          const std::function<QVariant(const QString&)>& value);

// The text a line editor would hold after typing typed over its selection (or at
// the cursor when nothing is selected).
QString TextAfterTyping(const QString& text, int cursor, int selectionStart, int selectionLength, const QString& typed);

// Characters the grid lets through (the grid's key press filter).
enum class KeyFilter {
    None,
    Number, // digits, comma and point
    Digits, // digits only
};
// True when the filter lets the character through; control characters
// (Backspace, Tab, Enter ...) and keys without text always pass.
bool KeyFilterAccepts(KeyFilter filter, const QString& text);

// Rows by order, inclusive; To = INT_MAX: every row from From on.
struct OrdrRange {
    int From = 0;
    int To = 0;
    bool Contains(int ordr) const { return ordr >= From && ordr <= To; }
};

// A group row: the row of order Ordr holds the sums of its member rows.
struct GroupRow {
    int Ordr = 0;
    QList<OrdrRange> Members;
    bool HasMember(int ordr) const;
};

// The roles of a section's rows by ORDR, and its computed columns.
struct RowRoles {
    QList<GroupRow> Groups;
    QList<int> Locked;     // the user cannot edit these rows (a rule of the grid)
    QList<int> Shaded;     // value cells painted with ShadeColor
    QStringList Computed;  // columns the program computes: never typed, painted in the menu-bar colour

    bool IsLocked(int ordr) const { return Locked.contains(ordr); }
    bool IsShaded(int ordr) const { return Shaded.contains(ordr); }
    bool IsComputed(const QString& field) const;
    // The groups, each after every group among its members (innermost first); a
    // cycle keeps the declared order for the groups it holds.
    QList<GroupRow> GroupsInnermostFirst() const;

    static QColor ShadeColor();
};

// Members given as single orders.
QList<OrdrRange> Orders(std::initializer_list<int> orders);
