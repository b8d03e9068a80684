/*
 * Stands in for the platform and the window toolkit so the program can run headless in tests.
 * FakeSystem answers clock, pointer, key, monitor, lock, folder and shortcut queries from public
 * fields that a test sets, and raises wakePending and inputWaiting when the test acts as the user.
 * FakeToolkit hands out peers that push a PeerReport for each property change or call, which tests
 * count with Heard and HeardBy. WaitForInput moves FakeSystem::now forward, running actions
 * registered with At in tick order until one of them wakes the loop; ProcessMessages drains
 * actions queued with Post. Boxes and popup menus run their scripted action inside RunModalLoop,
 * and EndModalLoops can end that loop.
 */
#include "fake/fake_backend.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "forms/controls.h"
#include "forms/form.h"
#include "forms/menu.h"
#include "forms/tray_icon.h"
#include "platform/posix_files.h"

namespace fake {

namespace {

// First line of every fake shortcut file; ShortcutTarget and ShortcutWorkingDirectory reject any
// file whose first line differs.
constexpr const char* kShortcutMagic = "[FakeShortcut]";

// Keeps its name in the shared table for as long as it lives. Destroying it frees the name, so
// another FakeSystem sharing the table can then acquire it. The shared_ptr keeps the table alive
// even if the FakeSystem is destroyed first.
class HeldLock : public platform::InstanceLock {
  public:
    HeldLock(std::shared_ptr<LockTable> table, std::string name)
        : table_(std::move(table)), name_(std::move(name)) {}
    ~HeldLock() override { table_->erase(name_); }

  private:
    std::shared_ptr<LockTable> table_;
    std::string name_;
};

// Maps each property to the string recorded in a PeerReport; "?" is reached only for a value
// outside the listed enumerators.
std::string PropName(forms::Prop what) {
    switch (what) {
        case forms::Prop::Caption:
            return "Caption";
        case forms::Prop::Bounds:
            return "Bounds";
        case forms::Prop::Visible:
            return "Visible";
        case forms::Prop::BackColor:
            return "BackColor";
        case forms::Prop::Font:
            return "Font";
        case forms::Prop::Cursor:
            return "Cursor";
        case forms::Prop::Position:
            return "Position";
        case forms::Prop::ItemIndex:
            return "ItemIndex";
    }
    return "?";
}

class FakeFormPeer : public forms::FormPeer {
  public:
    FakeFormPeer(FakeToolkit& kit, forms::Form& form, FakeSystem& system)
        : kit_(kit), form_(form), system_(system) {}
    void Changed(forms::Prop what) override { kit_.Report(&form_, PropName(what)); }
    void SetEllipticRegion(int, int) override { kit_.Report(&form_, "Region"); }
    void MakeTopmostNoActivate() override { kit_.Report(&form_, "Topmost"); }
    void BringToFront() override { kit_.Report(&form_, "Front"); }
    void SetForeground() override { kit_.Report(&form_, "Foreground"); }
    // Centres on the first monitor using only its size. Example: a 300x200 form on a 1920x1080
    // monitor gives (810, 440).
    forms::Point CentredPosition() override {
        const forms::Rect& primary = system_.monitors.front();
        return {(primary.width - form_.Width()) / 2, (primary.height - form_.Height()) / 2};
    }

  private:
    FakeToolkit& kit_;
    forms::Form& form_;
    FakeSystem& system_;
};

// Text is measured as a fixed-pitch face: narrow for ASCII, square for everything else.
class FakeLabelPeer : public forms::LabelPeer {
  public:
    FakeLabelPeer(FakeToolkit& kit, forms::Label& label) : kit_(kit), label_(label) {}
    void Changed(forms::Prop what) override { kit_.Report(&label_, PropName(what)); }
    forms::Size MeasureText() override {
        // Counted so that tests can see how often text was measured.
        ++kit_.textMeasurements;
        const forms::Font& font = label_.ControlFont();
        int width = 0;
        // Walks bytes, not characters. An ASCII byte adds half the pixel height, plus one if bold;
        // a UTF-8 lead byte adds the full height; continuation bytes (10xxxxxx) add nothing, so
        // each multi-byte character counts once. Example: at pixelHeight 16, "Aあ" measures 8 + 16
        // = 24 wide and 18 high.
        for (unsigned char c : label_.Caption()) {
            if (c < 0x80)
                width += font.pixelHeight / 2 + (font.bold ? 1 : 0);
            else if ((c & 0xC0) != 0x80)
                width += font.pixelHeight;
        }
        return {width, font.pixelHeight + 2};
    }

