#pragma once

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"

// The project's address, opened from the About box.
inline constexpr const char* kProjectUrl = "https://quillmark.example.org/";

// The About box: name, version, two pictures and the project's address as a link.
class AboutBox : public forms::Form {
  public:
    explicit AboutBox(forms::Application& app);

    forms::Label LblProductName;
    forms::Label LblVersion;
    forms::Image ImageIllustration;
    forms::Image ImageBanner;
    forms::Label LblURL;

    void LblURLClick();
    void LblURLMouseMove(forms::Point at);
    void FormMouseMove(forms::Point at);
};

extern AboutBox* aboutBox;
