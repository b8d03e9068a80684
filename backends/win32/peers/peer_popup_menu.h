#pragma once

#include "backends/win32/base/gdi_objects.h"
#include "forms/menu.h"
#include "forms/peers.h"

namespace win32 {

class Win32Toolkit;

// A popup menu, built afresh from the items each time it opens, so that it always shows their current
// captions and check marks.
class PopupMenuPeer final : public forms::PopupMenuPeer {
  public:
    PopupMenuPeer(Win32Toolkit& toolkit, forms::PopupMenu& menu);

    void Changed(forms::Prop /*what*/) override {}
    int Track(forms::Point at) override;

  private:
    UniqueMenu BuildMenu() const;

    Win32Toolkit& toolkit_;
    forms::PopupMenu& menu_;
};

}  // namespace win32
