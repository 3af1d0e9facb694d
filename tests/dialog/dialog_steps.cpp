/*
 * Builds the steps that act on the dialog or check it. Each Step function only captures its
 * arguments by value in a lambda; the work happens when the script's tick calls it, so control
 * handles are looked up then. Messages that are sent finish before the step returns, while posted
 * ones wait for the modal loop. Steps that act on or inspect the open-file dialog go through
 * onFileDialog, which sets run.again until that window exists.
 */
#include "tests/dialog/dialog_steps.h"

#include <commctrl.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include "dialog/dialog_ids.h"

namespace tavrel {

namespace {

std::string textOf(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// An index the combo rejects leaves the buffer untouched, so the result is "".
std::string comboItem(HWND combo, int index) {
    char text[128] = "";
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

void mouse(HWND window, UINT message, POINT at) {
    // wParam carries the held buttons: the left one during press and move, none once it is
    // released. The point is in client coordinates of the window.
    SendMessageA(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
}

// Runs the action on the open-file dialog, or again at the next tick until it is open.
template <typename Action> Step onFileDialog(Action action) {
    return [action](DialogRun &run) {
        const HWND fileDialog = findFileDialog();
        if (!fileDialog) {
            run.again = true;
            return;
        }
        action(fileDialog);
    };
}

} // namespace

Step focus(int id) {
    return [id](DialogRun &run) { SetFocus(run.item(id)); };
}

Step setText(int id, std::string text) {
    return [id, text](DialogRun &run) { SetDlgItemTextA(run.dialog, id, text.c_str()); };
}

Step type(int id, std::string text) {
    return [id, text](DialogRun &run) {
        // The cast keeps a character above 0x7F from being sign-extended: '\xE9' goes out as 0xE9,
        // not 0xFFFFFFE9.
        for (char c : text)
            SendMessageA(run.item(id), WM_CHAR, static_cast<unsigned char>(c), 1);
    };
}

Step click(int id) {
    // Sent, so the step lasts as long as the button's handler: if that opens a modal window, later
    // steps run from its loop before this one returns.
    return [id](DialogRun &run) { SendMessageA(run.item(id), BM_CLICK, 0, 0); };
}

Step clickArrow(int upDown, Arrow arrow) {
    return [upDown, arrow](DialogRun &run) {
        const HWND control = run.item(upDown);
        RECT r;
        GetClientRect(control, &r);
        // Starts at the centre and moves along one axis to a quarter or three quarters, well
        // inside one arrow: in a 16x12 client area Left clicks (4, 6) and Right (12, 6).
        POINT at = {r.right / 2, r.bottom / 2};
        switch (arrow) {
        case Arrow::Up:
            at.y = r.bottom / 4;
            break;
        case Arrow::Down:
            at.y = r.bottom * 3 / 4;
            break;
        case Arrow::Left:
            at.x = r.right / 4;
            break;
        case Arrow::Right:
            at.x = r.right * 3 / 4;
            break;
        }
        mouse(control, WM_LBUTTONDOWN, at);
        mouse(control, WM_LBUTTONUP, at);
    };
}

Step dragThumb(std::vector<int> offsets) {
    return [offsets](DialogRun &run) {
        const HWND trackbar = run.item(IDC_OPACITY);
        RECT thumb;
        SendMessageA(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        const POINT start = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
        POINT at = start;
        mouse(trackbar, WM_LBUTTONDOWN, at);
        for (int offset : offsets) {
            // Offsets count from the start, not from the last move: {5, 12} visits start.x + 5 and
            // start.x + 12.
            at.x = start.x + offset;
            mouse(trackbar, WM_MOUSEMOVE, at);
        }
        mouse(trackbar, WM_LBUTTONUP, at);
    };
}

// Posted, so that the modal loop's dialog handling sees the key as it would a real one.
Step pressKey(UINT virtualKey) {
    return [virtualKey](DialogRun &run) {
        const HWND focused = GetFocus();
        // GetFocus is null when no window of this thread has the focus; the dialog then gets the
        // key.
        const HWND target = focused ? focused : run.dialog;
        PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
        // A key release has bits 30 and 31 of lParam set, here with a repeat count of 1 in the low
        // word.
        PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
    };
}

Step closeBox() {
    return [](DialogRun &run) { SendMessageA(run.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); };
}

Step command(int id, WORD code) {
    return [id, code](DialogRun &run) {
        // Goes straight to the dialog, past the control, so it also delivers a click from a
        // disabled button.
        SendMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(id, code),
                     reinterpret_cast<LPARAM>(run.item(id)));
    };
}

Step moveTrackbar(int position) {
    return [position](DialogRun &run) {
        SendMessageA(run.item(IDC_OPACITY), TBM_SETPOS, TRUE, position);
    };
}

Step scroll(UINT message, int sender, WORD code) {
    return [message, sender, code](DialogRun &run) {
        SendMessageA(run.dialog, message, code,
                     reinterpret_cast<LPARAM>(sender ? run.item(sender) : nullptr));
    };
}

Step expectFileDialog(std::string fileName) {
    return onFileDialog([fileName](HWND fileDialog) {
        EXPECT_EQ(textOf(fileDialog), "Select image");
        const HWND filters = GetDlgItem(fileDialog, cmb1);
        ASSERT_EQ(SendMessageA(filters, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(comboItem(filters, 0), "Bitmap file (*.bmp)");
        EXPECT_EQ(comboItem(filters, 1), "All files (*.*)");
        EXPECT_EQ(SendMessageA(filters, CB_GETCURSEL, 0, 0), 0) << "the bitmap filter comes first";
        EXPECT_EQ(textOf(GetDlgItem(fileDialog, cmb13)), fileName);
        // Also holds when the dialog has no such control, as IsWindowVisible is false for a null
        // handle.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(fileDialog, chx1))) << "no read-only box";
        EXPECT_TRUE(GetWindowLongA(fileDialog, GWL_STYLE) & WS_THICKFRAME) << "resizable";
    });
}

Step chooseFile(std::string path) {
    return onFileDialog([path](HWND fileDialog) {
        SetDlgItemTextA(fileDialog, cmb13, path.c_str());
        // Posted, so the step returns before the dialog handles the button and closes;
        // waitFileDialogClosed can then wait for it.
        PostMessageA(fileDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(fileDialog, IDOK)));
    });
}

Step cancelFileDialog() {
    return onFileDialog([](HWND fileDialog) {
        PostMessageA(fileDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(fileDialog, IDCANCEL)));
    });
}

Step waitFileDialogClosed() {
    return [](DialogRun &run) { run.again = findFileDialog() != nullptr; };
}

Step expectEnabled(std::vector<int> ids, bool enabled) {
    return [ids, enabled](DialogRun &run) {
        for (int id : ids)
            EXPECT_EQ(IsWindowEnabled(run.item(id)) != FALSE, enabled) << "control " << id;
    };
}

Step expectLabelsEnabled() {
    return [](DialogRun &run) {
        int labels = 0;
        // The labels share one id, so GetDlgItem could not tell them apart; the children are
        // walked instead.
        for (HWND child = GetWindow(run.dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(child) != IDC_STATIC)
                continue;
            ++labels;
            EXPECT_TRUE(IsWindowEnabled(child)) << textOf(child);
        }
        // Ten static texts and two group boxes; without the count the loop would pass on a dialog
        // with no labels.
        EXPECT_EQ(labels, 12);
    };
}

Step expectText(int id, std::string text) {
    return
        [id, text](DialogRun &run) { EXPECT_EQ(textOf(run.item(id)), text) << "control " << id; };
}

Step expectChecked(int id, bool checked) {
    return [id, checked](DialogRun &run) {
        EXPECT_EQ(IsDlgButtonChecked(run.dialog, id) == BST_CHECKED, checked) << "control " << id;
    };
}

Step expectFocus(int id) {
    return [id](DialogRun &) {
        const HWND focused = GetFocus();
        EXPECT_EQ(focused ? GetDlgCtrlID(focused) : 0, id) << "focus";
    };
}

Step expectUpDownRange(int id, int lower, int upper) {
    return [id, lower, upper](DialogRun &run) {
        // Both stay at -1 if the control does not answer, which fails against a non-negative
        // range.
        int low = -1, high = -1;
        SendMessageA(run.item(id), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                     reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, lower) << "lower end of " << id;
        EXPECT_EQ(high, upper) << "upper end of " << id;
    };
}

Step expectTrackbar(int minimum, int maximum, int position) {
    return [minimum, maximum, position](DialogRun &run) {
        const HWND trackbar = run.item(IDC_OPACITY);
        EXPECT_EQ(SendMessageA(trackbar, TBM_GETRANGEMIN, 0, 0), minimum);
        EXPECT_EQ(SendMessageA(trackbar, TBM_GETRANGEMAX, 0, 0), maximum);
        EXPECT_EQ(SendMessageA(trackbar, TBM_GETPOS, 0, 0), position);
    };
}

} // namespace tavrel
