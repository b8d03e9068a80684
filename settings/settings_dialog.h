#pragma once

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"

// The settings dialog: the idle time and the three function keys.
class SettingsDialog : public forms::Form {
  public:
    explicit SettingsDialog(forms::Application& app);

    forms::Label LblIdleTime;
    forms::Label LblIdleTimePrompt;
    forms::TrackBar TrackBarIdleTime;
    forms::RadioGroup RadioGroupShowKey;
    forms::Button BtnOK;
    forms::Button BtnCancel;
    forms::RadioGroup RadioGroupMeasureOnKey;
    forms::RadioGroup RadioGroupMeasureOffKey;
    // Shown only where the system gives the program its keys by taking them from every other program.
    forms::Label LblKeysReserved;

    void FormCreate();
    void FormShow();
    void TrackBarIdleTimeChange();
    void RadioGroupKeysClick();
    void BtnOKClick();
    void BtnCancelClick();
    void FormCloseQuery(bool& canClose);

    bool IsUnchanged() const { return Unchanged; }

  private:
    void PlaceIdleTimeBelowPrompt();
    bool KeysDistinct() const;
    void SaveSettings();
    void ApplySettings();

    bool Unchanged = true;
    bool Shown = false;
};

extern SettingsDialog* settingsDialog;
