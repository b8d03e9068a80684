#include "backends/win32/peers/peer_form.h"
#include "backends/win32/peers/win32_toolkit.h"
#include "forms/application.h"
#include "forms/form.h"

namespace win32 {

namespace {

bool IsKeyboardMessage(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

}  // namespace

void Win32Toolkit::ProcessMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            EndOnQuit();
            return;
        }
        if (HandledAsDialogKey(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Keys for a shown dialog or About box go through the dialog manager: Tab, the arrows inside a radio
// group and the access keys. Enter and Esc come back as IDOK and IDCANCEL, which the form ignores.
bool Win32Toolkit::HandledAsDialogKey(MSG& message) const {
    if (!message.hwnd || !IsKeyboardMessage(message.message)) return false;
    HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    const FormWindow* form = FormOfWindow(root);
    if (!form || !form->TakesDialogKeys()) return false;
    return ::IsDialogMessageW(root, &message) != FALSE;
}

// Someone asked the thread to end: the application ends its loop as when the main form closes.
void Win32Toolkit::EndOnQuit() {
    quitReceived_ = true;
    if (mainWindow_) mainWindow_->Form().App().Terminate();
}

// The thread sleeps until input arrives or the time is up; this keeps the program idle between polls.
void Win32Toolkit::WaitForInput(std::optional<std::uint32_t> timeoutMs) {
    if (quitReceived_) return;
    const DWORD timeout = timeoutMs ? static_cast<DWORD>(*timeoutMs) : INFINITE;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32Toolkit::WakeUp() {
    if (mainWindow_) {
        ::PostMessageW(mainWindow_->Handle(), WM_NULL, 0, 0);
    } else {
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
    }
}

}  // namespace win32