  private:
    FakeToolkit& kit_;
    forms::Label& label_;
};

// The peer of a control that only draws what it is told.
class RecordingPeer : public forms::Peer {
  public:
    RecordingPeer(FakeToolkit& kit, const void* component) : kit_(kit), component_(component) {}
    void Changed(forms::Prop what) override { kit_.Report(component_, PropName(what)); }

  private:
    FakeToolkit& kit_;
    const void* component_;
};

class FakeMenuPeer : public forms::PopupMenuPeer {
  public:
    FakeMenuPeer(FakeToolkit& kit, forms::PopupMenu& menu) : kit_(kit), menu_(menu) {}
    void Changed(forms::Prop what) override { kit_.Report(&menu_, PropName(what)); }
    int Track(forms::Point at) override {
        // The position and the item snapshot are taken before the loop runs, so a test sees the
        // menu as it was shown.
        kit_.lastPopupAt = at;
        kit_.lastPopupItems.clear();
        for (const forms::MenuItem* item : menu_.Items())
            kit_.lastPopupItems.push_back({item->Caption(), item->Checked()});
        int chosen = -1;
        // choosePopupItem runs inside the modal loop. If EndModalLoops is called while it runs,
        // the choice is dropped and -1 is returned, as for a dismissal.
        if (kit_.RunModalLoop([&] { chosen = kit_.choosePopupItem(); })) return chosen;
        return -1;
    }

  private:
    FakeToolkit& kit_;
    forms::PopupMenu& menu_;
};

class FakeTrayPeer : public forms::TrayIconPeer {
  public:
    FakeTrayPeer(FakeToolkit& kit, forms::TrayIcon& icon) : kit_(kit), icon_(icon) {}
    void Changed(forms::Prop what) override { kit_.Report(&icon_, PropName(what)); }
    void Add() override {
        kit_.trayIconShown = true;
        // Counts every Add, including repeated ones while the icon is already shown.
        ++kit_.trayIconAdds;
    }
    void Remove() override { kit_.trayIconShown = false; }

