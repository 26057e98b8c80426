#pragma once
// Hooks the classifier windows into the main window and the data module (called
// once at start, before the data module and the main window are created): the
// classifier actions open the browser on their viewer, the main window makes the
// territory picker, and the data module makes the shared place-of-location picker.
class QWidget;
class TDictViewBaseFrame;

enum class ClassifierView;

void RegisterOrganisationsModule();

// A new viewer frame (no owner) of the classifier.
TDictViewBaseFrame* CreateClassifierFrame(ClassifierView view);
// The classifier browser owned by the window around a new viewer, modally; freed afterwards.
void ShowClassifier(QWidget* owner, ClassifierView view);
// The shared place-of-location picker: a picker on a new place-of-location viewer, no owner.
QWidget* CreateSharedDictFindForm();
