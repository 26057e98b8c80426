#pragma once
// The help-text editor of one section grid cell. The section grid creates it with
// itself as owner, sets TableVersion, PokVersion and ColName and the memo's text
// (the cell's current help text, ReadHelpMsg), and shows it modally. Save stores
// the memo as a new text and points the cell's coordinate at it.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;

class THelpMsgEditForm : public QDialog {
    Q_OBJECT
public:
    explicit THelpMsgEditForm(QWidget* parent = nullptr);

    QPlainTextEdit* HelpMemo;
    QWidget* FootPanel;
    QPushButton* SaveButton; // "Сохранить"

    // The cell: the section table's version, the indicator and the grid column's field.
    int TableVersion = 0;
    int PokVersion = 0;
    QString ColName;

    // Stores the memo in its own transaction on Data->Db: a new text row from
    // GEN_TBL_HELPMSG_ID, then the coordinate inserted or re-pointed; commits and
    // closes. A save that did not store the text keeps the window open with a
    // message, so the typed text is not lost.
    void SaveButtonClick();
};

// The help text of a cell, read in a transaction of its own on Data->Db (the
// coordinate's text joined on MSG_ID). False when the cell has none. A failing
// read rolls its transaction back and throws.
bool ReadHelpMsg(int tableVersion, int pokVersion, const QString& colName, QString& message);
