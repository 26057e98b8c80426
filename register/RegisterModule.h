#pragma once
// Hooks the passports register into the main window (called once at start, before
// the main window is created): the window hosts the passports list with its
// filters, marks, deletion and copying of the marked passports.
void RegisterPassportRegister();
