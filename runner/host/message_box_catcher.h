#pragma once

// Nothing of the runner may wait on a modal window: while catching, every dialog window
// (message boxes among them) activated on the calling thread is closed at once, as by OK, and
// its caption and the text of its static control 0xFFFF (a message box's text) kept. Natively
// there are no windows, and nothing is caught.

#include <string>
#include <vector>

namespace tavrel {

struct CaughtMessageBox {
    std::string caption;
    std::string text;
};

// Each thread catches on its own: these act on the calling thread's boxes.
// False when no hook could be set: a box would then wait for a user.
bool startCatchingMessageBoxes();
void stopCatchingMessageBoxes();
// The boxes caught since the last call, in order.
std::vector<CaughtMessageBox> takeCaughtMessageBoxes();

} // namespace tavrel
