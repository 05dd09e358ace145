// What the main window's commands decide without a window.
#pragma once

#include <cstdint>
#include <string>

// The area display after F10 or F11: 0 -> 4 -> 3 -> 7 -> 0 (a mask with
// bit 2 and not 7 goes to 3, one with bit 0 or 1 and without bit 2 to 7).
uint8_t nextAreaDisplayMask(uint8_t mask);
// Only an http or https address of one plain line goes to the browser.
bool isAllowedWebAddress(const std::string& address);
// "zqhelp\index.html" of the program folder.
std::string helpPagePath();
// Opens the probe address (1 s time-outs, no proxy, no cache).
bool isInternetReachable(const std::string& probe);
