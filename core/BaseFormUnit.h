#pragma once
// The root of the record-window family, and the way windows of the program are
// created: the constructor builds the components, then the creation handler
// (FormCreate) runs on the finished object, as the class library does after it
// has loaded a form.
#include <QDialog>
#include <memory>
#include <utility>

#include "platform/ui/Dialogs.h"

class TBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr);

    // The creation handler. Runs once, through CreateForm, after the most derived
    // constructor has finished; descendants that override it call the inherited one.
    virtual void FormCreate() {}
};

// Creates a window and runs its creation handler. An exception of the handler
// goes to the standard error box (the silent abort quietly) and the window is
// still returned, as the class library does.
//   auto form = CreateForm<TOrgEditForm>();
//   form->SetId(id);
//   ui::ExecModal(form.get());
// A window that gets an owner (a parent widget that outlives it) may be released
// from the pointer.
template <class T, class... Args>
std::unique_ptr<T> CreateForm(Args&&... args)
{
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    ui::Guard([&] { form->FormCreate(); });
    return form;
}

// Puts a top-level window in the middle of the screen's available area.
void CenterOnScreen(QWidget* window);

class QTextBrowser;
// Loads an HTML page (a path relative to the working directory) into a viewer,
// its pictures found beside it. A page that cannot be read leaves the viewer as it is.
void LoadHtmlPage(QTextBrowser* viewer, const QString& page);
