// The encyclopedia's data object over the build's program folder, made once
// for the test program and handed to the application object as the program
// does; the registry's data folder is cleared so the program folder serves.
#pragma once

#include "framework/app.h"
#include "game/data/datapath.h"
#include "weaponbook/bookdata.h"
#include "weaponbook/regkey.h"

#include <string>

inline std::string builtProgramFolder()
{
    std::string tests;
    theApp.getModuleDir(tests);
    return tests + "..\\program\\";
}

inline void clearBookRegistryFolder()
{
    ktCRegKey key(HKEY_LOCAL_MACHINE, kBookRegistryKey, kBookRegistryValue, 1);
    key.deleteValue();
}

inline VNQCWeaponBookData& bundledBook()
{
    static VNQCWeaponBookData* book = [] {
        clearBookRegistryFolder();
        setDataFolderOverride(builtProgramFolder());
        auto* b = new VNQCWeaponBookData;
        b->load();
        theApp.owned = b;
        return b;
    }();
    return *book;
}

// The index of the entry that shows unit type id, or -1.
inline int entryOfType(int id)
{
    VNQCWeaponBookData& book = bundledBook();
    for (int i = 0; i < book.entryCount(); ++i)
        if (book.entry(i).unitTypeId == id) return i;
    return -1;
}
