#include "locator/Unit1.h"

#include <string>

#include "app/Unit3.h"
#include "locator/poll_rules.h"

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
// as down once.
bool TForm2::KeyDown(std::optional<platform::Key> key) {
    return key && (pressedSinceLastPoll_.Contains(*key) || App().System().KeyDown(*key));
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
        if (pacing_ == PacingMode::WaitForInputOrPoll) App().WaitBeforeNextIdle(RemainingBeforePoll(now));
        return;
    }
    const bool previousPollRecent = locator::TickDistance(now, LastPollTick) <= locator::kPressesKeptAcrossMs;
    LastPollTick = now;
    if (pacing_ == PacingMode::WaitForInputOrPoll) App().WaitBeforeNextIdle(locator::kPollPeriodMs);
    Poll(previousPollRecent);
    PaceAfterPoll();
}

std::uint32_t TForm2::RemainingBeforePoll(std::uint32_t now) const {
    const std::int32_t elapsed = locator::TickDistance(now, LastPollTick);
    if (elapsed < 0) return 1;
    return locator::kPollPeriodMs - static_cast<std::uint32_t>(elapsed);
}

void TForm2::Poll(bool previousPollRecent) {
    platform::Platform& system = App().System();
    pressedSinceLastPoll_ = system.TakeKeyPresses();
    if (!previousPollRecent) pressedSinceLastPoll_ = {};
    SwitchMeasuringByKeys();
    const platform::PointerReading reading = system.ReadPointer();
    const platform::PointerState state = reading.state;
    if (state == platform::PointerState::Hidden) LblMoveLength.SetVisible(false);
    if (!reading.position) throw platform::PointerError("the pointer position cannot be read");
    const forms::Point pointer = *reading.position;
    if (pointer == LastPos) {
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
}

void TForm2::SwitchMeasuringByKeys() {
    if ((MoveLengthOn && KeyDown(GetLengthOFFKey)) || (!MoveLengthOn && KeyDown(GetLengthONKey))) {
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

void TForm2::PaceAfterPoll() {
    platform::Platform& system = App().System();
    const auto remaining = locator::TimeToNextPoll(LastPollTick, system.Ticks());
    if (pacing_ == PacingMode::WaitForInputOrPoll) {
        App().WaitBeforeNextIdle(remaining.value_or(0));
    } else if (remaining && *remaining > static_cast<std::uint32_t>(locator::kSleepMarginMs)) {
        system.Sleep(*remaining - locator::kSleepMarginMs);
    }
}
