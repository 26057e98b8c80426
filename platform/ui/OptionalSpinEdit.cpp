/*
 * A spin box whose value may be absent: an empty text means no value. Typed text is limited to an
 * optional minus and up to 18 digits. The arrows step from the current number, or from startValue
 * (else 0) when empty. User edits and steps set modified_ and emit valueEdited, while setValue
 * clears modified_ silently.
 */
#include "OptionalSpinEdit.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace ui {

OptionalSpinEdit::OptionalSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        modified_ = true;
        emit valueEdited();
    });
}

std::optional<qlonglong> OptionalSpinEdit::value() const
{
    bool ok = false;
    // An empty text or a lone "-" fails the parse and gives no value.
    const qlonglong v = text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(v) : std::nullopt;
}

void OptionalSpinEdit::setValue(std::optional<qlonglong> value)
{
    lineEdit()->setText(value ? QString::number(*value) : QString());
    modified_ = false;
}

void OptionalSpinEdit::stepBy(int steps)
{
    if (isReadOnly())
        return;
    const std::optional<qlonglong> current = value();
    // An empty box stepped up lands on startValue(), not on 1: steps is ignored there.
    const qlonglong next = current ? *current + steps : (startValue ? startValue() : 0);
    lineEdit()->setText(QString::number(next));
    lineEdit()->selectAll();
    modified_ = true;
    emit valueEdited();
}

QValidator::State OptionalSpinEdit::validate(QString& input, int&) const
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{0,18}$"));
    if (!number.match(input).hasMatch())
        return QValidator::Invalid;
    // An empty input matches and is Acceptable, the no-value state.
    return input == QLatin1String("-") ? QValidator::Intermediate : QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled OptionalSpinEdit::stepEnabled() const
{
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

} // namespace ui
