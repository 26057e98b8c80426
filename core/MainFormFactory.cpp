#include "MainFormFactory.h"

#include <QLabel>
#include <QMainWindow>

// Stands in until the main window exists: an empty window with the program's caption.
namespace {
QWidget* placeholderMainForm = nullptr;
}

QWidget* CreateMainForm()
{
    auto* w = new QMainWindow;
    w->setObjectName(QStringLiteral("MainForm"));
    w->setWindowTitle(QStringLiteral("Tessaro"));
    w->setMinimumSize(800, 640);
    w->setCentralWidget(new QLabel(w));
    w->setWindowState(Qt::WindowMaximized);
    return w;
}

void SetAppMainForm(QWidget* form)
{
    placeholderMainForm = form;
}
