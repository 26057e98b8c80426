#pragma once
// Hooks the administration into the program (called once at start, before the
// modules are created): the main window's settings action opens the settings
// window, the start-up creates the update checker first, and what a restore
// killed before its end left beside a local database goes before the data
// module attaches.
struct StartupModules;

void RegisterAdminModule(StartupModules& modules);

// The settings window, modally; freed afterwards.
class QWidget;
void ShowSettings(QWidget* owner);
