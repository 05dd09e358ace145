/*
 * Shows message boxes one after the other, each waiting for the user: a list of five gives the
 * first entry's names and then a box saying 4, an empty list nothing.
 */
#include "game/data/unmatchedarmaments.h"

#include <cstdio>

void showUnmatchedArmaments(const std::vector<UnmatchedArmament>& unmatched, HWND owner)
{
    if (unmatched.empty()) return;
    const UnmatchedArmament& first = unmatched.front();
    const std::string text = "一致する武装がみつかりませんでした。\n" + first.name + " " + first.subName;
    MessageBoxA(owner, text.c_str(), first.unitTypeName.c_str(), MB_OK);
    if (unmatched.size() == 1) return;
    char more[128];
    std::snprintf(more, sizeof more, "ほかにも一致する武装がみつからなかったものが %zu 件あります。", unmatched.size() - 1);
    MessageBoxA(owner, more, "警告", MB_OK);
}
