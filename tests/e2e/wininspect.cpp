// wininspect: a console helper for the end-to-end tests, run in the same Wine prefix as the program.
//
//   wininspect list              visible top-level windows
//   wininspect dump TITLE        the window titled TITLE and its controls
//   wininspect click TITLE TEXT  press the button or radio button labelled TEXT
//   wininspect menu              the items of the open popup menu
//   wininspect rect TITLE        window and client rectangles
//   wininspect fit TITLE         each control's text extent in its font against the control's room
//   wininspect lnk PATH          target and working folder of a shell link
//   wininspect cursor            the pointer position and state as Windows programs see them
//   wininspect monitors          the monitors as Windows programs see them: "X,Y WxH [primary]"
//   wininspect pixels X Y MS     sample one screen pixel for MS milliseconds: "EPOCH_MS R,G,B" lines
//   wininspect mklnk PATH TARGET write a shell link to TARGET (no working folder)
//   wininspect close CLASS       post WM_CLOSE to the top-level window of window class CLASS
//   wininspect session CLASS N   post the session change N (WM_WTSSESSION_CHANGE: 7 lock, 8 unlock,
//                                4 remote disconnect, 3 remote connect) to the window of class CLASS
//   wininspect display CLASS WHICH N  send the display power report N (0 off, 1 on, 2 dimmed) for
//                                WHICH (console: GUID_CONSOLE_DISPLAY_STATE, session:
//                                GUID_SESSION_DISPLAY_STATUS) to the window of class CLASS, from
//                                inside its process (the report carries a pointer)
//   wininspect dismiss TITLE     ask the window titled TITLE to close, as its close box does
//   wininspect hold PATH MS      hold the file open for MS milliseconds, reading and sharing only
//                                reading, as a virus scanner does: "held EPOCH_MS", "released EPOCH_MS"
//   wininspect run CMDLINE       start CMDLINE exactly as written (no quoting added, as a shell
//                                link or the Uninstall registration would) and end with its exit code
//
// Output is UTF-8, one record a line. Texts are quoted; a backslash, quote, CR, LF or tab inside
// them is written as \\, \", \r, \n, \t so that every record stays on one line.
// Exit codes: 0 done, 1 usage, 2 no such window, 3 no such control or item, 4 failure.
//
// The popup menu belongs to another process. Wine keeps menu data per process, so the items are
// read inside the program's process: this file is also built as a small hook library
// (WININSPECT_HOOK defined) that a call-window-procedure hook loads there; it writes the items into
// a named shared section that the console side then prints.

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kMenuSectionName = L"Local\\QuillmarkWinInspectMenu";
constexpr DWORD kMenuSectionSize = 64 * 1024;
constexpr UINT kMnGetHMenu = 0x01E1;

// In a display request: the session's display, not the console's.
constexpr WPARAM kDisplayRequestSession = 0x100;

// The shared section's layout: a ready flag, then UTF-16 text.
struct MenuReport {
    volatile LONG ready;
    wchar_t text[(kMenuSectionSize - sizeof(LONG)) / sizeof(wchar_t)];
};

std::wstring Quote(const std::wstring& s) {
    std::wstring q = L"\"";
    for (wchar_t c : s) {
        switch (c) {
            case L'\\':
                q += L"\\\\";
                break;
            case L'"':
                q += L"\\\"";
                break;
            case L'\r':
                q += L"\\r";
                break;
            case L'\n':
                q += L"\\n";
                break;
            case L'\t':
                q += L"\\t";
                break;
            default:
                q += c;
        }
    }
    return q + L"\"";
}

std::wstring Format(const wchar_t* fmt, ...) {
    wchar_t buffer[1024];
    va_list args;
    va_start(args, fmt);
    _vsnwprintf(buffer, 1023, fmt, args);
    va_end(args);
    buffer[1023] = 0;
    return buffer;
}

