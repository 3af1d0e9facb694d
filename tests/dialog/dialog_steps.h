#pragma once

#include <string>
#include <vector>

#include "tests/dialog/dialog_script.h"

namespace tavrel {

// Steps of a dialog script: what a user does, and what the dialog is to show at that point.
// Control ids are those of dialog/dialog_ids.h.

// Actions through the controls themselves, as user input reaches them.
Step focus(int id);                     // the keyboard focus moves to the control
Step setText(int id, std::string text); // replaces the text without moving the focus
Step type(int id, std::string text);    // characters typed into the edit
Step click(int id);                     // a mouse click on a button or the check box
enum class Arrow { Up, Down, Left, Right };
Step clickArrow(int upDown, Arrow arrow); // a mouse click on one arrow of an up-down
Step dragThumb(std::vector<int> offsets); // drags the trackbar's thumb by these pixel offsets
Step pressKey(UINT virtualKey);           // a key pressed, reaching the focused control
Step closeBox();                          // the window's close box

// Messages sent to the dialog as a control would send them.
Step command(int id, WORD code);
Step moveTrackbar(int position);                  // as TBM_SETPOS does: no notification
Step scroll(UINT message, int sender, WORD code); // sender 0: lParam 0

// The open-file dialog, while it is open.
Step expectFileDialog(std::string fileName); // its title, filters and the name it starts from
Step chooseFile(std::string path);           // types the path and presses Open
Step cancelFileDialog();
Step waitFileDialogClosed();

// Checks.
Step expectEnabled(std::vector<int> ids, bool enabled);
Step expectLabelsEnabled(); // every label and group box
Step expectText(int id, std::string text);
Step expectChecked(int id, bool checked);
Step expectFocus(int id);
Step expectUpDownRange(int id, int lower, int upper);
Step expectTrackbar(int minimum, int maximum, int position);

} // namespace tavrel
