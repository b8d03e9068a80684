#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/toolkit.h"
#include "platform/platform.h"
#include "platform/posix_files_platform.h"

namespace fake {

// Named locks shared by the fake systems of one test, standing for one logon session.
using LockTable = std::set<std::string>;

// A system with a clock, pointer and keys that the test moves by hand, and real files in a
// temporary folder. Shortcuts are small text files that only this fake reads and writes. Its paths
// follow Windows' rules ("\" mapped to "/" for the real files) unless a test asks for POSIX ones.
class FakeSystem : public platform::PosixFilesPlatform {
  public:
    explicit FakeSystem(std::filesystem::path root, std::shared_ptr<LockTable> locks = nullptr,
                        const platform::PathRules& rules = platform::PathRules::Windows());

    std::uint32_t now = 1000;
    forms::Point cursor{100, 100};
    platform::PointerState cursorState = platform::PointerState::Shown;
    bool cursorReadFails = false;
    int pointerReads = 0;
    std::set<platform::Key> keysDown;
    platform::KeySet keyPresses;  // since the last TakeKeyPresses
    // The desktop's monitors; the first is the primary one, with its top-left corner at (0, 0).
    std::vector<forms::Rect> monitors{{0, 0, 1920, 1080}};
    std::map<platform::Folder, std::string> folders;  // paths by the fake's rules
    std::string exeName;  // C:\Tools\Quillmark\quillmark.exe, or /opt/quillmark/quillmark
    std::function<platform::OpenResult(const std::string&)> openUrl = [](const std::string&) {
        return platform::OpenResult{true, 42};
    };
    std::vector<std::string> openedUrls;
    std::vector<std::uint32_t> sleeps;
    int keyReads = 0;
    // Another program holds what being the one copy takes besides the lock (a bus name).
    bool nameHeldByAnotherProgram = false;

    std::string Folder(platform::Folder folder) const { return folders.at(folder); }
    // A path of the program's as the real file system spells it.
    std::filesystem::path Native(const std::string& path) const;

    std::uint32_t Ticks() override { return now; }
    void Sleep(std::uint32_t ms) override;
    platform::PointerReading ReadPointer() override;
    bool KeyDown(platform::Key key) override;
    platform::KeySet TakeKeyPresses() override { return std::exchange(keyPresses, {}); }
    platform::KeySet keysInUse;  // as the program last told them
    void UseKeys(platform::KeySet keys) override { keysInUse = keys; }
    bool takesKeys = false;
    bool TakesKeysFromOtherPrograms() override { return takesKeys; }
    // The user's keys: a press goes down and stays down; a tap goes down and up again between polls.
    // Every press wakes a waiting loop, as the key services of both backends do.
    void Press(platform::Key key) {
        keysDown.insert(key);
        keyPresses.Add(key);
        wakePending = inputWaiting = true;
    }
    void Release(platform::Key key) { keysDown.erase(key); }
    void Tap(platform::Key key) {
        keyPresses.Add(key);
        wakePending = inputWaiting = true;
    }

    // What the system reports at rest. By default no motion and no showing or hiding, so the poll keeps
    // its 100 ms rhythm; a test of waking at rest switches them on.
    bool reportsMotion = false;
    bool reportsShowHide = false;
    bool watchingMotion = false;
    int motionWatchChanges = 0;
    bool motionReported = false;
    bool wakePending = false;   // input arrived that wakes a waiting loop
    bool inputWaiting = false;  // and waits for the next poll
    bool RestInputWaiting() override { return inputWaiting || !(keyPresses == platform::KeySet{}); }
    std::vector<std::uint32_t> pointerReadTicks;
    RestWakeups WakesAtRest() override { return {true, reportsShowHide}; }
    void WatchPointerMotion(bool on) override;
    bool TakePointerMotionReported() override { return std::exchange(motionReported, false); }
    // The user moves the pointer: reported (and waking the loop) while motion is watched.
    void MovePointer(forms::Point to);
    // The pointer is shown or hidden where it stands.
    void SetPointerState(platform::PointerState state);
    // What the user does right after each read of the pointer, before the poll goes on.
    std::function<void()> afterPointerRead;
    // A tap that reaches the system while the poll asks it for a key: taken in with the answer, so
    // nothing wakes the loop for it (as X reads waiting events into its own queue at a round trip).
    std::optional<platform::Key> tapTakenInByNextKeyRead;
    // The screen saver or lock screen comes or goes, or the display goes off or on again.
    bool screenUnseen = false;
    bool ScreenUnseen() override { return screenUnseen; }
    void SetScreenUnseen(bool unseen);
    // The monitors change: the window system tells every program.
    void ChangeMonitors(std::vector<forms::Rect> layout);
    // Something the user does at a tick, while the loop waits (see FakeToolkit::WaitForInput).
    void At(std::uint32_t tick, std::function<void()> action) {
        scheduled.push_back({tick, std::move(action)});
    }
    std::vector<std::pair<std::uint32_t, std::function<void()>>> scheduled;
    forms::Rect MonitorBounds(forms::Point point) override;
    platform::LockResult AcquireSingleInstance(const std::string& name,
                                               std::unique_ptr<platform::InstanceLock>& held) override;
    std::string SpecialFolder(platform::Folder folder) override;
    std::string ExeName() override { return exeName; }
    std::string ShortcutFileName(const std::string& title) override { return title + ".lnk"; }
    std::string ShortcutTarget(const std::string& linkPath) override;
    bool SaveShortcut(const std::string& linkPath, const std::string& target,
                      const std::string& workingDirectory) override;
    platform::OpenResult OpenUrl(const std::string& url) override;
    // The system's languages; Japanese unless a test says otherwise.
    std::vector<std::string> languages{"ja-JP"};
    std::vector<std::string> PreferredLanguages() override { return languages; }

