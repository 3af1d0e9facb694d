#include "runner/host/message_box_catcher.h"

namespace tavrel {

// Natively the plug-in has no windows: its bitmap loader writes its messages to stderr itself.

bool startCatchingMessageBoxes() {
    return true;
}

void stopCatchingMessageBoxes() {}

std::vector<CaughtMessageBox> takeCaughtMessageBoxes() {
    return {};
}

} // namespace tavrel