std::wstring RectText(const RECT& r) {
    return Format(L"%ld,%ld %ldx%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Lists the items of a menu that lives in the calling process.
std::wstring DescribeMenu(HWND menuWindow, HMENU menu) {
    std::wstring out;
    RECT r{};
    GetWindowRect(menuWindow, &r);
    const int count = GetMenuItemCount(menu);
    out += Format(L"menu %p %ls items=%d\n", (void*)menuWindow, RectText(r).c_str(), count);
    for (int i = 0; i < count; ++i) {
        wchar_t text[512] = L"";
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 511;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            out += Format(L"%d ? error=%lu\n", i, GetLastError());
            continue;
        }
        if (info.fType & MFT_SEPARATOR) {
            out += Format(L"%d separator\n", i);
            continue;
        }
        out += Format(L"%d ", i) + Quote(text) +
               Format(L" checked=%d enabled=%d id=%u%ls\n", (info.fState & MFS_CHECKED) ? 1 : 0,
                      (info.fState & MFS_DISABLED) ? 0 : 1, info.wID, info.hSubMenu ? L" submenu" : L"");
    }
    return out;
}

}  // namespace

#ifdef WININSPECT_HOOK

namespace {

// The width a control's text may take: a radio button's or check box's box, a group box's frame and a
// push button's border take the rest of the client width.
int TextRoom(HWND control, const wchar_t* cls, int clientWidth) {
    if (_wcsicmp(cls, L"Button")) return clientWidth;
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return clientWidth - 2 * 8;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return clientWidth - 2 * 3;
    return clientWidth - GetSystemMetrics(SM_CXMENUCHECK) - 4;
}

// The text without the "&" that marks an access key ("&&" stands for one "&").
std::wstring WithoutAccessMark(const std::wstring& text) {
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

struct FitWalk {
    RECT client;  // the window's client area, in screen coordinates
    std::wstring out;
    int problems = 0;
};

// One line per visible control with text: its text's extent in its own font against the room the
// control has; "fits", or what is wrong. Runs in the window's process: fonts belong to it.
BOOL CALLBACK FitChild(HWND h, LPARAM lp) {
    auto* walk = reinterpret_cast<FitWalk*>(lp);
    if (!IsWindowVisible(h)) return TRUE;
    wchar_t cls[64] = L"";
    GetClassNameW(h, cls, 64);
    wchar_t text[1024] = L"";
    GetWindowTextW(h, text, 1024);
    if (!text[0] || !_wcsicmp(cls, L"msctls_trackbar32")) return TRUE;
    HDC dc = GetDC(h);
    auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    const std::wstring shown = _wcsicmp(cls, L"Button") ? std::wstring(text) : WithoutAccessMark(text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    RECT client{}, outer{};
    GetClientRect(h, &client);
    GetWindowRect(h, &outer);
    const int room = TextRoom(h, cls, client.right - client.left);
    std::wstring verdict;
    if (extent.cx > room) verdict += L" TEXT-WIDER-THAN-CONTROL";
    if (outer.left < walk->client.left || outer.top < walk->client.top || outer.right > walk->client.right ||
        outer.bottom > walk->client.bottom)
        verdict += L" OUTSIDE-WINDOW";
    if (!_wcsicmp(cls, L"QuillmarkLabel")) {
        // A label's text must not run under a neighbour; radio buttons overlap only their own group.
        for (HWND other = GetWindow(GetParent(h), GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
            RECT theirs{}, common{};
            GetWindowRect(other, &theirs);
            if (other != h && IsWindowVisible(other) && IntersectRect(&common, &outer, &theirs))
                verdict += L" OVERLAPS-ANOTHER-CONTROL";
        }
    }
    if (!verdict.empty()) ++walk->problems;
    walk->out += Format(L"%ls ", cls) + Quote(text) + Format(L" text=%ld room=%d", extent.cx, room) +
                 (verdict.empty() ? L" fits" : verdict) + L"\n";
    return TRUE;
}

// Every control of the window: whether its text fits it; the last line counts the problems.
std::wstring DescribeFit(HWND window) {
    FitWalk walk{};
    GetClientRect(window, &walk.client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&walk.client), 2);
    EnumChildWindows(window, FitChild, reinterpret_cast<LPARAM>(&walk));
    return walk.out + Format(L"problems=%d\n", walk.problems);
}

// A display power report as Windows sends it to a window registered for it. `request`: the state in
// the low byte, kDisplayRequestSession set for the session's display. The answer says what was sent.
void SendDisplayReport(HWND window, WPARAM request) {
    // GUID_SESSION_DISPLAY_STATUS and GUID_CONSOLE_DISPLAY_STATE
    constexpr GUID kSession = {0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};
    constexpr GUID kConsole = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
    struct {
        POWERBROADCAST_SETTING head;
        BYTE rest[sizeof(DWORD)];
    } setting{};
    setting.head.PowerSetting = (request & kDisplayRequestSession) ? kSession : kConsole;
    setting.head.DataLength = sizeof(DWORD);
    const DWORD state = static_cast<DWORD>(request & 0xff);
    memcpy(setting.head.Data, &state, sizeof state);
    const LRESULT result =
        SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&setting));
    HANDLE section = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kMenuSectionName);
    if (!section) return;
    if (auto* report = static_cast<MenuReport*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0))) {
        const std::wstring text = Format(L"display report %lu sent, answer %lld\n",
                                         static_cast<unsigned long>(state), static_cast<long long>(result));
        wmemcpy(report->text, text.c_str(), text.size() + 1);
        InterlockedExchange(&report->ready, 1);
        UnmapViewOfFile(report);
    }
    CloseHandle(section);
}

}  // namespace

