// The system list view with helpers for columns, rows and the header.
#pragma once

#include "framework/control.h"

class ktCListView : public ktCControl {
public:
    ktCListView(ktCWindow* parent, int id, DWORD style);

    // Answers the column's index, or -1.
    int insertColumn(int index, const char* columnText, int width);
    // Column 0 inserts a new row at row (answers its index); any other
    // column sets the text of that cell of an existing row (answers row).
    // -1 when the list refuses.
    int setItemText(int row, int column, const char* cellText, LPARAM itemData = 0);
    // The data given when the row was inserted; 0 for a missing row.
    LPARAM itemData(int row, int column = 0) const;
    std::string cellText(int row, int column) const;
    int rowCount() const;

    // The header control, or when the list has none of the system's kind
    // its first child window; null without children.
    HWND headerWindow() const;
    void setHeaderFont(HFONT font);
};
