/*
 * Gathers key presses, and on request pointer motion, from raw input delivered to a message-only
 * window. The constructor registers the keyboard with RIDEV_INPUTSINK, and WatchMotion adds or
 * removes a mouse registration. WM_INPUT reaches HandleMessage through WindowProc, and Note turns
 * each input into a KeyPressNotes Down or Up, or sets the motion flag. Take and TakeMotion hand
 * back what was gathered and clear it; Take first drops presses whose release was lost.
 */
#include "backends/win32/services/raw_key_presses.h"

#include <utility>

#include "backends/win32/services/keys.h"

namespace win32 {
namespace {

constexpr USHORT kGenericDesktopPage = 0x01;
constexpr USHORT kMouseUsage = 0x02;
constexpr USHORT kKeyboardUsage = 0x06;

bool RegisterDevice(USHORT usage, HWND target, DWORD flags) {
    RAWINPUTDEVICE device{};
    device.usUsagePage = kGenericDesktopPage;
    device.usUsage = usage;
    device.dwFlags = flags;
    device.hwndTarget = target;
    return ::RegisterRawInputDevices(&device, 1, sizeof(device)) != FALSE;
}

// While the secure desktop (a UAC prompt, the lock screen) has the input, the key state reads every key
// as up, and this process may not open that desktop.
bool InputDesktopOpen() {
    HDESK desktop = ::OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (!desktop) return false;
    ::CloseDesktop(desktop);
    return true;
}

}  // namespace

RawKeyPresses::RawKeyPresses(HINSTANCE instance) : class_(instance, kClassName, &WindowProc) {
    ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    if (!window_.Handle()) ThrowLastError("CreateWindowExW");
    // A refused registration is kept as false rather than thrown, so Registered can report it.
    registered_ = RegisterDevice(kKeyboardUsage, window_.Handle(), RIDEV_INPUTSINK);
}

RawKeyPresses::~RawKeyPresses() {
    WatchMotion(false);
    if (registered_) RegisterDevice(kKeyboardUsage, nullptr, RIDEV_REMOVE);
}

void RawKeyPresses::WatchMotion(bool on) {
    // Calls repeating the current state do nothing.
    if (on == watchingMotion_) return;
    if (on) {
        watchingMotion_ = RegisterDevice(kMouseUsage, window_.Handle(), RIDEV_INPUTSINK);
    } else {
        // Removal takes a null target; the flag is cleared whatever the call returns.
        RegisterDevice(kMouseUsage, nullptr, RIDEV_REMOVE);
        watchingMotion_ = false;
    }
}

bool RawKeyPresses::TakeMotion() {
    // Reads and clears the flag in one step, so each burst of motion is reported once.
    return std::exchange(motion_, false);
}

platform::KeySet RawKeyPresses::Take() {
    // The high bit of GetAsyncKeyState is set while the key is physically down.
    keys_.ForgetLostReleases(
        [](platform::Key key) { return (::GetAsyncKeyState(VirtualKey(key)) & 0x8000) != 0; },
        &InputDesktopOpen);
    return keys_.Take();
}

LRESULT CALLBACK RawKeyPresses::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteToPeer<RawKeyPresses>(window, message, wParam, lParam);
}

// The system's own handling of WM_INPUT frees the input's data, so it runs for every message.
LRESULT RawKeyPresses::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUT) Note(reinterpret_cast<HRAWINPUT>(lParam));
    return ::DefWindowProcW(window_.Handle(), message, wParam, lParam);
}

void RawKeyPresses::Note(HRAWINPUT input) {
    RAWINPUT data{};
    UINT size = sizeof(data);
    // On failure GetRawInputData returns (UINT)-1, and the input is dropped.
    if (::GetRawInputData(input, RID_INPUT, &data, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1))
        return;
    if (data.header.dwType == RIM_TYPEMOUSE) {
        const RAWMOUSE& mouse = data.data.mouse;
        // Absolute reports give a position rather than deltas, so any such report counts as
        // motion; a relative report with both deltas zero does not.
        if ((mouse.usFlags & MOUSE_MOVE_ABSOLUTE) || mouse.lLastX != 0 || mouse.lLastY != 0) motion_ = true;
        return;
    }
    if (data.header.dwType != RIM_TYPEKEYBOARD) return;
    const auto key = KeyOfVirtualKey(data.data.keyboard.VKey);
    // Keys with no mapping are ignored.
    if (!key) return;
    if (data.data.keyboard.Flags & RI_KEY_BREAK) {
        keys_.Up(*key);
    } else {
        keys_.Down(*key);
    }
}

}  // namespace win32
