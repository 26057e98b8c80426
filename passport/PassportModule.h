#pragma once
// Hooks the passport editor into the main window (called once at start, before the
// main window is created): new and existing passports open in the passport window.
class QWidget;

void RegisterPassportModule();

// Creates the passport window (no owner), opens the passport (-1: a new passport
// of OrgId), shows it modally and frees it. A failure to create the window or to
// open the passport is raised to the caller; a new passport whose tabs could not
// be built is deleted again first. When another workstation's open transaction
// kept some section rows from being made, a message says so before the window shows.
void ShowPassportEditor(QWidget* owner, int passportId);

// Deletes one passport with every row that refers to it through a hidden editor;
// a failure is raised and leaves the passport whole.
void DeletePassport(int passportId);
