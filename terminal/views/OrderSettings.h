// Readers of the order and cancel notice settings, and the focus test of the cancel hot keys.
// Without a configuration every pop-up and sound setting counts as on.
#pragma once

class wxWindow;

bool IsOrderSuccessDlgEnabled();
bool IsOrderSuccessSoundEnabled();
bool IsOrderFailDlgEnabled();
bool IsOrderFailSoundEnabled();
bool IsCancelSuccessDlgEnabled();
bool IsCancelSuccessSoundEnabled();
bool IsCancelFailDlgEnabled();
bool IsCancelFailSoundEnabled();
bool IsCancelButtonHidden();
// "bTradeDlg" and "bTradeSound" of the order settings.
bool IsTradeDlgEnabled();
bool IsTradeSoundEnabled();
// "bCancelConfirm" (on without a configuration) and "bDoubleClickMouseCancel" (likewise).
bool IsCancelConfirmEnabled();
bool IsDoubleClickCancelEnabled();

// True when the window with the keyboard focus is the window or one of its descendants.
bool IsFocusWithin(const wxWindow* window);
