#include "locator/Unit1.h"

#include <algorithm>
#include <string>

#include "app/Unit3.h"

TForm2* Form2 = nullptr;

namespace {

forms::FormDesign MarkerDesign() {
    forms::FormDesign design;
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

TForm2::TForm2(forms::Application& app, PacingMode pacing)
    : forms::Form(app, MarkerDesign()),
      LblMoveLength(*this, {10, 30, 0, 0}, forms::BoldFont(12, forms::clBlue), "0", forms::clYellow),
      pacing_(pacing) {
    OnCreate = [this] { FormCreate(); };
    App().OnIdle = [this](bool& done) { ApplicationEvents1Idle(done); };
}

void TForm2::FormCreate() {
    platform::Platform& system = App().System();
    App().ProcessMessages();
    settings::LoadLiveSettings(system, Form1->DataDir, *this);
    const std::uint32_t now = system.Ticks();
    LastPollTick = now;
    LastPos = PointerOrScreenCorner();
    LastMoveTick = now;
    PollSetUp = true;
    SetBounds({LastPos.x + 10, LastPos.y + 10, 50, 50});
    SetEllipticRegion(50, 50);
    SetColor(forms::clBlack);
    MoveLength = 0.0f;
    LblMoveLength.SetPosition({10, 30});
    LblMoveLength.SetCaption("0");
    LblMoveLength.SetVisible(MoveLengthOn);
    Show();
}

// Creation must finish so that the marker is shown: while the pointer cannot be read (the secure
// desktop has the input) the primary screen's top-left corner stands in, and the first poll that
// reads the pointer sees it move there.
forms::Point TForm2::PointerOrScreenCorner() {
    try {
        return App().System().PointerPosition();
    } catch (const platform::PointerError&) {
        return {0, 0};
    }
}

void TForm2::ShowPosition() {
    platform::Platform& system = App().System();
    const forms::Point pointer = system.PointerPosition();
    SetPosition(locator::PlaceMarker({Width(), Height()}, pointer, system.MonitorBounds(pointer)));
    MakeTopmostNoActivate();
    TenmetuStartTick = system.Ticks();
}

float TForm2::Distance(forms::Point p, forms::Point q) const {
    return locator::Distance(p, q);
}

// Down now, or pressed and maybe released again since the last poll: a tap between two polls counts
// as down once. A key held down keeps the polls coming, since the next one may act on it again.
bool TForm2::KeyDown(std::optional<platform::Key> key) {
    if (!key) return false;
    const bool held = App().System().KeyDown(*key);
    if (held) keyHeldSeen_ = true;
    return held || pressedSinceLastPoll_.Contains(*key);
}

void TForm2::ApplicationEvents1Idle(bool& done) {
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
    PaceAfterPoll(Poll());
}

// Woken before the next poll is due. At rest the wake may be the program's own painting coming back
// from the window system; only input or a user's action brings the next poll forward to the 100 ms mark.
void TForm2::WaitForDecidedPoll(std::uint32_t now) {
    // This handler itself runs as one event.
    const bool actionCame = App().HandledEvents() > handledAtDecision_ + 1;
    if (nextPoll_.kind == locator::NextPollKind::Rhythm || actionCame || App().System().RestInputWaiting()) {
        App().WaitBeforeNextIdle(RemainingBeforePoll(now));
    } else if (nextPoll_.kind == locator::NextPollKind::After) {
        const std::int32_t waited = locator::TickDistance(now, decidedAt_);
        const std::uint32_t left = waited >= 0 && static_cast<std::uint32_t>(waited) < nextPoll_.ms
                                       ? nextPoll_.ms - static_cast<std::uint32_t>(waited)
                                       : 0;
        App().WaitBeforeNextIdle(std::max(left, RemainingBeforePoll(now)));
    } else {
        App().WaitForInputBeforeNextIdle();
    }
    handledAtDecision_ = App().HandledEvents();
}

std::uint32_t TForm2::RemainingBeforePoll(std::uint32_t now) const {
    const std::int32_t elapsed = locator::TickDistance(now, LastPollTick);
    if (elapsed < 0) return 1;
    return locator::kPollPeriodMs - static_cast<std::uint32_t>(elapsed);
}

locator::PollOutcome TForm2::Poll() {
    platform::Platform& system = App().System();
    pressedSinceLastPoll_ = system.TakeKeyPresses();
    const bool motionReported = system.TakePointerMotionReported();
    keyHeldSeen_ = false;
    measuringSwitched_ = false;
    SwitchMeasuringByKeys();
    const platform::PointerReading reading = system.ReadPointer();
    const platform::PointerState state = reading.state;
    if (state == platform::PointerState::Hidden) LblMoveLength.SetVisible(false);
    if (!reading.position) throw platform::PointerError("the pointer position cannot be read");
    const forms::Point pointer = *reading.position;
    const bool moved = pointer != LastPos;
    if (moved && watchingMotion_) motionWakesTrusted_ = motionReported;
    if (!moved) {
        if (MoveLengthOn && state == platform::PointerState::Shown) ShowDistance(pointer);
        const std::int32_t idle = locator::TickDistance(system.Ticks(), LastMoveTick);
        if (state == platform::PointerState::Shown && TimeTenmetuOn && idle >= 0 &&
            static_cast<std::uint32_t>(idle) >= TenmetuTime && !TenmetuNow) {
            StartFlash();
        }
        if (KeyTenmetuOn && !TenmetuNow && KeyDown(TenmetuKey)) StartFlash();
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
    outcome.measuring = MoveLengthOn;
    outcome.flashing = TenmetuNow;
    outcome.sinceFlashStart = locator::TickDistance(now, TenmetuStartTick);
    outcome.idleFlashWaiting = TimeTenmetuOn && !TenmetuNow;
    outcome.sinceLastMove = locator::TickDistance(now, LastMoveTick);
    outcome.idleTime = TenmetuTime;
    return outcome;
}

void TForm2::SwitchMeasuringByKeys() {
    if ((MoveLengthOn && KeyDown(GetLengthOFFKey)) || (!MoveLengthOn && KeyDown(GetLengthONKey))) {
        measuringSwitched_ = true;
        Form1->MenuMoveLengthClick();
    }
}

void TForm2::ShowDistance(forms::Point pointer) {
    LblMoveLength.SetCaption(std::to_string(locator::RoundHalfEven(MoveLength)));
    LblMoveLength.SetVisible(true);
    const int side = LblMoveLength.Width() + 50;
    const forms::Point topLeft =
        locator::PlaceMarker({side, side}, pointer, App().System().MonitorBounds(pointer));
    SetBounds({topLeft.x, topLeft.y, side, side});
    SetEllipticRegion(side, side);
    MakeTopmostNoActivate();
}

void TForm2::StartFlash() {
    TenmetuNow = true;
    ShowPosition();
}

void TForm2::EndFlash(forms::Point pointer) {
    TenmetuNow = false;
    TenmetuStartTick = 0;
    SetColor(forms::clBlack);
    LblMoveLength.SetVisible(false);
    if (MoveLengthOn) {
        MoveLength += Distance(pointer, LastPos);
        if (MoveLength > locator::kMoveLengthResetBound) MoveLength = 0.0f;
    }
    LastPos = pointer;
    LastMoveTick = App().System().Ticks();
}

void TForm2::ColourFlash() {
    if (!TenmetuNow) return;
    const auto colour = locator::FlashColor(locator::TickDistance(App().System().Ticks(), TenmetuStartTick));
    if (colour) SetColor(*colour);
}

void TForm2::ResetDistanceOnEscape() {
    if (MoveLengthOn && KeyDown(platform::Key::Escape)) {
        MoveLength = 0.0f;
        LblMoveLength.SetCaption("0");
    }
}

void TForm2::PaceAfterPoll(const locator::PollOutcome& outcome) {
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

// Motion is watched at rest only, and trusted to wake the loop once seen reported for a real move.
locator::NextPoll TForm2::NextPollAfter(const locator::PollOutcome& outcome) {
    platform::Platform& system = App().System();
    const bool atRest = locator::AtRest(outcome);
    if (atRest != watchingMotion_) {
        system.WatchPointerMotion(atRest);
        watchingMotion_ = atRest;
    }
    const platform::Platform::RestWakeups wakes = system.WakesAtRest();
    return locator::DecideNextPoll(outcome, {motionWakesTrusted_, wakes.keyPresses, wakes.pointerShowHide});
}
