// The INI settings store beside the program file (its path with the
// extension "ini"), read and written through the system's profile
// functions. A missing file or key gives the default.
#pragma once

#include <string>

inline constexpr const char* kEnvironmentSection = "Environment";
inline constexpr const char* kWindowInfoSection = "WindowInfo";

// The INI file's path, worked out again on every call: the override when
// one is set, else the program's own path with the extension "ini".
std::string profilePath();
std::string profilePathOf(const std::string& programPath);
// Processes of one program file that run at once would share one settings
// file, each deleting and rewriting what the others read: a test program
// run as several processes names a file per process. "" for the default.
void setProfilePathOverride(const std::string& path);

// One value of the INI file; section and key are borrowed, not copied.
class ktCProfile {
public:
    ktCProfile(const char* section, const char* key) : section_(section), key_(key) {}
    void setEnvironmentKey(const char* key)
    {
        section_ = kEnvironmentSection;
        key_ = key;
    }

    void writeString(const char* value) const;
    // Answers the number of characters copied into buffer.
    int readRaw(const char* defaultValue, char* buffer, int size) const;
    // Up to 1,023 characters; the string's contents are the default.
    void readString(std::string& value) const;
    void writeInt(int value) const;
    int readInt(int defaultValue) const;
    // Only a stored 1 is true; a missing key gives the default.
    bool readBool(bool defaultValue) const;
    void writeBool(bool value) const;

private:
    const char* section_;
    const char* key_;
};
