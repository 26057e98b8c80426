/*
 * Pairs a line edit with a "..." tool button in a margin-free row. The button runs browse, which
 * opens the folder or file dialog at the current text. A chosen path is written into the edit, and
 * then onAfterDialog is called.
 */
#include "PathEdit.h"

#include "Dialogs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace ui {

PathEdit::PathEdit(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , edit_(new QLineEdit(this))
    , button_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    button_->setText(QStringLiteral("..."));
    // The button never takes focus, and the widget hands its own focus to the edit.
    button_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(edit_);
    connect(button_, &QToolButton::clicked, this, Handler([this] { browse(); }));
}

QString PathEdit::text() const
{
    return edit_->text();
}

void PathEdit::setText(const QString& text)
{
    edit_->setText(text);
}

void PathEdit::browse()
{
    const QString chosen = kind_ == Kind::Folder ? GetExistingDirectory(this, dialogTitle, text())
                                                 : GetOpenFileName(this, dialogTitle, text(), filter);
    if (chosen.isEmpty())
        return;
    setText(chosen);
    if (onAfterDialog)
        onAfterDialog();
}

} // namespace ui
