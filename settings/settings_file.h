#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace settings {

// Sections and keys of Settei.ini. They are the file format and never change, so they keep two
// words of the program's Japanese vocabulary: "Settei" is settings, "Tenmetu" is blinking (the
// marker's flash).
inline constexpr const char* kSectionTime = "TimeTenmetu";
inline constexpr const char* kSectionKey = "KeyTenmetu";
inline constexpr const char* kSectionLength = "GetLength";
inline constexpr const char* kSectionUseLength = "UseMoveLength";
inline constexpr const char* kKeyEnable = "Enable";
inline constexpr const char* kKeyTime = "Time";
inline constexpr const char* kKeyKey = "Key";
inline constexpr const char* kKeyOn = "ONKey";
inline constexpr const char* kKeyOff = "OFFKey";

// The language the user chose by hand over the system's ("en", "ja"); the program only reads it, so
// the file stays as earlier versions wrote and read it.
inline constexpr const char* kSectionLanguage = "Language";
inline constexpr const char* kKeyLanguageName = "Name";

inline constexpr int kDefaultTimeSeconds = 30;
inline constexpr int kDefaultKeyIndex = 1;
inline constexpr int kDefaultOnKeyIndex = 2;
inline constexpr int kDefaultOffKeyIndex = 3;

// The live settings the poll works with, filled at start and changed together with the file.
struct LiveSettings {
    bool IdleFlashOn = false;
    bool KeyFlashOn = false;
    std::uint32_t IdleFlashDelayMs = 0;    // milliseconds
    std::optional<platform::Key> ShowKey;  // none: no key
    std::optional<platform::Key> MeasureOnKey;
    std::optional<platform::Key> MeasureOffKey;
    bool MeasuringOn = false;
};

// The folder that holds Settei.ini: the Documents folder, followed by "ユウナギ堂" and "QuillmarkData".
// Never a path relative to a drive root: without a Documents folder the user's profile folder
// stands in, and without that the executable's folder.
std::string ComputeDataDir(platform::Platform& system);
std::string SettingsPath(platform::Platform& system, const std::string& dataDir);
bool SettingsFilePresent(platform::Platform& system, const std::string& dataDir);
// Creates the folder with every missing parent; a failure shows later as a failed write.
void EnsureDataDir(platform::Platform& system, const std::string& dataDir);

// F1..F12 for the indexes 0..11; any other index has no key.
std::optional<platform::Key> FunctionKeyForIndex(int index);
// Sets the field to the index's key, or leaves it when the index has none.
void AssignKey(std::optional<platform::Key>& field, int index);

// The language set in Settei.ini over the system's; empty when none is set.
std::string ReadLanguageOverride(platform::Platform& system, const std::string& dataDir);

// Fills the live settings from Settei.ini, or the defaults without it. Keeps the show key apart from
// the measuring keys by writing F2 over a clashing on or off key; a refused fix-up write leaves the
// values in hand in force.
void LoadLiveSettings(platform::Platform& system, const std::string& dataDir, LiveSettings& live);

}  // namespace settings
