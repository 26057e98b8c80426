#include "DbLookupCombo.h"

#include "platform/db/Dataset.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace ui {

namespace {

bool sameKey(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QWidget(parent)
{
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("Combo"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(combo_, 1);
    setFocusProxy(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int index) { setValue(combo_->itemData(index)); });
}

void DbLookupCombo::setListSource(db::Dataset* list, const QString& keyField, const QString& textField)
{
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    listKey_ = keyField;
    listText_ = textField;
    if (list_) {
        connect(list_, &db::Dataset::layoutReset, this, [this] { reload(); });
        connect(list_, &db::Dataset::rowChanged, this, [this] { reload(); });
    }
    reload();
}

void DbLookupCombo::setTextSource(db::Dataset* all, const QString& keyField, const QString& textField)
{
    if (all_)
        disconnect(all_, nullptr, this, nullptr);
    all_ = all;
    allKey_ = keyField;
    allText_ = textField;
    if (all_)
        connect(all_, &db::Dataset::layoutReset, this, [this] { display(); });
    display();
}

void DbLookupCombo::setDropDownRows(int rows)
{
    combo_->setMaxVisibleItems(rows);
}

void DbLookupCombo::reload()
{
    const QSignalBlocker block(combo_);
    combo_->clear();
    if (list_ && list_->active()) {
        const db::Field* key = list_->findField(listKey_);
        const db::Field* text = list_->findField(listText_);
        if (key && text)
            for (int row = 0; row < list_->recordCount(); ++row)
                combo_->addItem(list_->rowValue(row, text->index()).toString(), list_->rowValue(row, key->index()));
    }
    display();
}

QString DbLookupCombo::textOf(const QVariant& key) const
{
    if (!key.isValid() || key.isNull())
        return {};
    for (int i = 0; i < combo_->count(); ++i)
        if (sameKey(combo_->itemData(i), key))
            return combo_->itemText(i);
    if (all_ && all_->active()) {
        const QVariant t = all_->lookup(allKey_, {key}, allText_);
        if (t.isValid())
            return t.toString();
    }
    return {};
}

void DbLookupCombo::display()
{
    const QSignalBlocker block(combo_);
    int at = -1;
    if (value_.isValid() && !value_.isNull())
        for (int i = 0; i < combo_->count() && at < 0; ++i)
            if (sameKey(combo_->itemData(i), value_))
                at = i;
    combo_->setCurrentIndex(at);
    // A value the drop-down lacks shows its text in place of an entry.
    combo_->setPlaceholderText(at < 0 ? textOf(value_) : QString());
}

QVariant DbLookupCombo::value() const
{
    return value_;
}

void DbLookupCombo::setValue(const QVariant& value)
{
    const bool changed = !sameKey(value_, value);
    value_ = (value.isValid() && !value.isNull()) ? value : QVariant();
    display();
    if (changed)
        emit valueChanged(value_);
}

QString DbLookupCombo::text() const
{
    return combo_->currentIndex() >= 0 ? combo_->currentText() : combo_->placeholderText();
}

QToolButton* DbLookupCombo::addEditButton(const QString& hint, const QKeySequence& shortcut)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("EditButton%1").arg(buttons_.size()));
    b->setText(QStringLiteral("..."));
    b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    if (!shortcut.isEmpty())
        b->setShortcut(shortcut);
    const int index = int(buttons_.size());
    buttons_ << b;
    static_cast<QHBoxLayout*>(layout())->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, index] { emit editButtonClicked(index); });
    return b;
}

QToolButton* DbLookupCombo::editButton(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

} // namespace ui
