/*
 * Builds the result window as a non-modal dialog whose read-only plain-text edit fills it edge to
 * edge, and appends service lines to it one block each. Open creates and shows it, and
 * WA_DeleteOnClose frees it when it is closed.
 */
#include "DbVerboseFormUnit.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TDBVerboseForm::TDBVerboseForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DBVerboseForm"));
    setWindowTitle(QStringLiteral("Результат операции с базой данных"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(669, 513);
    DBVerboseEdit = new QTextEdit(this);
    DBVerboseEdit->setObjectName(QStringLiteral("DBVerboseEdit"));
    DBVerboseEdit->setReadOnly(true);
    DBVerboseEdit->setAcceptRichText(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBVerboseEdit);
}

void TDBVerboseForm::AddLine(const QString& line)
{
    // Plain text: a service line is never read as markup.
    QTextCursor c(DBVerboseEdit->document());
    c.movePosition(QTextCursor::End);
    // The counter keeps the first line in the document's initial empty block, and each later line
    // opens a new block. Lines() therefore gives back exactly the added lines; with none added, it
    // gives one empty string.
    if (lines_++ > 0)
        c.insertBlock();
    c.insertText(line);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QStringList TDBVerboseForm::Lines() const
{
    return DBVerboseEdit->toPlainText().split(QLatin1Char('\n'));
}

TDBVerboseForm* TDBVerboseForm::Open(QWidget* owner)
{
    auto* form = new TDBVerboseForm(owner);
    form->show();
    return form;
}
