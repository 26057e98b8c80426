#pragma once
// Hooks the administration into the program (called once at start, before the
// modules are created): the main window's settings action opens the settings
// window, and the start-up creates the update checker first.
struct StartupModules;

void RegisterAdminModule(StartupModules& modules);

// The settings window, modally; freed afterwards.
class QWidget;
void ShowSettings(QWidget* owner);
