#pragma once
// The elevation shield on a button: a small shield picture before the caption that tells
// the user that pressing the button asks for administrator rights. UI thread only.
class QAbstractButton;
class QIcon;

// Shows (true) or hides the shield; hiding restores the icon the button had before.
void SetButtonShield(QAbstractButton* button, bool show);
// True while the button shows the shield.
bool HasButtonShield(const QAbstractButton* button);
// The shield picture: the style's own when it has one, else a drawn one.
QIcon ShieldIcon();
