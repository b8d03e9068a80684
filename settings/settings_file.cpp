/*
 * Locates the settings file under a data folder chosen from the platform's special folders, and
 * reads its values into LiveSettings. Stored key indexes become function keys through a fixed
 * F1..F12 table. LoadLiveSettings reads the show key before each measuring key, so each measuring
 * key is checked against the show key just read, and a clash is repaired both in memory and in the
 * file. ReadLanguageOverride and LoadLiveSettings each test for the file first, so a missing file
 * gives defaults without opening an IniFile.
 */
#include "settings/settings_file.h"

#include <array>

#include "settings/ini_file.h"

namespace settings {

namespace {

constexpr const char* kMakerFolder = "ユウナギ堂";
constexpr const char* kDataFolder = "QuillmarkData";
constexpr const char* kSettingsFileName = "Settei.ini";

// A key fix-up is a repair of the file; when the system refuses it the loaded values still hold.
void WriteFixUp(IniFile& file, const char* key) {
    // Only platform::FileError is caught; any other exception from the write leaves
    // LoadLiveSettings.
    try {
        // kDefaultKeyIndex is 1, which FunctionKeyForIndex maps to F2, so the stored index matches
        // the F2 the caller has just put in memory.
        file.WriteInteger(kSectionLength, key, kDefaultKeyIndex);
    } catch (const platform::FileError&) {
    }
}

}  // namespace

std::string ComputeDataDir(platform::Platform& system) {
    // An empty result from SpecialFolder counts as unresolved; each fallback is tried only while
    // base is still empty.
    std::string base = system.SpecialFolder(platform::Folder::Documents);
    if (base.empty()) base = system.SpecialFolder(platform::Folder::Profile);
    const platform::PathRules& paths = system.Paths();
    if (base.empty()) base = paths.FolderPart(system.ExeName());
    // Both names are joined with the platform's own PathRules, so the separators follow its
    // convention.
    return paths.Join(paths.Join(base, kMakerFolder), kDataFolder);
}

std::string SettingsPath(platform::Platform& system, const std::string& dataDir) {
    return system.Paths().Join(dataDir, kSettingsFileName);
}

bool SettingsFilePresent(platform::Platform& system, const std::string& dataDir) {
    return system.FileExists(SettingsPath(system, dataDir));
}

void EnsureDataDir(platform::Platform& system, const std::string& dataDir) {
    if (!system.DirectoryExists(dataDir)) system.ForceDirectories(dataDir);
}

std::optional<platform::Key> FunctionKeyForIndex(int index) {
    using platform::Key;
    // The stored integer is the position here: 0 is F1, so the defaults 1, 2 and 3 stand for F2,
    // F3 and F4.
    static constexpr std::array<Key, 12> kFunctionKeys{Key::F1, Key::F2,  Key::F3,  Key::F4,
                                                       Key::F5, Key::F6,  Key::F7,  Key::F8,
                                                       Key::F9, Key::F10, Key::F11, Key::F12};
    // Stored values such as -1 or 12 give nullopt instead of reading past the array.
    if (index < 0 || index >= static_cast<int>(kFunctionKeys.size())) return std::nullopt;
    return kFunctionKeys[static_cast<std::size_t>(index)];
}

void AssignKey(std::optional<platform::Key>& field, int index) {
    if (const auto vk = FunctionKeyForIndex(index)) field = *vk;
}

std::string ReadLanguageOverride(platform::Platform& system, const std::string& dataDir) {
    if (!SettingsFilePresent(system, dataDir)) return {};
    return IniFile(system, SettingsPath(system, dataDir)).ReadString(kSectionLanguage, kKeyLanguageName);
}

void LoadLiveSettings(platform::Platform& system, const std::string& dataDir, LiveSettings& live) {
    if (!SettingsFilePresent(system, dataDir)) {
        // These match the defaults used when the file exists (30 seconds, F2, F3, F4, flags on,
        // on, off), and no file is created here.
        live.IdleFlashDelayMs = kDefaultTimeSeconds * 1000;
        live.ShowKey = platform::Key::F2;
        live.MeasureOnKey = platform::Key::F3;
        live.MeasureOffKey = platform::Key::F4;
        live.IdleFlashOn = true;
        live.KeyFlashOn = true;
        live.MeasuringOn = false;
        return;
    }
    IniFile file(system, SettingsPath(system, dataDir));
    const int seconds = file.ReadInteger(kSectionTime, kKeyTime, kDefaultTimeSeconds);
    // The conversion to unsigned comes before the multiply, so the product is computed in 32-bit
    // unsigned arithmetic: 30 gives 30000.
    live.IdleFlashDelayMs = static_cast<std::uint32_t>(seconds) * 1000u;
    AssignKey(live.ShowKey, file.ReadInteger(kSectionKey, kKeyKey, kDefaultKeyIndex));
    AssignKey(live.MeasureOnKey, file.ReadInteger(kSectionLength, kKeyOn, kDefaultOnKeyIndex));
    // When the show key is F3, the on key becomes F2 whatever index was stored, and the file is
    // rewritten to match.
    if (live.ShowKey == platform::Key::F3) {
        live.MeasureOnKey = platform::Key::F2;
        WriteFixUp(file, kKeyOn);
    }
    AssignKey(live.MeasureOffKey, file.ReadInteger(kSectionLength, kKeyOff, kDefaultOffKeyIndex));
    // The same rule applies to the off key when the show key is F4.
    if (live.ShowKey == platform::Key::F4) {
        live.MeasureOffKey = platform::Key::F2;
        WriteFixUp(file, kKeyOff);
    }
    live.IdleFlashOn = file.ReadBool(kSectionTime, kKeyEnable, true);
    live.KeyFlashOn = file.ReadBool(kSectionKey, kKeyEnable, true);
    live.MeasuringOn = file.ReadBool(kSectionUseLength, kKeyEnable, false);
}

}  // namespace settings