// Runs inside the program's GUI thread for every message sent to one of its windows.
extern "C" __declspec(dllexport) LRESULT CALLBACK
    WinInspectCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    static UINT request = RegisterWindowMessageW(L"QuillmarkWinInspectMenuRequest");
    static UINT fitRequest = RegisterWindowMessageW(L"QuillmarkWinInspectFitRequest");
    static UINT displayRequest = RegisterWindowMessageW(L"QuillmarkWinInspectDisplayRequest");
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message && message->message == displayRequest) {
        SendDisplayReport(message->hwnd, message->wParam);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    if (code == HC_ACTION && message && (message->message == request || message->message == fitRequest)) {
        HWND menuWindow = message->hwnd;
        auto menu = message->message == request
                        ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, kMnGetHMenu, 0, 0))
                        : nullptr;
        HANDLE section = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kMenuSectionName);
        if (section) {
            if (auto* report = static_cast<MenuReport*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0))) {
                std::wstring text = message->message == fitRequest ? DescribeFit(menuWindow)
                                    : menu                         ? DescribeMenu(menuWindow, menu)
                                                                   : L"no menu handle\n";
                const size_t capacity = sizeof report->text / sizeof(wchar_t) - 1;
                if (text.size() > capacity) text.resize(capacity);
                wmemcpy(report->text, text.c_str(), text.size() + 1);
                InterlockedExchange(&report->ready, 1);
                UnmapViewOfFile(report);
            }
            CloseHandle(section);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

#else

namespace {

void Print(const std::wstring& s) {
    if (s.empty()) return;
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), utf8.data(), n, nullptr, nullptr);
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    fflush(stdout);
}

void Line(const std::wstring& s) {
    Print(s + L"\n");
}

std::wstring WindowText(HWND h) {
    wchar_t text[2048] = L"";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(h, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &ignored);
    text[2047] = 0;
    return text;
}

std::wstring ClassOf(HWND h) {
    wchar_t cls[256] = L"";
    GetClassNameW(h, cls, 256);
    return cls;
}

std::wstring ImageOf(DWORD pid) {
    std::wstring name = L"?";
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return name;
    wchar_t path[MAX_PATH * 2] = L"";
    DWORD size = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
        const wchar_t* slash = wcsrchr(path, L'\\');
        name = slash ? slash + 1 : path;
    }
    CloseHandle(process);
    return name;
}

std::wstring StyleFlags(LONG style, LONG exStyle) {
    std::wstring flags;
    if ((style & WS_CAPTION) == WS_CAPTION) flags += L" caption";
    if (style & WS_POPUP) flags += L" popup";
    if (exStyle & WS_EX_TOPMOST) flags += L" topmost";
    if (exStyle & WS_EX_LAYERED) flags += L" layered";
    if (exStyle & WS_EX_TOOLWINDOW) flags += L" toolwindow";
    if (exStyle & WS_EX_NOACTIVATE) flags += L" noactivate";
    if (exStyle & WS_EX_TRANSPARENT) flags += L" transparent";
    if (exStyle & WS_EX_APPWINDOW) flags += L" appwindow";
    return flags;
}

