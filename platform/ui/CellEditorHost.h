#pragma once
// Editors laid over one column of a data grid whose cells show a calculated text:
// the owner names, per dataset row, which of its editors (data-aware controls on
// the same dataset, or any widget) edits that row's value. The host lays the
// row's editor over the focused cell of the column whenever the grid paints that
// cell (cell left and top, cell width + 2, the editor's own height), hides the
// editors before the dataset scrolls (the owner calls hideEditors from its
// before-scroll handler) and when an editor loses the focus. Alt pressed alone or
// F2 with any modifier on the column gives the row's editor the focus; Enter in an
// editor hands its text over, gives the focus back to the grid and sends the grid
// an Enter, which moves on as Tab; Esc closes the editor (its list first, when
// open), dropping what was typed and not handed over, and never reaches the window.
//
// An editor writes only into the row it was opened for: a data-aware edit hands
// each keystroke to its field at once (the dataset then posts it with its own
// row), and text still pending in another editor is handed over before the cursor
// moves (hideEditors) or dropped when the row changes under it (a reopening). A row without an editor (a title
// row) shows none; a read-only row gets its editor read-only, painted in the
// window colour. A text refused once is told once for the gesture that handed it
// over (a click on another row hands it over several times); an editor that loses
// the focus to another window (the message) stays open on its text.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QKeyEvent;
class QWidget;

namespace db {
class Dataset;
}

namespace ui {

class DataGrid;
struct DrawCellArgs;

class CellEditorHost : public QObject {
    Q_OBJECT
public:
    // The editors are laid over column field of grid, as children of owner (the
    // frame), in owner's coordinates.
    CellEditorHost(DataGrid* grid, const QString& field, QWidget* owner);
    ~CellEditorHost() override;

    // Takes an editor (hidden until placed). A widget that is no data-aware
    // control (ui::DataControl) hands its text over through onCommit.
    void addEditor(QWidget* editor);
    QList<QWidget*> editors() const;

    // The editor of a dataset row; null: none on that row.
    std::function<QWidget*(int row)> editorFor;
    // Rows whose editor is read-only (unset: none).
    std::function<bool(int row)> rowReadOnly;
    // Hands a plain widget's text to the row it was opened for; false refuses.
    std::function<bool(QWidget* editor, int row)> onCommit;
    // An editor is laid over a row it was not showing (a plain widget loads the
    // row's text here).
    std::function<void(QWidget* editor, int row)> onPlace;

    // Every editor read-only (the frame's read-only mode).
    void setReadOnly(bool value);
    bool isReadOnly() const { return readOnly_; }

    // Call from the grid's draw hook: places the row's editor when the painted
    // cell is the focused cell of the column.
    void cellPainted(const DrawCellArgs& args);
    // Call from the grid's key hook: Alt alone or F2 on the column opens the
    // current row's editor; true when an editor took the focus.
    bool keyDown(const QKeyEvent* event);
    // Places the current row's editor over the focused cell and gives it the
    // focus; false when the row has no editor or the column is not current.
    bool openEditor();
    // Hands the visible editor's pending text to its row and hides every editor.
    // False when the editor refused the text (it stays open with the focus).
    bool hideEditors();

    // The visible editor (null: none) and the dataset row it was placed for.
    QWidget* visibleEditor() const;
    int editorRow() const { return row_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* place(int row);
    bool commit(QWidget* editor);
    void editorLeft(QWidget* editor);
    // Esc: the editor hidden without handing its text over, the grid focused.
    void closeEditor(QWidget* editor);
    void applyReadOnly(QWidget* editor, int row);
    void rowMoved();
    bool isEditorPart(QObject* o, QWidget** editor = nullptr) const;

    QPointer<DataGrid> grid_;
    QString field_;
    QPointer<QWidget> owner_;
    QList<QPointer<QWidget>> editors_;
    bool readOnly_ = false;
    int row_ = -1;
    bool hiding_ = false;
    bool leftForWindow_ = false; // the last focus-out of an editor went to another window
    // The editor whose text was refused while the events of one gesture are handled,
    // and the text it refused (told once; forgotten when those events are done).
    QPointer<QWidget> refusedEditor_;
    QVariant refusedText_;
};

} // namespace ui
