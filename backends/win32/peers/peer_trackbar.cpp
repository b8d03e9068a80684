#include "backends/win32/peers/peer_trackbar.h"

#include <commctrl.h>

#include <algorithm>

namespace win32 {

TrackBarPeer::TrackBarPeer(FormWindow& parent, forms::TrackBar& trackBar)
    : parent_(parent), trackBar_(trackBar) {
    const DWORD style = WS_TABSTOP | WS_GROUP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM | TBS_FIXEDLENGTH |
                        (trackBar.Visible() ? WS_VISIBLE : 0);
    window_ = CreateControlWindow(parent.Handle(), parent.Instance(), TRACKBAR_CLASSW, "", style,
                                  trackBar.Bounds(), parent.NextControlId());
    ApplyDesign();
    parent_.AddChild(Handle(), *this);
}

TrackBarPeer::~TrackBarPeer() {
    parent_.RemoveChild(Handle());
}

void TrackBarPeer::ApplyDesign() {
    const forms::TrackBarDesign& design = trackBar_.Design();
    HWND bar = Handle();
    ::SendMessageW(bar, TBM_SETRANGEMIN, FALSE, design.min);
    ::SendMessageW(bar, TBM_SETRANGEMAX, FALSE, design.max);
    // With auto ticks the frequency sets a tick every that many values.
    ::SendMessageW(bar, TBM_SETTICFREQ, static_cast<WPARAM>(design.tickFrequency), 0);
    ::SendMessageW(bar, TBM_SETLINESIZE, 0, design.lineSize);
    ::SendMessageW(bar, TBM_SETPAGESIZE, 0, design.pageSize);
    FitThumb();
    ShowPosition();
}

// The control's own thumb length fills a low trackbar and leaves the ticks below its bottom edge; a
// shorter thumb keeps them in view.
void TrackBarPeer::FitThumb() {
    constexpr int kTickRoom = 9;  // the gap above the thumb, the gap below it and the longest tick
    const int length = std::max(4, trackBar_.Bounds().height - kTickRoom);
    ::SendMessageW(Handle(), TBM_SETTHUMBLENGTH, static_cast<WPARAM>(length), 0);
}

// The control does not report a position the program sets; the guard keeps it that way should it ever.
void TrackBarPeer::ShowPosition() {
    settingPosition_ = true;
    ::SendMessageW(Handle(), TBM_SETPOS, TRUE, trackBar_.Position());
    settingPosition_ = false;
}

void TrackBarPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Position:
            ShowPosition();
            break;
        case forms::Prop::Bounds:
            MoveChildWindow(Handle(), trackBar_.Bounds());
            FitThumb();
            break;
        case forms::Prop::Visible:
            ShowChildWindow(Handle(), trackBar_.Visible());
            break;
        default:
            break;
    }
}

// Every scroll action of the user counts, also one that leaves the thumb where it was; the end of a drag
// or of a key press is no action of its own.
void TrackBarPeer::OnHorizontalScroll(HWND /*control*/, int code) {
    if (settingPosition_ || code == TB_ENDTRACK) return;
    trackBar_.UserScrolled(static_cast<int>(::SendMessageW(Handle(), TBM_GETPOS, 0, 0)));
}

// Without a visual theme the trackbar erases itself in the system's face colour; painting the erase here
// puts it on the form's background instead.
LRESULT TrackBarPeer::OnNotify(const NMHDR& header) {
    if (header.code != static_cast<UINT>(NM_CUSTOMDRAW)) return 0;
    const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
    switch (draw.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYPOSTERASE;
        case CDDS_PREERASE:
            ::FillRect(draw.hdc, &draw.rc, parent_.BackgroundBrush());
            return CDRF_SKIPDEFAULT;
        default:
            return CDRF_DODEFAULT;
    }
}

forms::Color TrackBarPeer::TextColor() const {
    return trackBar_.ControlFont().color;
}

}  // namespace win32