BOOL CALLBACK ListTop(HWND h, LPARAM) {
    if (!IsWindowVisible(h)) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    RECT r{};
    GetWindowRect(h, &r);
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(h, GWL_EXSTYLE);
    Line(Format(L"%p %lu %ls %ls ", (void*)h, (unsigned long)pid, ImageOf(pid).c_str(), ClassOf(h).c_str()) +
         Quote(WindowText(h)) + L" " + RectText(r) +
         Format(L" style=0x%08lx exstyle=0x%08lx", (unsigned long)style, (unsigned long)exStyle) +
         StyleFlags(style, exStyle));
    return TRUE;
}

BOOL CALLBACK ListMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    Line(RectText(info.rcMonitor) + ((info.dwFlags & MONITORINFOF_PRIMARY) ? L" primary" : L""));
    return TRUE;
}

struct TitleSearch {
    const wchar_t* title;
    HWND visible = nullptr;
    HWND hidden = nullptr;
};

BOOL CALLBACK FindTitle(HWND h, LPARAM lp) {
    auto* search = reinterpret_cast<TitleSearch*>(lp);
    if (WindowText(h) != search->title) return TRUE;
    if (IsWindowVisible(h)) {
        search->visible = h;
        return FALSE;
    }
    if (!search->hidden) search->hidden = h;
    return TRUE;
}

// A program may keep a hidden window with the same title as a visible box: the visible one wins.
HWND FindTopLevel(const wchar_t* title) {
    TitleSearch search{title};
    EnumWindows(FindTitle, reinterpret_cast<LPARAM>(&search));
    return search.visible ? search.visible : search.hidden;
}

std::wstring ControlExtra(HWND h, const std::wstring& cls) {
    std::wstring extra;
    if (!_wcsicmp(cls.c_str(), L"msctls_trackbar32")) {
        extra += Format(L" pos=%d min=%d max=%d", (int)SendMessageW(h, WM_USER, 0, 0),
                        (int)SendMessageW(h, WM_USER + 1, 0, 0), (int)SendMessageW(h, WM_USER + 2, 0, 0));
    } else if (!_wcsicmp(cls.c_str(), L"Button")) {
        const LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON || type == BS_CHECKBOX ||
            type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE)
            extra += Format(L" checked=%d", (int)SendMessageW(h, BM_GETCHECK, 0, 0));
        if (type == BS_DEFPUSHBUTTON) extra += L" default";
    }
    if (!IsWindowVisible(h)) extra += L" hidden";
    if (!IsWindowEnabled(h)) extra += L" disabled";
    return extra;
}

struct ChildWalk {
    const wchar_t* wanted;  // null: print every control
    HWND found = nullptr;
};

BOOL CALLBACK WalkChild(HWND h, LPARAM lp) {
    auto* walk = reinterpret_cast<ChildWalk*>(lp);
    const std::wstring cls = ClassOf(h);
    const std::wstring text = WindowText(h);
    if (!walk->wanted) {
        RECT r{};
        GetWindowRect(h, &r);
        Line(Format(L"%d %ls ", GetDlgCtrlID(h), cls.c_str()) + Quote(text) + L" " + RectText(r) +
             ControlExtra(h, cls));
    } else if (!walk->found && text == walk->wanted) {
        walk->found = h;
    }
    return TRUE;
}

int Dump(const wchar_t* title) {
    HWND w = FindTopLevel(title);
    if (!w) {
        Line(L"no window " + Quote(title));
        return 2;
    }
    RECT r{};
    GetWindowRect(w, &r);
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(w, GWL_EXSTYLE);
    Line(Format(L"window %p %ls ", (void*)w, ClassOf(w).c_str()) + Quote(WindowText(w)) + L" " + RectText(r) +
         Format(L" visible=%d", IsWindowVisible(w) ? 1 : 0) + StyleFlags(style, exStyle));
    ChildWalk walk{nullptr};
    EnumChildWindows(w, WalkChild, reinterpret_cast<LPARAM>(&walk));
    return 0;
}

