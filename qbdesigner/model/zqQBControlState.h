#pragma once
// The state of one control of a dialog whose rules live in a widget-free model: whether it is
// checked, whether it may be used, and its text. The form binds its widgets to these states.
#include <string>

struct TzqControlState {
  bool Checked = false;
  bool Enabled = true;
  std::string Text;
};