  private:
    FakeToolkit& kit_;
    forms::TrayIcon& icon_;
};

}  // namespace

// A null locks argument gives this system a private table, so only systems built with the same
// table contend for names.
FakeSystem::FakeSystem(std::filesystem::path root, std::shared_ptr<LockTable> locks,
                       const platform::PathRules& rules)
    : platform::PosixFilesPlatform(rules),
      root_(std::move(root)),
      locks_(locks ? std::move(locks) : std::make_shared<LockTable>()) {
    // The separator of the path rules decides which executable path is reported.
    const bool windows = rules.Separator() == '\\';
    exeName = windows ? "C:\\Tools\\Quillmark\\quillmark.exe" : "/opt/quillmark/quillmark";
    const std::string base = root_.string();
    folders[platform::Folder::Documents] = rules.Join(base, "Documents");
    folders[platform::Folder::Profile] = base;
    folders[platform::Folder::Startup] = rules.Join(base, "StartUp");
    std::filesystem::create_directories(Native(folders[platform::Folder::Documents]));
    std::filesystem::create_directories(Native(folders[platform::Folder::Startup]));
}

std::filesystem::path FakeSystem::Native(const std::string& path) const {
    return Files().NativePath(path);
}

// Nothing actually sleeps: the duration is recorded and the clock jumps ahead, so time-dependent
// code moves on at once.
void FakeSystem::Sleep(std::uint32_t ms) {
    sleeps.push_back(ms);
    now += ms;
}

platform::PointerReading FakeSystem::ReadPointer() {
    ++pointerReads;
    pointerReadTicks.push_back(now);
    // The poll has now seen the waiting input, so RestInputWaiting stops reporting it (unless key
    // presses remain).
    inputWaiting = false;
    const platform::PointerReading reading =
        cursorReadFails ? platform::PointerReading{} : platform::PointerReading{cursorState, cursor};
    // Runs after the reading is captured, so anything it changes shows only on the next read.
    if (afterPointerRead) afterPointerRead();
    return reading;
}

// As the window system does it: right and bottom edges are exclusive; a point outside every monitor
// belongs to the nearest one.
forms::Rect FakeSystem::MonitorBounds(forms::Point point) {
    // Squared distance from the point to the nearest pixel of the rectangle, zero inside it. With
    // exclusive ends, x = 1920 against a monitor at left 0 and width 1920 is one pixel outside.
    // long long keeps the squares from overflowing.
    const auto gap = [point](const forms::Rect& r) {
        const auto outside = [](int v, int low, int end) -> long long {
            if (v < low) return low - v;
            if (v >= end) return v - end + 1;
            return 0;
        };
        const long long dx = outside(point.x, r.left, r.left + r.width);
        const long long dy = outside(point.y, r.top, r.top + r.height);
        return dx * dx + dy * dy;
    };
    // min_element keeps the first of equal gaps, so a point equally near two monitors belongs to
    // the earlier one.
    return *std::min_element(monitors.begin(), monitors.end(),
                             [&](const forms::Rect& a, const forms::Rect& b) { return gap(a) < gap(b); });
}

bool FakeSystem::KeyDown(platform::Key key) {
    ++keyReads;
    // The pending tap joins keyPresses and marks inputWaiting but not wakePending, so no waiting
    // loop wakes for it. The exchange clears it, so only one read takes it in.
    if (const auto taken = std::exchange(tapTakenInByNextKeyRead, std::nullopt)) {
        keyPresses.Add(*taken);
        inputWaiting = true;
    }
    return keysDown.count(key) != 0;
}

platform::LockResult FakeSystem::AcquireSingleInstance(const std::string& name,
                                                       std::unique_ptr<platform::InstanceLock>& held) {
    // A name already in the shared table means another system holds it.
    if (!locks_->insert(name).second) return platform::LockResult::HeldElsewhere;
    held = std::make_unique<HeldLock>(locks_, name);
    if (!nameHeldByAnotherProgram) return platform::LockResult::Acquired;
    // The lock is released at once, which erases the name from the table again, so the table is
    // left as it was.
    held.reset();
    return platform::LockResult::NameHeldByAnotherProgram;
}

std::string FakeSystem::SpecialFolder(platform::Folder folder) {
    const auto found = folders.find(folder);
    // Unlike Folder, which uses at, an unknown folder yields an empty string here.
    return found == folders.end() ? std::string() : found->second;
}

std::string FakeSystem::ShortcutTarget(const std::string& linkPath) {
    std::ifstream in(Native(linkPath), std::ios::binary);
    std::string magic, target;
    // A missing file fails the first getline, so the result is empty, as for a file with the wrong
    // first line.
    if (!std::getline(in, magic) || magic != kShortcutMagic) return {};
    std::getline(in, target);
    return target;
}

std::optional<std::string> FakeSystem::ShortcutWorkingDirectory(const std::string& linkPath) const {
    std::ifstream in(Native(linkPath), std::ios::binary);
    std::string magic, target, workDir;
    // A file without a target line yields nullopt; a missing or empty third line yields an empty
    // string.
    if (!std::getline(in, magic) || magic != kShortcutMagic || !std::getline(in, target)) return std::nullopt;
    std::getline(in, workDir);
    return workDir;
}

namespace {

std::string ShortcutText(const std::string& target, const std::string& workDir) {
    return std::string(kShortcutMagic) + '\n' + target + '\n' + workDir + '\n';
}

}  // namespace

void FakeSystem::WriteShortcut(const std::string& linkPath, const std::string& target,
                               const std::string& workDir) const {
    // Writes straight to the real file, bypassing the file service that SaveShortcut uses; both
    // produce the same text.
    std::ofstream(Native(linkPath), std::ios::binary | std::ios::trunc) << ShortcutText(target, workDir);
}

// Saved through the same file service as the settings, as the Linux edition saves its entries.
bool FakeSystem::SaveShortcut(const std::string& linkPath, const std::string& target,
                              const std::string& workingDirectory) {
    try {
        // Failures reported as FileError become false.
        ReplaceFileContents(linkPath, ShortcutText(target, workingDirectory));
    } catch (const platform::FileError&) {
        return false;
    }
    return true;
}

platform::OpenResult FakeSystem::OpenUrl(const std::string& url) {
    // Recorded before the scriptable handler runs, so every request appears in openedUrls.
    openedUrls.push_back(url);
    return openUrl(url);
}

std::unique_ptr<forms::FormPeer> FakeToolkit::CreateFormPeer(forms::Form& form) {
    return std::make_unique<FakeFormPeer>(*this, form, system_);
}

std::unique_ptr<forms::LabelPeer> FakeToolkit::CreateLabelPeer(forms::Label& label) {
    return std::make_unique<FakeLabelPeer>(*this, label);
}

std::unique_ptr<forms::Peer> FakeToolkit::CreateTrackBarPeer(forms::TrackBar& trackBar) {
    return std::make_unique<RecordingPeer>(*this, &trackBar);
}
std::unique_ptr<forms::Peer> FakeToolkit::CreateRadioGroupPeer(forms::RadioGroup& group) {
    return std::make_unique<RecordingPeer>(*this, &group);
}
std::unique_ptr<forms::Peer> FakeToolkit::CreateButtonPeer(forms::Button& button) {
    return std::make_unique<RecordingPeer>(*this, &button);
}
std::unique_ptr<forms::Peer> FakeToolkit::CreateImagePeer(forms::Image& image) {
    return std::make_unique<RecordingPeer>(*this, &image);
}

std::unique_ptr<forms::PopupMenuPeer> FakeToolkit::CreatePopupMenuPeer(forms::PopupMenu& menu) {
    return std::make_unique<FakeMenuPeer>(*this, menu);
}

std::unique_ptr<forms::TrayIconPeer> FakeToolkit::CreateTrayIconPeer(forms::TrayIcon& icon) {
    return std::make_unique<FakeTrayPeer>(*this, icon);
}

int FakeToolkit::Heard(const void* component, std::string_view what) const {
    return static_cast<int>(std::count_if(
        peerReports.begin(), peerReports.end(),
        [&](const PeerReport& report) { return report.component == component && report.what == what; }));
}

std::vector<std::string> FakeToolkit::HeardBy(const void* component) const {
    std::vector<std::string> heard;
    for (const PeerReport& report : peerReports) {
        if (report.component == component) heard.push_back(report.what);
    }
    return heard;
}

// Input that woke the loop is taken in with the messages.
void FakeToolkit::ProcessMessages() {
    // Processing takes in whatever woke the loop. The loop runs until the queue is empty, so
    // actions posted by an action also run in this call.
    system_.wakePending = false;
    while (!queue.empty()) {
        // Moved out before popping, so a Post from inside the action cannot disturb the callable
        // that is running.
        auto action = std::move(queue.front());
        queue.pop_front();
        action();
    }
}

void FakeSystem::WatchPointerMotion(bool on) {
    // Counts only real switches, not repeated requests for the same state.
    if (on != watchingMotion) ++motionWatchChanges;
    watchingMotion = on;
}

void FakeSystem::MovePointer(forms::Point to) {
    cursor = to;
    // While motion is not watched, or the system does not report it, the pointer moves silently
    // and is seen only at the next ReadPointer.
    if (watchingMotion && reportsMotion) {
        motionReported = true;
        wakePending = inputWaiting = true;
    }
}

void FakeSystem::SetPointerState(platform::PointerState state) {
    cursorState = state;
    if (reportsShowHide) wakePending = inputWaiting = true;
}

void FakeSystem::SetScreenUnseen(bool unseen) {
    screenUnseen = unseen;
    // Wakes the loop but does not mark inputWaiting.
    wakePending = true;
}

void FakeSystem::ChangeMonitors(std::vector<forms::Rect> layout) {
    monitors = std::move(layout);
    wakePending = inputWaiting = true;
}

// The clock runs to the end of the wait, or to the first scheduled user action that wakes the loop.
void FakeToolkit::WaitForInput(std::optional<std::uint32_t> timeoutMs) {
    waits.push_back(timeoutMs);
    // A timeout longer than the toolkit can hold becomes an endless wait.
    if (timeoutMs && *timeoutMs > longestWait) timeoutMs.reset();
    // Queued actions or a pending wake return at once, without moving the clock; the wake is
    // consumed.
    if (!queue.empty() || std::exchange(system_.wakePending, false)) return;
    auto& scheduled = system_.scheduled;
    const std::uint32_t start = system_.now;
    for (;;) {
        // Picks the soonest action relative to now using signed 32-bit differences, so ticks that
        // wrap past 0xFFFFFFFF still order correctly, and overdue actions come first.
        const auto next =
            std::min_element(scheduled.begin(), scheduled.end(), [this](const auto& a, const auto& b) {
                return static_cast<std::int32_t>(a.first - system_.now) <
                       static_cast<std::int32_t>(b.first - system_.now);
            });
        if (next == scheduled.end()) break;
        // Stops at the first action due after the wait would end.
        if (timeoutMs &&
            static_cast<std::int32_t>(next->first - start) > static_cast<std::int32_t>(*timeoutMs))
            break;
        // The clock never goes back: an overdue action runs at the current tick.
        if (static_cast<std::int32_t>(next->first - system_.now) > 0) system_.now = next->first;
        auto action = std::move(next->second);
        scheduled.erase(next);
        action();
        // An action wakes the loop only by posting or by setting wakePending.
        if (!queue.empty() || std::exchange(system_.wakePending, false)) return;
    }
    if (!timeoutMs) {
        ++endlessWaits;
        return;
    }
    // Example: start 1000, timeout 100, and an action at 1050 that does not wake. The action runs
    // at 1050, then the clock ends at 1100.
    system_.now = start + *timeoutMs;
}

void FakeToolkit::ShowNotice(const std::string& title, const std::string& text) {
    boxes.push_back({"notice", title, text, false, {}});
}

bool FakeToolkit::RunModalLoop(const std::function<void()>& userAction) {
    ++openModalLoops_;
    if (userAction) userAction();
    --openModalLoops_;
    const bool ended = modalLoopEnded_;  // an ending closes every loop that is open, the outer ones too
    // The flag is cleared only when the outermost loop returns, so each enclosing loop also
    // reports being ended.
    if (openModalLoops_ == 0) modalLoopEnded_ = false;
    return !ended;
}

void FakeToolkit::EndModalLoops() {
    ++modalEnds;
    // An end with no loop open is only counted.
    if (openModalLoops_ > 0) modalLoopEnded_ = true;
}

void FakeToolkit::ShowMessage(const std::string& title, const std::string& text) {
    boxes.push_back({"message", title, text, false, {}});
    const std::size_t box = boxes.size() - 1;
    // The index is kept rather than a reference, because a box opened during the action can grow
    // boxes. The exchange makes whileNextBoxOpen run for this box only.
    boxes[box].endedByProgram = !RunModalLoop(std::exchange(whileNextBoxOpen, nullptr));
}

bool FakeToolkit::AskYesNo(const std::string& title, const std::string& text,
                           const forms::YesNoCaptions& captions) {
    boxes.push_back({"question", title, text, false, captions});
    const std::size_t box = boxes.size() - 1;
    // An ended question answers No and consumes no scripted answer.
    if (!RunModalLoop(std::exchange(whileNextBoxOpen, nullptr))) {
        boxes[box].endedByProgram = true;
        return false;
    }
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace fake
