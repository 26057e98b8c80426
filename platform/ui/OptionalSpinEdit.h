#pragma once
// A whole-number spin editor whose value may be absent: it starts empty, takes
// any whole number typed (no lower or upper bound) and steps with classic up and
// down buttons and keys. Stepping an empty editor first shows the start value
// (startValue, else 0). It is bound to no field: the owner loads a value with
// setValue and asks isModified whether the user typed or stepped since.
#include <QAbstractSpinBox>
#include <functional>
#include <optional>

namespace ui {

class OptionalSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit OptionalSpinEdit(QWidget* parent = nullptr);

    // The number shown; none when the text is empty or no whole number.
    std::optional<qlonglong> value() const;
    // Shows the value (none: empty) and clears the modified mark.
    void setValue(std::optional<qlonglong> value);
    QString textValue() const { return text(); }
    // The line edit inside, which holds the text and the focus.
    QLineEdit* edit() const { return lineEdit(); }

    // Typed or stepped since the last setValue.
    bool isModified() const { return modified_; }
    void setModified(bool value) { modified_ = value; }

    // The value that the first step of an empty editor shows.
    std::function<qlonglong()> startValue;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    void valueEdited();

protected:
    StepEnabled stepEnabled() const override;

private:
    bool modified_ = false;
};

} // namespace ui
