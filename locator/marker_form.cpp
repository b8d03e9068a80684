#include "locator/marker_form.h"

#include <algorithm>
#include <string>

#include "app/main_form.h"

MarkerForm* markerForm = nullptr;

namespace {

forms::FormDesign MarkerDesign() {
    forms::FormDesign design;
    // The title "Form2" stays: tools and scripts find the marker window by it.
    design.caption = "Form2";
    design.bounds = {0, 0, 50, 50};
    design.border = forms::BorderStyle::None;
    design.minimizeButton = false;
    design.maximizeButton = false;
    design.color = forms::clBlack;
    design.blackIsTransparent = true;
    return design;
}

}  // namespace

MarkerForm::MarkerForm(forms::Application& app, PacingMode pacing)
    : forms::Form(app, MarkerDesign()),
      LblDistance(*this, {10, 30, 0, 0}, forms::BoldFont(12, forms::clBlue), "0", forms::clYellow),
      pacing_(pacing) {
    OnCreate = [this] { FormCreate(); };
    App().OnIdle = [this](bool& done) { PollOnIdle(done); };
}

void MarkerForm::FormCreate() {
    platform::Platform& system = App().System();
    App().ProcessMessages();
    settings::LoadLiveSettings(system, mainForm->DataDir, *this);
    const std::uint32_t now = system.Ticks();
    LastPollTick = now;
    LastPos = PointerOrScreenCorner();
    LastMoveTick = now;
    PollSetUp = true;
    SetBounds({LastPos.x + 10, LastPos.y + 10, 50, 50});
    SetEllipticRegion(50, 50);
    SetColor(forms::clBlack);
    DistanceTotal = 0.0f;
    LblDistance.SetPosition({10, 30});
    LblDistance.SetCaption("0");
    LblDistance.SetVisible(MeasuringOn);
    Show();
}

// Creation must finish so that the marker is shown: while the pointer cannot be read (the secure
// desktop has the input) the primary screen's top-left corner stands in, and the first poll that
// reads the pointer sees it move there.
forms::Point MarkerForm::PointerOrScreenCorner() {
    try {
        return App().System().PointerPosition();
    } catch (const platform::PointerError&) {
        return {0, 0};
    }
}

void MarkerForm::ShowPosition() {
    platform::Platform& system = App().System();
    const forms::Point pointer = system.PointerPosition();
    SetPosition(locator::PlaceMarker({Width(), Height()}, pointer, system.MonitorBounds(pointer)));
    MakeTopmostNoActivate();
    FlashStartTick = system.Ticks();
}

float MarkerForm::Distance(forms::Point p, forms::Point q) const {
    return locator::Distance(p, q);
}

// Down now, or pressed and maybe released again since the last poll: a tap between two polls counts
// as down once. A key held down keeps the polls coming, since the next one may act on it again.
bool MarkerForm::KeyDown(std::optional<platform::Key> key) {
    if (!key) return false;
    const bool held = App().System().KeyDown(*key);
    if (held) keyHeldSeen_ = true;
    return held || pressedSinceLastPoll_.Contains(*key);
}

void MarkerForm::PollOnIdle(bool& done) {
    // Never report done: the loop would then wait for a message and the polls would stop. The wait
    // asked for here also stands when the poll ends early through an error.
    done = false;
    if (!PollSetUp) {
        // Creation stopped before the poll was set up: no poll, but never a busy loop either.
        App().WaitBeforeNextIdle(locator::kPollPeriodMs);
        return;
    }
    platform::Platform& system = App().System();
    const std::uint32_t now = system.Ticks();
    if (locator::TickDistance(now, LastPollTick) < static_cast<std::int32_t>(locator::kPollPeriodMs)) {
        if (pacing_ == PacingMode::WaitForInputOrPoll) WaitForDecidedPoll(now);
        return;
    }
    LastPollTick = now;
    if (pacing_ == PacingMode::WaitForInputOrPoll) App().WaitBeforeNextIdle(locator::kPollPeriodMs);
    try {
        PaceAfterPoll(Poll());
    } catch (const platform::PointerError&) {
        if (pacing_ == PacingMode::WaitForInputOrPoll) WaitWhileUnseen();
        throw;
    }
}

// The pointer cannot be read while the screen is locked (the secure desktop has the input): the poll
// then fails each time, and nothing it could show would be seen until the screen is seen again.
void MarkerForm::WaitWhileUnseen() {
    platform::Platform& system = App().System();
    if (!system.ScreenUnseen()) return;
    nextPoll_ = {locator::NextPollKind::OnInput, 0};
    decidedAt_ = system.Ticks();
    handledAtDecision_ = App().HandledEvents();
    screenUnseenAtDecision_ = true;
    App().WaitForInputBeforeNextIdle();
}

