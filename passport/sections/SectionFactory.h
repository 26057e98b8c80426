#pragma once
// Creates the section frame of a passport tab by its class name
// ("TS4_UNIVERSALFrame", "TS13_EDUX_2Frame", ...).
#include <QString>
#include <QStringList>

class QWidget;
class TBaseFrame;

// The new frame (parent = the tab page), or nullptr when no frame class has that name.
TBaseFrame* CreateSectionFrame(const QString& className, QWidget* parent);
// Every section frame class that CreateSectionFrame knows.
QStringList SectionFrameClasses();
