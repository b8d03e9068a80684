#pragma once

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"

// The project's address, opened from the About box.
inline constexpr const char* kProjectUrl = "https://quillmark.example.org/";

// The About box: name, version, two pictures and the project's address as a link.
class TForm5 : public forms::Form {
  public:
    explicit TForm5(forms::Application& app);

    forms::Label Label1;
    forms::Label Label2;
    forms::Image Image1;
    forms::Image Image2;
    forms::Label LblURL;

    void LblURLClick();
    void LblURLMouseMove(forms::Point at);
    void FormMouseMove(forms::Point at);
};

extern TForm5* Form5;
