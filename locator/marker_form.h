#pragma once

#include <cstdint>
#include <optional>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "locator/poll_rules.h"
#include "settings/settings_file.h"

// How the poll waits for its next turn.
enum class PacingMode {
    // Sleep until input arrives or the next poll is due, whichever comes first.
    WaitForInputOrPoll,
    // Sleep to 3 ms before the next poll, then run the loop without sleeping (kept for comparison).
    SleepAndSpin,
};

// The marker window beside the pointer, the home of the live settings, and the poll that makes the
// marker flash and measures the pointer's travel.
class MarkerForm : public forms::Form, public settings::LiveSettings {
  public:
    MarkerForm(forms::Application& app, PacingMode pacing = PacingMode::WaitForInputOrPoll);

    forms::Point LastPos;
    float DistanceTotal = 0.0f;

    forms::Label LblDistance;

    void FormCreate();
    void ShowPosition();
    void PollOnIdle(bool& done);
    float Distance(forms::Point p, forms::Point q) const;

    bool Flashing() const { return FlashRunning; }
    // The keys the poll acts on with the live settings as they are: the show key while the key flash
    // is on, the measuring keys, and Esc only while measuring is on (it resets the total).
    platform::KeySet KeysInUse() const;

  private:
    forms::Point PointerOrScreenCorner();
    locator::PollOutcome Poll();
    std::uint32_t RemainingBeforePoll(std::uint32_t now) const;
    void SwitchMeasuringByKeys();
    void ShowDistance(forms::Point pointer);
    void StartFlash();
    void EndFlash(forms::Point pointer);
    void ColourFlash();
    void ResetDistanceOnEscape();
    void PaceAfterPoll(const locator::PollOutcome& outcome);
    locator::NextPoll NextPollAfter(locator::PollOutcome outcome);
    bool KeyDown(std::optional<platform::Key> key);

    PacingMode pacing_;
    bool PollSetUp = false;
    std::uint32_t LastPollTick = 0;
    std::uint32_t LastMoveTick = 0;
    std::uint32_t FlashStartTick = 0;
    bool FlashRunning = false;
    platform::KeySet pressedSinceLastPoll_;
    // Of the poll under way: a key it read is held down; it switched measuring.
    bool keyHeldSeen_ = false;
    bool measuringSwitched_ = false;
    // Pointer motion wakes the loop only where the system was seen to report it: a poll that found the
    // pointer moved while motion was watched also found it reported. A move is surely reported only when
    // motion was watched before the pointer was read, so the watch starts first and the read comes after.
    bool watchingMotion_ = false;
    bool motionWatchedSinceRead_ = false;
    bool motionWakesTrusted_ = false;
    // The last decision, when it was taken, and the handlers run by then: a wake before the next
    // poll is due leads to a poll only when input or a user action came.
    locator::NextPoll nextPoll_;
    std::uint32_t decidedAt_ = 0;
    std::uint64_t handledAtDecision_ = 0;
    bool screenUnseenAtDecision_ = false;
    void WaitForDecidedPoll(std::uint32_t now);
    void WaitWhileUnseen();
};

extern MarkerForm* markerForm;
