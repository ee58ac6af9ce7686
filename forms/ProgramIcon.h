#pragma once
// The program's pictures, drawn in code: the main icon (a database with an arrow into it;
// the same design as the installed tarvosk.svg) and the logo of the wizard's left panel.
// UI thread only.
#include <QIcon>
#include <QPixmap>

QIcon ProgramIcon();
QPixmap ProgramIconPixmap(int size);
// The picture beside the schedule-task choice: a clock.
QPixmap SchedulerPixmap(int size);
// The logo for a panel of the given width (height as needed).
QPixmap WizardLogo(int width);