    // Writes a shortcut file as SaveShortcut does, for arranging a test.
    void WriteShortcut(const std::string& linkPath, const std::string& target,
                       const std::string& workDir) const;
    std::optional<std::string> ShortcutWorkingDirectory(const std::string& linkPath) const;

  private:
    std::filesystem::path root_;
    std::shared_ptr<LockTable> locks_;
};

struct Box {
    std::string kind;  // "notice", "message" or "question"
    std::string title;
    std::string text;
    bool endedByProgram = false;   // closed by an ending of the program, not answered by the user
    forms::YesNoCaptions buttons;  // a question's
};

// One thing a component told its peer: a changed property ("Caption", "Bounds", "Visible",
// "BackColor", "Font", "Cursor", "Position", "ItemIndex") or a call ("Region", "Topmost", "Front",
// "Foreground").
struct PeerReport {
    const void* component;
    std::string what;
};

struct MenuSnapshotItem {
    std::string caption;
    bool checked;
};

// A headless window system: peers record what they were told, boxes are recorded and answered from a
// script, and waiting moves the fake clock.
class FakeToolkit : public forms::Toolkit {
  public:
    explicit FakeToolkit(FakeSystem& system) : system_(system) {}

    std::unique_ptr<forms::FormPeer> CreateFormPeer(forms::Form& form) override;
    std::unique_ptr<forms::LabelPeer> CreateLabelPeer(forms::Label& label) override;
    std::unique_ptr<forms::Peer> CreateTrackBarPeer(forms::TrackBar& trackBar) override;
    std::unique_ptr<forms::Peer> CreateRadioGroupPeer(forms::RadioGroup& group) override;
    std::unique_ptr<forms::Peer> CreateButtonPeer(forms::Button& button) override;
    std::unique_ptr<forms::Peer> CreateImagePeer(forms::Image& image) override;
    std::unique_ptr<forms::PopupMenuPeer> CreatePopupMenuPeer(forms::PopupMenu& menu) override;
    std::unique_ptr<forms::TrayIconPeer> CreateTrayIconPeer(forms::TrayIcon& icon) override;

    void ProcessMessages() override;
    void WaitForInput(std::optional<std::uint32_t> timeoutMs) override;
    std::uint32_t LongestWaitMs() const override { return longestWait; }
    void WakeUp() override { ++wakeUps; }

    void ShowNotice(const std::string& title, const std::string& text) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    bool AskYesNo(const std::string& title, const std::string& text,
                  const forms::YesNoCaptions& captions) override;
    void EndModalLoops() override;
    // A box's or menu's own loop, running what happens while it is open; false when EndModalLoops
    // ended it.
    bool RunModalLoop(const std::function<void()>& userAction);

    // A user action, run by the next ProcessMessages.
    void Post(std::function<void()> action) { queue.push_back(std::move(action)); }

    std::deque<std::function<void()>> queue;
    std::vector<Box> boxes;
    std::deque<bool> answers;  // for AskYesNo; no answer means "No"
    // What happens while the next box is open, before it is answered (another program's close, say).
    std::function<void()> whileNextBoxOpen;
    int modalEnds = 0;
    std::vector<std::optional<std::uint32_t>> waits;
    // The longest wait this window system can hold; a longer one is lost, as a timer whose interval
    // does not fit its type never fires.
    std::uint32_t longestWait = 0xFFFFFFFFu;
    int wakeUps = 0;
    // Waits without a time limit that nothing ended: nothing was scheduled to happen.
    int endlessWaits = 0;
    // The item the user chooses in the next popup menu (-1: dismissed); run during Track.
    std::function<int()> choosePopupItem = [] { return -1; };
    std::optional<forms::Point> lastPopupAt;
    std::vector<MenuSnapshotItem> lastPopupItems;
    std::vector<PeerReport> peerReports;  // in the order the peers heard them
    void Report(const void* component, std::string what) {
        peerReports.push_back({component, std::move(what)});
    }
    // How often the component's peer heard of this.
    int Heard(const void* component, std::string_view what) const;
    // Everything the component's peer heard, in order.
    std::vector<std::string> HeardBy(const void* component) const;
    bool trayIconShown = false;
    int trayIconAdds = 0;
    int textMeasurements = 0;  // a real backend loads a font for the first

  private:
    FakeSystem& system_;
    int openModalLoops_ = 0;
    bool modalLoopEnded_ = false;
};

}  // namespace fake
