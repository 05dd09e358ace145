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

// What the registry answers this process now, for a failure's message: the
// book's own key opened for writing, and the Direct3D renderer set for this
// test program (without it the device cannot be made). A write refused and
// a device not made in one run point at the registry, not at the book.
inline std::string registryDiagnosis()
{
    HKEY key = nullptr;
    const LONG book =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBookRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (book == ERROR_SUCCESS) RegCloseKey(key);
    char renderer[32] = {};
    DWORD size = sizeof renderer - 1;
    const LONG direct3d = RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\weaponbook_tests.exe\\Direct3D",
                                       "renderer", RRF_RT_REG_SZ, nullptr, renderer, &size);
    return "the book's key opens with code " + std::to_string(book) + ", this program's renderer reads with code " +
           std::to_string(direct3d) + (direct3d == ERROR_SUCCESS ? std::string(" as ") + renderer : std::string());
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
