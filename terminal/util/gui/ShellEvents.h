// Event types the main window and the module windows send one another. Declared once here;
// every window includes this header. Command events unless noted.
#pragma once
#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_SUBSCRIBE_EVENTS, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_MAINFRAME_RELAYOUT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QUERY_RECORD_COUNT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PANEL_SHORTCUT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CFG_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CONFIG_ITEMS_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_KEY_CARRIER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QUERY_LAYOUT_INFO, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QUERY_SIDE_PANE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_MOUSE_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PROMPT_SOUND, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_TOOLBAR_GROUP_BUTTON, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QUERY_POSITION_COMMAND, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_OPTION_BOARD_DARK, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_OPTION_BOARD_LIGHT, wxCommandEvent);
// A new trading day's reference data and account are in (the day rolled over while logged in).
wxDECLARE_EVENT(wxEVT_TRADING_DAY_READY, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_INSTRUMENT_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_ORDER_INSTRUMENT_CHANGED, wxCommandEvent);
// A change of a working order (value 2) or the position list's reverse (1) and lock (3): int =
// a shared-data entry whose value is the command. Passed by the main window to the order entry.
wxDECLARE_EVENT(wxEVT_MODIFY_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_REPLACE_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_POSITION_TO_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CANCEL_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CANCEL_ALL_ORDERS, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CANCEL_PARKED_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_BATCH_ORDER_ADDED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PARKED_ORDER_ADDED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CONDITION_ORDER_ADDED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PL_ORDER_ADDED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_OPEN_CONFIG_PAGE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_FOCUS_QUOTE, wxCommandEvent);
// Asked synchronously of the top window: it writes its input style (0 to 3) into the int.
wxDECLARE_EVENT(wxEVT_QUERY_INPUT_STYLE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SET_ORDER_MODE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_KEY_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_FIVE_PRICE_LIST_TOGGLED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_CHECK_SHORTCUT_KEYS, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOAD_PLUGINS, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PLUGIN_MENU_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCAL_ORDER_SAVE_AND_STOP, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_COLOR_PLAN_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_REFRESH_TEXTS, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_TRADE_INFO_LOG, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_REQUERY_TRADING_ACCOUNT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SEND_IE_CONTENT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LINK_LOG, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LINK_STATUS, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_FRONT_DISCONNECTED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_TRADING_NOTICE_ALERT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_NOTICE_ARRIVED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SETTLEMENT_CONFIRM_QUERIED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_INSTRUMENT_STATUS_LOG, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RSP_USER_PASSWORD_UPDATE, wxCommandEvent);
// The fund-password change answer (business id 3), posted to the password-change window.
wxDECLARE_EVENT(wxEVT_PLATFORM_ACCOUNTPWDUPDATE, wxCommandEvent);

// A key event made by the input-activity hook, handled like the toolkit's char hook.
wxDECLARE_EVENT(wxEVT_KEY_HOOK, wxKeyEvent);

// Result of a pop-up message window at its end: id = its ResultID, int = 1 when OK was pressed.
wxDECLARE_EVENT(wxEVT_POPMSG_RESULT, wxCommandEvent);
// The updater asks the window to close without asking (int = 0x9821); unhandled: a forced close.
wxDECLARE_EVENT(wxEVT_UPDATER_CLOSE_REQUEST, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_INSTRUMENT_MARGINRATE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_INSTRUMENT_COMMISSIONRATE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RTN_DEPTHMARKETDATA, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QUOTGRID_ENTER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_QUOT_DEPTHMARKETDATA, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RSP_QRY_POSITION, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RSP_QRY_POSITIONDETAIL, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RSP_QRY_POSITIONCOMBDETAIL, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RSP_QRY_MARGINRATE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RTN_TRADE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RTN_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RTN_EXECORDER, wxCommandEvent);

// The account service pages and the bank-transfer windows.
// Relabel from the language table (nothing sends it yet; the pages react to it).
wxDECLARE_EVENT(wxEVT_LANGUAGE_CHANGED, wxCommandEvent);
// A copied settlement package (32); the statement page and the statement history dialog.
wxDECLARE_EVENT(wxEVT_SETTLEMENT_INFO, wxCommandEvent);
// A copied bank-transfer package (44 to 47, 49 to 51).
wxDECLARE_EVENT(wxEVT_TRANSFER_RSP, wxCommandEvent);
// Copied password-change answers (2 and 3).
wxDECLARE_EVENT(wxEVT_USER_PASSWORD_UPDATE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_TRADING_ACCOUNT_PASSWORD_UPDATE, wxCommandEvent);
// The new trading day's queries are in (a rollover while logged in): lists of instruments take
// the day's instruments again.
wxDECLARE_EVENT(wxEVT_TRADING_DAY_STARTED, wxCommandEvent);
// The day's trades were replayed after the initial queries (their commissions computed with the
// rates known by then): the trade records read them again.
wxDECLARE_EVENT(wxEVT_TRADES_RECALCULATED, wxCommandEvent);