int Click(const wchar_t* title, const wchar_t* text) {
    HWND w = FindTopLevel(title);
    if (!w) {
        Line(L"no window " + Quote(title));
        return 2;
    }
    ChildWalk walk{text};
    EnumChildWindows(w, WalkChild, reinterpret_cast<LPARAM>(&walk));
    if (!walk.found) {
        Line(L"no control " + Quote(text));
        return 3;
    }
    PostMessageW(walk.found, BM_CLICK, 0, 0);
    Line(L"clicked " + Quote(text));
    return 0;
}

// Asks a program to end as another program would: WM_CLOSE to its window found by class name.
int Close(const wchar_t* className) {
    HWND window = FindWindowW(className, nullptr);
    if (!window) {
        Line(L"no window of class " + Quote(className));
        return 2;
    }
    if (!PostMessageW(window, WM_CLOSE, 0, 0)) return 4;
    Line(L"closed " + Quote(className));
    return 0;
}

// Ends the session for one program as log-off does: the query, and then, since it agreed, the end,
// both sent to its window found by class name. Prints what the query answered.
int EndSession(const wchar_t* className) {
    HWND window = FindWindowW(className, nullptr);
    if (!window) {
        Line(L"no window of class " + Quote(className));
        return 2;
    }
    DWORD_PTR agreed = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &agreed))
        return 4;
    Line(Format(L"query answered %lu", static_cast<unsigned long>(agreed)));
    if (!agreed) return 5;
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &ignored))
        return 4;
    Line(L"session ended for " + Quote(className));
    return 0;
}

// Tells a program's window that its session changed, as Windows does for a window registered with
// WTSRegisterSessionNotification: code 7 locked, 8 unlocked, 4 remote client gone, 3 back again.
int Session(const wchar_t* className, const wchar_t* code) {
    HWND window = FindWindowW(className, nullptr);
    if (!window) {
        Line(L"no window of class " + Quote(className));
        return 2;
    }
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    if (!PostMessageW(window, WM_WTSSESSION_CHANGE, static_cast<WPARAM>(_wtoi(code)), session)) return 4;
    Line(L"session change " + std::wstring(code) + L" posted to " + Quote(className));
    return 0;
}

int Rect(const wchar_t* title) {
    HWND w = FindTopLevel(title);
    if (!w) {
        Line(L"no window " + Quote(title));
        return 2;
    }
    RECT r{}, c{};
    GetWindowRect(w, &r);
    GetClientRect(w, &c);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    OffsetRect(&c, origin.x, origin.y);
    Line(L"window " + RectText(r) + L" client " + RectText(c) +
         Format(L" visible=%d", IsWindowVisible(w) ? 1 : 0));
    return 0;
}

BOOL CALLBACK FindMenuWindow(HWND h, LPARAM lp) {
    if (IsWindowVisible(h) && ClassOf(h) == L"#32768") {
        *reinterpret_cast<HWND*>(lp) = h;
        return FALSE;
    }
    return TRUE;
}

// Reads the open popup menu inside its owner's process through the hook library beside this exe.
int AskInProcess(HWND window, const wchar_t* requestName, std::wstring& answer, WPARAM detail = 0);

int Display(const wchar_t* className, const wchar_t* which, const wchar_t* state) {
    HWND window = FindWindowW(className, nullptr);
    if (!window) {
        Line(L"no window of class " + Quote(className));
        return 2;
    }
    const WPARAM detail =
        static_cast<WPARAM>(_wtoi(state) & 0xff) | (!wcscmp(which, L"session") ? kDisplayRequestSession : 0);
    std::wstring answer;
    const int status = AskInProcess(window, L"QuillmarkWinInspectDisplayRequest", answer, detail);
    Print(answer);
    return status;
}

