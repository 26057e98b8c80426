#pragma once
// Esc belongs to an open popup (a drop-down list, a calendar, a menu) before any
// window's own Esc: while a popup is open, the key's shortcut override is
// claimed for it, so that a window's Esc action (its cancel) does not run and the
// popup gets the key and closes itself.
namespace ui {

// Installs the guard on the application once; later calls do nothing.
void InstallPopupEscape();

} // namespace ui
