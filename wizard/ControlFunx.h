#pragma once
// Enabling a control together with the controls it holds. UI thread only.
class QWidget;

// Sets the enabled state of every child control of the container, recursing into child
// containers; the container itself keeps its state. Nothing happens for no container.
void EnableChildControls(QWidget* container, bool enabled);
// Every child control (recursively) and then the control itself get the state, and each
// is repainted.
void SetControlEnabled(QWidget* control, bool enabled);