int Menu() {
    HWND menuWindow = nullptr;
    EnumWindows(FindMenuWindow, reinterpret_cast<LPARAM>(&menuWindow));
    if (!menuWindow) {
        Line(L"no open menu");
        return 2;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(menuWindow, &pid);
    if (pid == GetCurrentProcessId()) {
        Print(DescribeMenu(menuWindow, reinterpret_cast<HMENU>(SendMessageW(menuWindow, kMnGetHMenu, 0, 0))));
        return 0;
    }
    std::wstring answer;
    const int status = AskInProcess(menuWindow, L"QuillmarkWinInspectMenuRequest", answer);
    Print(answer);
    return status;
}

// Every control of the window titled TITLE, measured in the program's process: exit code 3 when a
// text does not fit.
int Fit(const wchar_t* title) {
    HWND w = FindTopLevel(title);
    if (!w) {
        Line(L"no window " + Quote(title));
        return 2;
    }
    std::wstring answer;
    const int status = AskInProcess(w, L"QuillmarkWinInspectFitRequest", answer);
    Print(answer);
    if (status != 0) return status;
    return answer.find(L"problems=0\n") != std::wstring::npos ? 0 : 3;
}

// Loads the hook library into the window's thread and sends it the request; the answer comes back
// through the shared section.
int AskInProcess(HWND window, const wchar_t* requestName, std::wstring& answer, WPARAM detail) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring library = self;
    library = library.substr(0, library.find_last_of(L'\\') + 1) + L"wininspect_hook.dll";
    HMODULE hook = LoadLibraryW(library.c_str());
    if (!hook) {
        answer = L"cannot load " + Quote(library) + L"\n";
        return 4;
    }
    auto procedure =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hook, "WinInspectCallWndProc")));
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMenuSectionSize,
                                        kMenuSectionName);
    auto* report =
        section ? static_cast<MenuReport*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    HHOOK installed =
        procedure && report ? SetWindowsHookExW(WH_CALLWNDPROC, procedure, hook, thread) : nullptr;
    int status = 4;
    if (!installed) {
        answer = Format(L"cannot hook the window's thread (error %lu)\n", GetLastError());
    } else {
        report->ready = 0;
        const UINT request = RegisterWindowMessageW(requestName);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, request, detail, 0, SMTO_ABORTIFHUNG, 3000, &ignored);
        for (int i = 0; i < 100 && !report->ready; ++i) Sleep(20);
        if (report->ready) {
            answer = report->text;
            status = 0;
        } else {
            answer = L"the window's process did not answer\n";
        }
        UnhookWindowsHookEx(installed);
    }
    if (report) UnmapViewOfFile(report);
    if (section) CloseHandle(section);
    FreeLibrary(hook);
    return status;
}

// Runs use(link, file) on a new shell-link object; its result is the exit code (4 when the object
// cannot be made).
template <class Use>
int WithShellLink(Use use) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 4;
    int status = 4;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            status = use(*link, *file);
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return status;
}

int Link(const wchar_t* path) {
    return WithShellLink([path](IShellLinkW& link, IPersistFile& file) {
        const HRESULT loaded = file.Load(path, STGM_READ);
        if (FAILED(loaded)) {
            Line(Format(L"cannot load the link (0x%08lx)", (unsigned long)loaded));
            return 3;
        }
        wchar_t target[MAX_PATH * 2] = L"", folder[MAX_PATH * 2] = L"", arguments[1024] = L"",
                                  description[1024] = L"";
        link.GetPath(target, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
        link.GetWorkingDirectory(folder, MAX_PATH * 2);
        link.GetArguments(arguments, 1024);
        link.GetDescription(description, 1024);
        Line(L"target " + Quote(target));
        Line(L"workdir " + Quote(folder));
        Line(L"arguments " + Quote(arguments));
        Line(L"description " + Quote(description));
        return 0;
    });
}

int MakeLink(const wchar_t* path, const wchar_t* target) {
    return WithShellLink([path, target](IShellLinkW& link, IPersistFile& file) {
        link.SetPath(target);
        return SUCCEEDED(file.Save(path, FALSE)) ? 0 : 4;
    });
}

long long EpochMs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks / 10000 - 11644473600000LL;
}