// Woken before the next poll is due. At rest the wake may be the program's own painting coming back
// from the window system; only input or a user's action brings the next poll forward to the 100 ms mark.
void MarkerForm::WaitForDecidedPoll(std::uint32_t now) {
    // This handler itself runs as one event.
    platform::Platform& system = App().System();
    const bool actionCame = App().HandledEvents() > handledAtDecision_ + 1;
    if (nextPoll_.kind == locator::NextPollKind::Rhythm || actionCame || system.RestInputWaiting() ||
        system.ScreenUnseen() != screenUnseenAtDecision_) {
        App().WaitBeforeNextIdle(RemainingBeforePoll(now));
    } else if (nextPoll_.kind == locator::NextPollKind::After) {
        // Counted without a sign, so that a wait longer than half the clock's range is still measured.
        const std::uint32_t waited = now - decidedAt_;
        const std::uint32_t left = waited < nextPoll_.ms ? nextPoll_.ms - waited : 0;
        App().WaitBeforeNextIdle(std::max(left, RemainingBeforePoll(now)));
    } else {
        App().WaitForInputBeforeNextIdle();
    }
    handledAtDecision_ = App().HandledEvents();
}

std::uint32_t MarkerForm::RemainingBeforePoll(std::uint32_t now) const {
    const std::int32_t elapsed = locator::TickDistance(now, LastPollTick);
    if (elapsed < 0) return 1;
    return locator::kPollPeriodMs - static_cast<std::uint32_t>(elapsed);
}

platform::KeySet MarkerForm::KeysInUse() const {
    platform::KeySet keys;
    if (KeyFlashOn && ShowKey) keys.Add(*ShowKey);
    if (MeasureOnKey) keys.Add(*MeasureOnKey);
    if (MeasureOffKey) keys.Add(*MeasureOffKey);
    if (MeasuringOn) keys.Add(platform::Key::Escape);
    return keys;
}

locator::PollOutcome MarkerForm::Poll() {
    platform::Platform& system = App().System();
    // Every change of the settings comes through a handler, which leads to a poll: the keys follow
    // the dialog, the menu and the measuring keys within one poll.
    system.UseKeys(KeysInUse());
    pressedSinceLastPoll_ = system.TakeKeyPresses();
    const bool motionReported = system.TakePointerMotionReported();
    keyHeldSeen_ = false;
    measuringSwitched_ = false;
    SwitchMeasuringByKeys();
    const bool motionWasWatched = motionWatchedSinceRead_;
    motionWatchedSinceRead_ = watchingMotion_;
    const platform::PointerReading reading = system.ReadPointer();
    const platform::PointerState state = reading.state;
    if (state == platform::PointerState::Hidden) LblDistance.SetVisible(false);
    if (!reading.position) throw platform::PointerError("the pointer position cannot be read");
    const forms::Point pointer = *reading.position;
    const bool moved = pointer != LastPos;
    // A report proves that motion is reported; a move without one disproves it only when motion was
    // watched all the time since the previous read.
    if (moved && motionReported) motionWakesTrusted_ = true;
    if (moved && !motionReported && motionWasWatched) motionWakesTrusted_ = false;
    if (!moved) {
        if (MeasuringOn && state == platform::PointerState::Shown) ShowDistance(pointer);
        const std::int32_t idle = locator::TickDistance(system.Ticks(), LastMoveTick);
        if (state == platform::PointerState::Shown && IdleFlashOn && idle >= 0 &&
            static_cast<std::uint32_t>(idle) >= IdleFlashDelayMs && !FlashRunning) {
            StartFlash();
        }
        if (KeyFlashOn && !FlashRunning && KeyDown(ShowKey)) StartFlash();
    } else {
        EndFlash(pointer);
    }
    ColourFlash();
    ResetDistanceOnEscape();

    const std::uint32_t now = system.Ticks();
    locator::PollOutcome outcome;
    outcome.moved = moved;
    outcome.keyHeld = keyHeldSeen_;
    outcome.measuringSwitched = measuringSwitched_;
    outcome.pointerShown = state == platform::PointerState::Shown;
    outcome.measuring = MeasuringOn;
    outcome.flashing = FlashRunning;
    outcome.sinceFlashStart = locator::TickDistance(now, FlashStartTick);
    outcome.idleFlashWaiting = IdleFlashOn && !FlashRunning;
    outcome.sinceLastMove = locator::TickDistance(now, LastMoveTick);
    outcome.idleTime = IdleFlashDelayMs;
    return outcome;
}

