#include "fake/fake_backend.h"

#include <fstream>
#include <sstream>

#include "forms/controls.h"
#include "forms/form.h"
#include "forms/menu.h"
#include "forms/tray_icon.h"

namespace fake {

namespace {

constexpr const char* kShortcutMagic = "[FakeShortcut]";

class HeldLock : public platform::InstanceLock {
  public:
    HeldLock(std::shared_ptr<LockTable> table, std::string name)
        : table_(std::move(table)), name_(std::move(name)) {}
    ~HeldLock() override { table_->erase(name_); }

  private:
    std::shared_ptr<LockTable> table_;
    std::string name_;
};

class FakeFormPeer : public forms::FormPeer {
  public:
    FakeFormPeer(FakeToolkit& kit, forms::Form& form, FakeSystem& system)
        : kit_(kit), form_(form), system_(system) {}
    void Changed(forms::Prop what) override {
        if (what == forms::Prop::BackColor) ++kit_.colourChanges[&form_];
        if (what == forms::Prop::Visible) ++kit_.visibilityChanges[&form_];
    }
    void SetEllipticRegion(int, int) override { ++kit_.regionsSet[&form_]; }
    void MakeTopmostNoActivate() override { ++kit_.topmostCalls[&form_]; }
    void BringToFront() override { ++kit_.frontCalls[&form_]; }
    void SetForeground() override { ++kit_.foregroundCalls[&form_]; }
    forms::Point CentredPosition() override {
        return {(system_.screen.width - form_.Width()) / 2, (system_.screen.height - form_.Height()) / 2};
    }

  private:
    FakeToolkit& kit_;
    forms::Form& form_;
    FakeSystem& system_;
};

// Text is measured as a fixed-pitch face: narrow for ASCII, square for everything else.
class FakeLabelPeer : public forms::LabelPeer {
  public:
    explicit FakeLabelPeer(forms::Label& label) : label_(label) {}
    void Changed(forms::Prop) override {}
    forms::Size MeasureText() override {
        const forms::Font& font = label_.ControlFont();
        int width = 0;
        for (unsigned char c : label_.Caption()) {
            if (c < 0x80)
                width += font.pixelHeight / 2 + (font.bold ? 1 : 0);
            else if ((c & 0xC0) != 0x80)
                width += font.pixelHeight;
        }
        return {width, font.pixelHeight + 2};
    }

  private:
    forms::Label& label_;
};

class NullPeer : public forms::Peer {
  public:
    void Changed(forms::Prop) override {}
};

class FakeMenuPeer : public forms::PopupMenuPeer {
  public:
    FakeMenuPeer(FakeToolkit& kit, forms::PopupMenu& menu) : kit_(kit), menu_(menu) {}
    void Changed(forms::Prop) override {}
    int Track(forms::Point at) override {
        kit_.lastPopupAt = at;
        kit_.lastPopupItems.clear();
        for (const forms::MenuItem* item : menu_.Items())
            kit_.lastPopupItems.push_back({item->Caption(), item->Checked()});
        return kit_.choosePopupItem();
    }

  private:
    FakeToolkit& kit_;
    forms::PopupMenu& menu_;
};

class FakeTrayPeer : public forms::TrayIconPeer {
  public:
    explicit FakeTrayPeer(FakeToolkit& kit) : kit_(kit) {}
    void Changed(forms::Prop) override {}
    void Add() override {
        kit_.trayIconShown = true;
        ++kit_.trayIconAdds;
    }
    void Remove() override { kit_.trayIconShown = false; }