// Reads the screen through the desktop's device context, every few milliseconds; a line is
// written only when the colour changes, and a last one at the end.
int Pixels(int x, int y, int durationMs) {
    HDC screen = GetDC(nullptr);
    if (!screen) return 4;
    const long long start = EpochMs();
    COLORREF last = CLR_INVALID;
    long long now = start;
    while ((now = EpochMs()) - start < durationMs) {
        const COLORREF c = GetPixel(screen, x, y);
        if (c != last) {
            Line(Format(L"%lld %d,%d,%d", now, GetRValue(c), GetGValue(c), GetBValue(c)));
            last = c;
        }
        Sleep(5);
    }
    Line(Format(L"%lld %d,%d,%d", now, GetRValue(last), GetGValue(last), GetBValue(last)));
    ReleaseDC(nullptr, screen);
    return 0;
}

int Dismiss(const wchar_t* title) {
    HWND w = FindTopLevel(title);
    if (!w) {
        Line(L"no window " + Quote(title));
        return 2;
    }
    PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

int Hold(const wchar_t* path, int durationMs) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fwprintf(stderr, L"cannot open %ls (error %lu)\n", path, GetLastError());
        return 4;
    }
    Line(Format(L"held %lld", EpochMs()));
    Sleep(static_cast<DWORD>(durationMs));
    CloseHandle(file);
    Line(Format(L"released %lld", EpochMs()));
    return 0;
}

// Some programs read their raw command line (an uninstaller's "_?=C:\Program Files\..." must not
// be quoted), which the loader's own argument quoting would change.
int Run(const wchar_t* commandLine) {
    std::wstring line = commandLine;  // CreateProcessW may write into its command line
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        fwprintf(stderr, L"cannot start %ls (error %lu)\n", commandLine, GetLastError());
        return 4;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 4;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && !wcscmp(argv[1], L"list")) {
        EnumWindows(ListTop, 0);
        return 0;
    }
    if (argc >= 2 && !wcscmp(argv[1], L"menu")) return Menu();
    if (argc >= 2 && !wcscmp(argv[1], L"monitors"))
        return EnumDisplayMonitors(nullptr, nullptr, ListMonitor, 0) ? 0 : 4;
    if (argc >= 3 && !wcscmp(argv[1], L"dump")) return Dump(argv[2]);
    if (argc >= 3 && !wcscmp(argv[1], L"rect")) return Rect(argv[2]);
    if (argc >= 3 && !wcscmp(argv[1], L"fit")) return Fit(argv[2]);
    if (argc >= 3 && !wcscmp(argv[1], L"lnk")) return Link(argv[2]);
    if (argc >= 4 && !wcscmp(argv[1], L"click")) return Click(argv[2], argv[3]);
    if (argc >= 3 && !wcscmp(argv[1], L"close")) return Close(argv[2]);
    if (argc >= 3 && !wcscmp(argv[1], L"endsession")) return EndSession(argv[2]);
    if (argc >= 4 && !wcscmp(argv[1], L"session")) return Session(argv[2], argv[3]);
    if (argc >= 5 && !wcscmp(argv[1], L"display")) return Display(argv[2], argv[3], argv[4]);
    if (argc >= 4 && !wcscmp(argv[1], L"mklnk")) return MakeLink(argv[2], argv[3]);
    if (argc >= 2 && !wcscmp(argv[1], L"cursor")) {
        POINT p{};
        CURSORINFO info{};
        info.cbSize = sizeof info;
        GetCursorPos(&p);
        GetCursorInfo(&info);
        Line(Format(L"%ld,%ld flags=%lu", p.x, p.y, (unsigned long)info.flags));
        return 0;
    }
    if (argc >= 3 && !wcscmp(argv[1], L"dismiss")) return Dismiss(argv[2]);
    if (argc >= 4 && !wcscmp(argv[1], L"hold")) return Hold(argv[2], _wtoi(argv[3]));
    if (argc >= 3 && !wcscmp(argv[1], L"run")) return Run(argv[2]);
    if (argc >= 5 && !wcscmp(argv[1], L"pixels"))
        return Pixels(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]));
    fputs(
        "usage: wininspect list | monitors | dump TITLE | fit TITLE | click TITLE TEXT | menu | rect TITLE | "
        "lnk PATH | cursor | "
        "pixels X Y MS | mklnk PATH TARGET | close CLASS | endsession CLASS | dismiss TITLE | hold PATH MS | "
        "session CLASS N | display CLASS console|session N | run CMDLINE\n",
        stderr);
    return 1;
}

#endif
