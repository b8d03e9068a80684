#include "fake/long_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/main_form.h"
#include "app/program.h"
#include "fake/fake_backend.h"
#include "fake/temp_folder.h"
#include "locator/marker_form.h"

namespace fake {
namespace {

constexpr std::uint32_t kIdleMs = 2000;  // Time=2 in the settings file
constexpr platform::Key kShowKey = platform::Key::F2;
constexpr int kStep = 3;  // pixels per move
constexpr std::size_t kFaultsKept = 10;

class Scenario {
  public:
    explicit Scenario(std::uint32_t startTick) : system_(folder_.Path()), kit_(system_) {
        system_.now = startTick;
        const auto data =
            system_.Native(system_.Folder(platform::Folder::Documents)) / "ユウナギ堂" / "QuillmarkData";
        std::filesystem::create_directories(data);
        std::ofstream(data / "Settei.ini", std::ios::binary)
            << "[TimeTenmetu]\r\nTime=2\r\n\r\n[UseMoveLength]\r\nEnable=1\r\n";
        program_ = std::make_unique<Program>(kit_, system_);
        if (!program_->Start()) Fault("the program did not start");
        // The first turn comes at the tick of the start, before the first poll is due.
        program_->App().RunOneCycle();
        kit_.waits.clear();
    }

    LongRunReport Run(std::uint64_t spanMs) {
        std::uint64_t elapsed = 0;
        while (elapsed < spanMs && report_.faults.size() < kFaultsKept) {
            elapsed += Burst() + Rest();
        }
        return report_;
    }

  private:
    // One turn of the loop: it must poll once and leave the clock 100 ms on.
    void Turn() {
        const std::uint32_t before = system_.now;
        const int reads = system_.keyReads;
        program_->App().RunOneCycle();
        kit_.waits.clear();
        kit_.peerReports.clear();
        const std::uint32_t period = system_.now - before;
        if (system_.now < before) ++report_.wraps;
        if (report_.polls == 0 || period < report_.shortestPeriodMs) report_.shortestPeriodMs = period;
        if (period > report_.longestPeriodMs) report_.longestPeriodMs = period;
        if (system_.keyReads == reads) Fault("a turn of the loop without a poll");
        ++report_.polls;
    }

    std::uint64_t Burst() {
        const int moves = 1 + static_cast<int>(random_() % 20);
        for (int i = 0; i < moves; ++i) {
            direction_ = (system_.cursor.x > 1800) ? -1 : (system_.cursor.x < 100 ? 1 : direction_);
            system_.cursor.x += direction_ * kStep;
            Turn();
            if (markerForm->Flashing()) Fault("a flash runs on after the pointer moved");
        }
        steps_ += moves;
        lastMove_ = system_.now - 100;  // the poll of the last move
        return static_cast<std::uint64_t>(moves) * 100;
    }

    // A rest of 0.1 to 6 s; a third of the rests press the show key at a random poll.
    std::uint64_t Rest() {
        const int polls = 1 + static_cast<int>(random_() % 60);
        const int keyAt =
            (random_() % 3 == 0) ? static_cast<int>(random_() % static_cast<unsigned>(polls)) : -1;
        std::uint32_t expectedStart = 0;
        bool expected = false;
        for (int i = 0; i < polls; ++i) {
            const bool pressKey = i == keyAt;
            const bool escape = i == 0 && random_() % 10 == 0;
            if (pressKey) system_.Press(kShowKey);
            if (escape) system_.Press(platform::Key::Escape);
            const bool wasFlashing = markerForm->Flashing();
            Turn();
            system_.Release(kShowKey);
            system_.Release(platform::Key::Escape);
            if (escape) steps_ = 0;
            const std::uint32_t pollTick = system_.now - 100;
            const bool idleDue = pollTick - lastMove_ >= kIdleMs;
            if (!wasFlashing && (pressKey || idleDue)) {
                expected = true;
                expectedStart = pollTick;
                ++(pressKey && !idleDue ? report_.keyFlashesExpected : report_.idleFlashesExpected);
            }
            CheckFlash(wasFlashing, expected, expectedStart, pollTick);
            CheckDistance();
        }
        return static_cast<std::uint64_t>(polls) * 100;
    }

    void CheckFlash(bool wasFlashing, bool expected, std::uint32_t expectedStart, std::uint32_t pollTick) {
        if (markerForm->Flashing() != expected) {
            Fault(expected ? "a due flash did not start" : "a flash started before it was due");
            return;
        }
        if (!expected || wasFlashing) return;
        ++report_.flashesStarted;
        if (pollTick != expectedStart || markerForm->BackColor() != forms::clRed)
            Fault("a flash started wrongly");
    }

    void CheckDistance() {
        ++report_.distanceChecks;
        const std::string want = std::to_string(steps_ * kStep);
        if (markerForm->LblDistance.Caption() != want) {
            Fault("the distance shows " + markerForm->LblDistance.Caption() + ", wanted " + want);
        }
    }

    void Fault(const std::string& what) {
        if (report_.faults.size() < kFaultsKept) {
            report_.faults.push_back("tick " + std::to_string(system_.now) + ": " + what);
        }
    }

    TempFolder folder_;
    FakeSystem system_;
    FakeToolkit kit_;
    std::unique_ptr<Program> program_;
    std::mt19937 random_{20261215};
    LongRunReport report_;
    std::uint32_t lastMove_ = 0;
    std::int64_t steps_ = 0;
    int direction_ = 1;
};

}  // namespace

LongRunReport RunLongScenario(std::uint64_t spanMs, std::uint32_t startTick) {
    return Scenario(startTick).Run(spanMs);
}

}  // namespace fake
