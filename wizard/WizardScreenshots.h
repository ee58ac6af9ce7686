#pragma once
// The picture tour of "Tarvosk --screenshots DIR": one PNG per page of the wizard, per
// dialog and per message kind, and of the SQL editor, written with an example project
// (kept in a temporary folder) so that the pages show real content. The user's options
// are read but never written. UI thread only; needs the global engine.
#include <QString>
#include <QStringList>

// Writes the pictures and returns their files; raises std::runtime_error when a picture
// cannot be written.
QStringList WriteWizardScreenshots(const QString& dir);
// Writes the example project (an Access source, a MySQL destination, three tables).
void WriteExampleProject(const std::string& fileName);
