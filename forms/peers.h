#pragma once

#include <string>

#include "forms/geometry.h"

namespace forms {

// What a component tells its peer has changed; the peer reads the new state from the component.
enum class Prop { Caption, Bounds, Visible, BackColor, Font, Cursor, Position, ItemIndex };

// The native side of one component: draws it and reports the user's actions back to it.
class Peer {
  public:
    virtual ~Peer() = default;
    virtual void Changed(Prop what) = 0;
};

class FormPeer : public Peer {
  public:
    virtual void SetEllipticRegion(int width, int height) = 0;
    virtual void MakeTopmostNoActivate() = 0;
    virtual void BringToFront() = 0;
    virtual void SetForeground() = 0;
    // The window's top-left corner that centres it on the primary screen.
    virtual Point CentredPosition() = 0;
};

class LabelPeer : public Peer {
  public:
    // The size the label's caption takes in its font.
    virtual Size MeasureText() = 0;
};

class PopupMenuPeer : public Peer {
  public:
    // Opens the menu with its top-left corner at the point and runs it modally.
    // Returns the index of the chosen item, or -1 when the menu was dismissed.
    virtual int Track(Point at) = 0;
};

class TrayIconPeer : public Peer {
  public:
    virtual void Add() = 0;
    virtual void Remove() = 0;
};

}  // namespace forms
