#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/geometry.h"
#include "forms/peers.h"

namespace forms {

class Application;
class Control;

enum class BorderStyle { None, Dialog, Sizeable };

// What kind of window a form needs, from its design and its place among the forms; every backend
// builds its windows by it.
enum class FormKind {
    Main,    // the main form: never shown; owns the tray icon and every other window
    Marker,  // borderless, black see-through, never activated
    Borderless,
    Dialog,  // fixed frame, caption and close button
    Sizeable,
};
enum class FormPosition { Designed, ScreenCenter };

// How a form is designed; fixed for its life.
struct FormDesign {
    std::string caption;
    Rect bounds;  // left, top and the client area's size
    BorderStyle border = BorderStyle::Sizeable;
    bool minimizeButton = true;
    bool maximizeButton = true;
    Color color = Rgb(240, 240, 240);
    Font font;
    FormPosition position = FormPosition::Designed;
    bool blackIsTransparent = false;  // layered: pure black pixels are see-through and click-through
};

class Form {
  public:
    Form(Application& app, FormDesign design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Application& App() { return app_; }
    const FormDesign& Design() const { return design_; }
    FormPeer& Peer() { return *peer_; }
    // The application's first form: it owns the others and the tray icon and is never shown.
    bool IsMainForm() const { return main_; }
    FormKind Kind() const;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Position of the window and size of its client area.
    const Rect& Bounds() const { return bounds_; }
    void SetBounds(Rect bounds);
    void SetSize(int width, int height) { SetBounds({bounds_.left, bounds_.top, width, height}); }
    void SetPosition(Point topLeft) { SetBounds({topLeft.x, topLeft.y, bounds_.width, bounds_.height}); }
    int Width() const { return bounds_.width; }
    int Height() const { return bounds_.height; }

    Color BackColor() const { return color_; }
    void SetColor(Color color);  // repaints at once when the colour changes

    Cursor FormCursor() const { return cursor_; }
    void SetCursor(Cursor cursor);

    bool Visible() const { return visible_; }
    // On a hidden form: the show handler, then visible (centred the first time when so designed).
    // On a visible one: only brought to the front. The main form stays hidden.
    void Show();
    void Hide();
    // Asks the close query and, unless refused, hides the form; closing the main form ends the loop.
    void Close();

    // Clips the window to the ellipse in a box of this size; the same ellipse again changes nothing.
    void SetEllipticRegion(int width, int height);
    void MakeTopmostNoActivate() { peer_->MakeTopmostNoActivate(); }
    void SetForeground() { peer_->SetForeground(); }

    std::function<void()> OnCreate;
    std::function<void()> OnShow;
    std::function<void()> OnDestroy;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(Point)> OnMouseMove;  // over the bare client area

    // Entry points for the peer, reporting what the user did; each runs under the error policy.
    // A close of the main form comes from outside and ends the program (Application::EndNow).
    void UserClose();
    void UserMouseMove(Point at);
    void UserMoved(Point topLeft);

  private:
    friend class Control;  // adopts and releases itself
    void Adopt(Control& control) { controls_.push_back(&control); }
    void Release(Control& control);

    Application& app_;
    bool main_;
    FormDesign design_;
    std::string caption_;
    Rect bounds_;
    Color color_;
    Cursor cursor_ = Cursor::Default;
    bool visible_ = false;
    bool everShown_ = false;
    std::optional<Size> region_;
    std::unique_ptr<FormPeer> peer_;
    std::vector<Control*> controls_;  // in the order they were made
};

}  // namespace forms