  private:
    FakeToolkit& kit_;
};

}  // namespace

FakeSystem::FakeSystem(std::filesystem::path root, std::shared_ptr<LockTable> locks)
    : root_(std::move(root)), locks_(locks ? std::move(locks) : std::make_shared<LockTable>()) {
    const std::string base = root_.string();
    folders[platform::Folder::Documents] = base + "\\Documents";
    folders[platform::Folder::Profile] = base;
    folders[platform::Folder::Startup] = base + "\\StartUp";
    std::filesystem::create_directories(Native(folders[platform::Folder::Documents]));
    std::filesystem::create_directories(Native(folders[platform::Folder::Startup]));
}

std::filesystem::path FakeSystem::Native(const std::string& path) {
    return platform::PosixFiles::NativePath(path);
}

void FakeSystem::Sleep(std::uint32_t ms) {
    sleeps.push_back(ms);
    now += ms;
}

forms::Point FakeSystem::CursorPos() {
    if (cursorReadFails) throw platform::PointerError("pointer unavailable");
    return cursor;
}

bool FakeSystem::KeyDown(platform::Key key) {
    ++keyReads;
    return keysDown.count(key) != 0;
}

platform::LockResult FakeSystem::AcquireSingleInstance(const std::string& name,
                                                       std::unique_ptr<platform::InstanceLock>& held) {
    if (!locks_->insert(name).second) return platform::LockResult::HeldElsewhere;
    held = std::make_unique<HeldLock>(locks_, name);
    return platform::LockResult::Acquired;
}

std::string FakeSystem::SpecialFolder(platform::Folder folder) {
    const auto found = folders.find(folder);
    return found == folders.end() ? std::string() : found->second;
}

std::string FakeSystem::ShortcutTarget(const std::string& linkPath) {
    std::ifstream in(Native(linkPath), std::ios::binary);
    std::string magic, target;
    if (!std::getline(in, magic) || magic != kShortcutMagic) return {};
    std::getline(in, target);
    return target;
}

std::optional<std::string> FakeSystem::ShortcutWorkingDirectory(const std::string& linkPath) {
    std::ifstream in(Native(linkPath), std::ios::binary);
    std::string magic, target, workDir;
    if (!std::getline(in, magic) || magic != kShortcutMagic || !std::getline(in, target)) return std::nullopt;
    std::getline(in, workDir);
    return workDir;
}

void FakeSystem::WriteShortcut(const std::string& linkPath, const std::string& target,
                               const std::string& workDir) {
    std::ofstream out(Native(linkPath), std::ios::binary | std::ios::trunc);
    out << kShortcutMagic << '\n' << target << '\n' << workDir << '\n';
}

bool FakeSystem::SaveShortcut(const std::string& linkPath, const std::string& target,
                              const std::string& workingDirectory) {
    if (!std::filesystem::is_directory(Native(linkPath).parent_path())) return false;
    WriteShortcut(linkPath, target, workingDirectory);
    return std::filesystem::exists(Native(linkPath));
}

platform::OpenResult FakeSystem::OpenUrl(const std::string& url) {
    openedUrls.push_back(url);
    return openUrl(url);
}

std::unique_ptr<forms::FormPeer> FakeToolkit::CreateFormPeer(forms::Form& form) {
    return std::make_unique<FakeFormPeer>(*this, form, system_);
}

std::unique_ptr<forms::LabelPeer> FakeToolkit::CreateLabelPeer(forms::Label& label) {
    return std::make_unique<FakeLabelPeer>(label);
}

std::unique_ptr<forms::Peer> FakeToolkit::CreateTrackBarPeer(forms::TrackBar&) {
    return std::make_unique<NullPeer>();
}
std::unique_ptr<forms::Peer> FakeToolkit::CreateRadioGroupPeer(forms::RadioGroup&) {
    return std::make_unique<NullPeer>();
}
std::unique_ptr<forms::Peer> FakeToolkit::CreateButtonPeer(forms::Button&) {
    return std::make_unique<NullPeer>();
}
std::unique_ptr<forms::Peer> FakeToolkit::CreateImagePeer(forms::Image&) {
    return std::make_unique<NullPeer>();
}

std::unique_ptr<forms::PopupMenuPeer> FakeToolkit::CreatePopupMenuPeer(forms::PopupMenu& menu) {
    return std::make_unique<FakeMenuPeer>(*this, menu);
}

std::unique_ptr<forms::TrayIconPeer> FakeToolkit::CreateTrayIconPeer(forms::TrayIcon&) {
    return std::make_unique<FakeTrayPeer>(*this);
}

void FakeToolkit::ProcessMessages() {
    while (!queue.empty()) {
        auto action = std::move(queue.front());
        queue.pop_front();
        action();
    }
}

void FakeToolkit::WaitForInput(std::optional<std::uint32_t> timeoutMs) {
    waits.push_back(timeoutMs);
    if (!queue.empty() || !timeoutMs) return;
    system_.now += *timeoutMs;
}

void FakeToolkit::ShowNotice(const std::string& title, const std::string& text) {
    boxes.push_back({"notice", title, text});
}

void FakeToolkit::ShowMessage(const std::string& title, const std::string& text) {
    boxes.push_back({"message", title, text});
}

bool FakeToolkit::AskYesNo(const std::string& title, const std::string& text) {
    boxes.push_back({"question", title, text});
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace fake
