/*
 * Opens one registry key for the object's lifetime and reads, writes or deletes a single named
 * value in it; each of these answers false when the opening failed.
 */
#include "weaponbook/regkey.h"

ktCRegKey::ktCRegKey(HKEY rootKey, const char* keyPath, const char* value, int flagValue)
    : root(rootKey), path(keyPath ? keyPath : ""), valueName(value ? value : ""), flag(flagValue)
{
    opened = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
                     ERROR_SUCCESS
                 ? 1
                 : 0;
}

ktCRegKey::~ktCRegKey()
{
    if (opened) RegCloseKey(key);
}

bool ktCRegKey::readString(std::string& out) const
{
    if (!opened) return false;
    char buffer[1024] = {};
    // One byte is held back for the terminator; a value longer than 1023 bytes makes the query
    // fail, so false is answered.
    DWORD size = 1023;
    DWORD type = 0;
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return false;
    // The value may come without its terminator.
    buffer[size < 1023 ? size : 1023] = '\0';
    out = buffer;
    return true;
}

bool ktCRegKey::writeString(const std::string& text) const
{
    if (!opened) return false;
    // The size counts the terminator: "abc" is stored as 4 bytes.
    return RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool ktCRegKey::deleteValue() const
{
    return opened && RegDeleteValueA(key, valueName.c_str()) == ERROR_SUCCESS;
}
