#pragma once

#include "backends/win32/base/gdi_objects.h"
#include "backends/win32/peers/peer_form.h"
#include "backends/win32/base/peer_window.h"
#include "forms/controls.h"
#include "forms/peers.h"

namespace win32 {

// A picture from the program's bitmap resources in a window of our own, scaled into its box or drawn at
// its own size from the top-left corner and clipped. A missing resource draws nothing but the background.
class ImageWindow final : public forms::Peer {
  public:
    static constexpr const wchar_t* kClassName = L"QuillmarkImage";
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    ImageWindow(FormWindow& parent, forms::Image& image);
    ImageWindow(const ImageWindow&) = delete;
    ImageWindow& operator=(const ImageWindow&) = delete;

    void Changed(forms::Prop what) override;

    OwnWindow& Window() { return window_; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    HWND Handle() const { return window_.Handle(); }
    void LoadPicture();
    void DrawPicture(HDC dc, const RECT& box) const;

    LRESULT OnPaint();

    FormWindow& parent_;
    forms::Image& image_;
    UniqueBitmap picture_;
    SIZE pictureSize_{};
    OwnWindow window_;
};

}  // namespace win32
