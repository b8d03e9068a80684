#pragma once

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"

// The settings dialog: the idle time and the three function keys.
class TForm4 : public forms::Form {
  public:
    explicit TForm4(forms::Application& app);

    forms::Label LblSetteiTime;
    forms::Label Label1;
    forms::TrackBar TrackBar1;
    forms::RadioGroup RadioGroupTenmetuKey;
    forms::Button BtnOK;
    forms::Button BtnCancel;
    forms::RadioGroup RadioGroupGetLengthONKey;
    forms::RadioGroup RadioGroupGetLengthOFFKey;

    void FormCreate();
    void FormShow();
    void TrackBar1Change();
    void RadioGroupTenmetuKeyClick();
    void BtnOKClick();
    void BtnCancelClick();
    void FormCloseQuery(bool& canClose);

    bool IsUnchanged() const { return Unchanged; }

  private:
    bool KeysDistinct() const;
    void SaveSettings();
    void ApplySettings();

    bool Unchanged = true;
    bool Shown = false;
};

extern TForm4* Form4;
