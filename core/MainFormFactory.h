#pragma once
// How the start-up gets the program's main window. The start-up creates it
// through CreateMainForm (not shown yet), shows it, and hands it over through
// SetAppMainForm once the splash has hidden itself (null at shutdown, before the
// window is freed). The main window's unit provides both.
class QWidget;

QWidget* CreateMainForm();
void SetAppMainForm(QWidget* form);
