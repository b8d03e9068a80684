#include <cwchar>

#include "backends/win32/peers/peer_form.h"
#include "backends/win32/base/text.h"
#include "backends/win32/peers/win32_toolkit.h"

namespace win32 {

namespace {

int ShowBox(HWND owner, const std::string& title, const std::string& text, UINT type) {
    return ::MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), type);
}

// The system's message boxes are the only windows of the dialog class that this thread makes.
bool IsMessageBox(HWND window) {
    wchar_t name[16]{};
    return ::GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0;
}

// A box ends as if its No button, else its Cancel or OK button, were pressed; its loop then returns.
BOOL CALLBACK DismissMessageBox(HWND window, LPARAM /*unused*/) {
    if (!IsMessageBox(window)) return TRUE;
    for (const int id : {IDNO, IDCANCEL, IDOK}) {
        HWND button = ::GetDlgItem(window, id);
        if (!button) continue;
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        break;
    }
    return TRUE;
}

}  // namespace

// A box owned by the form the user works in stays above it and keeps it waiting.
HWND Win32Toolkit::BoxOwner() const {
    HWND foreground = ::GetForegroundWindow();
    const FormWindow* form = FormOfWindow(foreground);
    if (!form || form->Kind() == FormKind::Main || form->Kind() == FormKind::Marker) return nullptr;
    return ::IsWindowVisible(foreground) ? foreground : nullptr;
}

// Shown before any form exists (a second copy of the program), so it brings itself to the front.
void Win32Toolkit::ShowNotice(const std::string& title, const std::string& text) {
    ShowBox(nullptr, title, text, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

void Win32Toolkit::ShowMessage(const std::string& title, const std::string& text) {
    ShowBox(BoxOwner(), title, text, MB_OK);
}

// The system draws the buttons, in its own language.
bool Win32Toolkit::AskYesNo(const std::string& title, const std::string& text,
                            const forms::YesNoCaptions& /*captions*/) {
    return ShowBox(BoxOwner(), title, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

void Win32Toolkit::EndModalLoops() {
    ::EndMenu();
    ::EnumThreadWindows(::GetCurrentThreadId(), &DismissMessageBox, 0);
}

}  // namespace win32
