#pragma once

#include "backends/win32/peers/peer_form.h"
#include "backends/win32/base/peer_window.h"
#include "forms/controls.h"
#include "forms/peers.h"

namespace win32 {

// A label: a small window of our own that paints its caption on one line in its font and colour.
class LabelWindow final : public forms::LabelPeer {
  public:
    static constexpr const wchar_t* kClassName = L"QuillmarkLabel";
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LabelWindow(FormWindow& parent, forms::Label& label);
    LabelWindow(const LabelWindow&) = delete;
    LabelWindow& operator=(const LabelWindow&) = delete;

    void Changed(forms::Prop what) override;
    forms::Size MeasureText() override;

    OwnWindow& Window() { return window_; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    HWND Handle() const { return window_.Handle(); }
    forms::Color BackgroundColor() const;
    void Repaint();

    LRESULT OnPaint();
    LRESULT OnLeftButtonDown();
    LRESULT OnLeftButtonUp(LPARAM lParam);
    LRESULT OnMouseMove(LPARAM lParam);

    FormWindow& parent_;
    forms::Label& label_;
    OwnWindow window_;
};

}  // namespace win32
