// Resource ids of the game program, shared by the resource scripts and code.
#pragma once

#define IDD_START_MODE 152
#define IDC_MODE_SIMPLE 1059
#define IDC_MODE_NORMAL 1060
#define IDC_MODE_STRATEGIC 1061
