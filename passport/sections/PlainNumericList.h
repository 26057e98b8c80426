#pragma once
// The plain numeric lists: single-column sections whose values are whole numbers
// except on a few rows that take up to two fraction digits. Every member differs
// from the others only by the settings of its row in one table.
#include "passport/FRGridBaseFrameUnit.h"

struct PlainListMember {
    QString ClassName;
    // The two-decimal rows of the colouring and the post check, named by Key;
    // empty Uses: no colouring and no post check.
    RowKey Key = RowKey::NumRowText;
    QStringList TwoDecimalRows;
    int Uses = RuleColour | RulePost;
    // After a refused post the row-number column stays current (else the value column).
    bool SelectRowNumber = true;
    // Typing checks of the value column: RuleRestoreTyped on every row (two decimals
    // on TwoDecimalRows), or two decimals cleared on TypedTwoDecimalRows.
    int TypedUse = 0;
    QStringList TypedTwoDecimalRows;
    KeyFilter Keys = KeyFilter::Number;
    bool WrapNames = true;
};

// The member's settings by its frame's class name (an unknown name: defaults).
const PlainListMember& PlainListSettings(const QString& className);
// The base of the members: the layout of the member's settings.
class TPlainNumericListFrame : public TFRGridBaseFrame {
    Q_OBJECT
public:
    // The section layout of a member: FIXED, the name, NUM_ROW and POK_VAL with its rules.
    static SectionLayout PlainNumericLayout(const QString& className);

protected:
    explicit TPlainNumericListFrame(QWidget* parent);
    // Declares the member's section; called by the member's constructor, so that
    // the section takes its name from the member's class.
    void SetUpPlainList(const QString& className);
};
