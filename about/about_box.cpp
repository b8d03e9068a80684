/*
 * Builds the About box from a fixed design and wires its address label as a link. Moving the
 * pointer over the label paints it red with a hand cursor, and moving over the rest of the form
 * paints it blue again with the default cursor. A click hands the label's caption to the system to
 * open, and shows a message with the result code when opening fails or throws.
 */
#include "about/about_box.h"

#include <string>

#include "generated/product.h"

AboutBox* aboutBox = nullptr;

namespace {

forms::FormDesign AboutDesign(const i18n::Texts& texts) {
    forms::FormDesign design;
    design.caption = texts.Get(i18n::TextId::AboutCaption);
    design.bounds = {0, 0, 359, 190};
    design.border = forms::BorderStyle::Sizeable;
    design.minimizeButton = true;
    design.maximizeButton = false;
    design.color = forms::clYellow;
    design.position = forms::FormPosition::ScreenCenter;
    return design;
}

}  // namespace

AboutBox::AboutBox(forms::Application& app)
    : forms::Form(app, AboutDesign(app.Texts)),
      LblProductName(*this, {40, 24, 206, 24}, forms::BoldFont(24, forms::clGreen),
                     app.Texts.Get(i18n::TextId::ProductName), forms::clYellow, false),
      LblVersion(*this, {184, 64, 82, 21}, forms::BoldFont(21, forms::clRed), "Ver " QM_VERSION_TEXT,
                 forms::clYellow, false),
      ImageIllustration(*this, {24, 64, 97, 89}, "IMAGE1", true),
      ImageBanner(*this, {144, 112, 209, 33}, "IMAGE2", false),
      LblURL(*this, {106, 159, 247, 13}, forms::BoldFont(13, forms::clBlue), kProjectUrl, forms::clYellow,
             false) {
    // The label's hover colour is undone only by the form's own mouse-move handler, which is set
    // below.
    LblURL.OnClick = [this] { LblURLClick(); };
    LblURL.OnMouseMove = [this](forms::Point at) { LblURLMouseMove(at); };
    OnMouseMove = [this](forms::Point at) { FormMouseMove(at); };
}

void AboutBox::LblURLClick() {
    platform::OpenResult result;
    try {
        // If OpenUrl throws, result keeps its default-built value, and the message reports that
        // value's code.
        result = App().System().OpenUrl(LblURL.Caption());
        if (result.succeeded) return;
    } catch (...) {
        // The failure is reported below with the last code obtained.
    }
    App().ShowMessage(
        App().Texts.Format(i18n::TextId::WebSiteFailed, {{"code", std::to_string(result.code)}}));
}

void AboutBox::LblURLMouseMove(forms::Point /*at*/) {
    LblURL.SetFontColor(forms::clRed);
    SetCursor(forms::Cursor::HandPoint);
}

void AboutBox::FormMouseMove(forms::Point /*at*/) {
    LblURL.SetFontColor(forms::clBlue);
    SetCursor(forms::Cursor::Default);
}