void MarkerForm::SwitchMeasuringByKeys() {
    if ((MeasuringOn && KeyDown(MeasureOffKey)) || (!MeasuringOn && KeyDown(MeasureOnKey))) {
        measuringSwitched_ = true;
        mainForm->MenuMeasureDistanceClick();
    }
}

void MarkerForm::ShowDistance(forms::Point pointer) {
    LblDistance.SetCaption(std::to_string(locator::RoundHalfEven(DistanceTotal)));
    LblDistance.SetVisible(true);
    const int side = LblDistance.Width() + 50;
    const forms::Point topLeft =
        locator::PlaceMarker({side, side}, pointer, App().System().MonitorBounds(pointer));
    SetBounds({topLeft.x, topLeft.y, side, side});
    SetEllipticRegion(side, side);
    MakeTopmostNoActivate();
}

void MarkerForm::StartFlash() {
    FlashRunning = true;
    ShowPosition();
}

void MarkerForm::EndFlash(forms::Point pointer) {
    FlashRunning = false;
    FlashStartTick = 0;
    SetColor(forms::clBlack);
    LblDistance.SetVisible(false);
    if (MeasuringOn) {
        DistanceTotal += Distance(pointer, LastPos);
        if (DistanceTotal > locator::kDistanceResetBound) DistanceTotal = 0.0f;
    }
    LastPos = pointer;
    LastMoveTick = App().System().Ticks();
}

void MarkerForm::ColourFlash() {
    if (!FlashRunning) return;
    const auto colour = locator::FlashColor(locator::TickDistance(App().System().Ticks(), FlashStartTick));
    if (colour) SetColor(*colour);
}

void MarkerForm::ResetDistanceOnEscape() {
    if (MeasuringOn && KeyDown(platform::Key::Escape)) {
        DistanceTotal = 0.0f;
        LblDistance.SetCaption("0");
    }
}

void MarkerForm::PaceAfterPoll(const locator::PollOutcome& outcome) {
    platform::Platform& system = App().System();
    const auto remaining = locator::TimeToNextPoll(LastPollTick, system.Ticks());
    if (pacing_ == PacingMode::SleepAndSpin) {
        if (remaining && *remaining > static_cast<std::uint32_t>(locator::kSleepMarginMs))
            system.Sleep(*remaining - locator::kSleepMarginMs);
        return;
    }
    const locator::NextPoll next = NextPollAfter(outcome);
    nextPoll_ = next;
    decidedAt_ = system.Ticks();
    handledAtDecision_ = App().HandledEvents();
    switch (next.kind) {
        case locator::NextPollKind::Rhythm:
            App().WaitBeforeNextIdle(remaining.value_or(0));
            break;
        case locator::NextPollKind::After:
            App().WaitBeforeNextIdle(next.ms);
            break;
        case locator::NextPollKind::OnInput:
            App().WaitForInputBeforeNextIdle();
            break;
    }
}

// Motion is watched while the pointer stands still, and trusted to wake the loop once seen reported
// for a real move. A poll that starts the watch keeps the rhythm: a move between its read and the
// watch went unreported, and the next poll, which reads after the watch began, may then wait for input.
// Input that the poll's own calls to the system took in on the way keeps the rhythm too, since nothing
// would wake the loop for it.
locator::NextPoll MarkerForm::NextPollAfter(locator::PollOutcome outcome) {
    platform::Platform& system = App().System();
    const bool still = !outcome.moved;
    if (still != watchingMotion_) {
        system.WatchPointerMotion(still);
        watchingMotion_ = still;
        motionWatchedSinceRead_ = false;
    }
    const platform::Platform::RestWakeups wakes = system.WakesAtRest();
    outcome.inputWaiting = system.RestInputWaiting();
    // Asked only where it can matter: a system may have to ask the window system.
    outcome.screenUnseen = locator::AtRest(outcome) && !outcome.inputWaiting && system.ScreenUnseen();
    screenUnseenAtDecision_ = outcome.screenUnseen;
    const bool motionWakes = motionWakesTrusted_ && motionWatchedSinceRead_;
    return locator::DecideNextPoll(outcome, {motionWakes, wakes.keyPresses, wakes.pointerShowHide});
}
