// The custom messages of the test windows the framework and button tests
// declare in their own files: each test window's answer is named here, in
// one place, as the program's windows name theirs in their own headers.
#pragma once

#include <windows.h>

enum TestWindowMessage : UINT {
    // The probe window: answers 42, or throws from inside its slot.
    WMUS_TEST_ANSWERED = WM_USER + 1,
    WMUS_TEST_THROWS_FILE_ERROR = WM_USER + 2,
    WMUS_TEST_THROWS_ERROR = WM_USER + 3,
    // A message no test window handles, posted beside input to be left in
    // the queue.
    WMUS_TEST_QUEUED = WM_USER + 7,
    // The probe dialog: handled (answer in DWLP_MSGRESULT), answered with a
    // slot value other than 1, and thrown from its slot.
    WMUS_TEST_DIALOG_ANSWERED = WM_USER + 10,
    WMUS_TEST_DIALOG_NOT_HANDLED = WM_USER + 11,
    WMUS_TEST_DIALOG_THROWS = WM_USER + 12,
};
