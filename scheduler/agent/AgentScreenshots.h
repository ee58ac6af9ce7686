#pragma once
// The picture tour of "CvAgent --screenshots DIR": the main window (each page, and the
// unavailable state), the task editor for a new and an existing task, the preferences on
// both pages, the start question, a confirmation and the about box. The tour runs a
// scheduler of its own (dbus-daemon and CvService in a temporary folder, with example
// tasks and one real run) so that the pictures show real content; the user's scheduler,
// options and autostart entries are not touched. UI thread only.
#include <QString>
#include <QStringList>

// Writes the pictures and returns their files; raises std::runtime_error when a picture
// cannot be written.
QStringList WriteAgentScreenshots(const QString& dir);
