// The terminal program: one application object of class MyApp.
#include "terminal/app/MyApp.h"

extern int qm_PicturesLinked;
// Keeps the pictures' registrations in the program.
int* const qm_keepPictures = &qm_PicturesLinked;
// Keeps the order list windows' registration in the module factory.
extern int qm_OrderListsLinked;
// External linkage: a const pointer of its own would be dropped, and the library's object with it.
extern int* const qm_keepOrderLists;
int* const qm_keepOrderLists = &qm_OrderListsLinked;
// Keeps the positions window's registration in the module factory.
extern int qm_PositionsLinked;
extern int* const qm_keepPositions;
int* const qm_keepPositions = &qm_PositionsLinked;
// Keeps the funds, trade record, instrument list and option board windows' registration.
extern int qm_FundViewsLinked;
extern int* const qm_keepFundViews;
int* const qm_keepFundViews = &qm_FundViewsLinked;

// Keeps the order entry window's registration as module 8101.
extern int qm_OrderEntryLinked;
extern int* const qm_keepOrderEntry;
int* const qm_keepOrderEntry = &qm_OrderEntryLinked;
// Keeps the local orders window's registration and the over-band box's services.
extern int qm_LocalOrderPanelsLinked;
extern int* const qm_keepLocalOrderPanels;
int* const qm_keepLocalOrderPanels = &qm_LocalOrderPanelsLinked;

extern int qm_QuotModuleLinked;
// Keeps the quotation window's registration as module 8100 in the program (a variable of
// external linkage, so that the reference stays and the linker takes the registration in).
extern int* qm_keepQuotModule;
int* qm_keepQuotModule = &qm_QuotModuleLinked;

// Keeps the auxiliary dialogs, whose library registers their makers with the main window.
extern int qm_AuxDialogsLinked;
extern int* const qm_keepAuxDialogs;
int* const qm_keepAuxDialogs = &qm_AuxDialogsLinked;
// Keeps the plug-in host, which registers itself with the main window's plug-in link.
extern int qm_PluginHostLinked;
extern int* qm_keepPluginHost;
int* qm_keepPluginHost = &qm_PluginHostLinked;
// Keeps the move and swap dialogs, which register their makers with the position list.
extern int qm_PositionOpsLinked;
extern int* qm_keepPositionOps;
int* qm_keepPositionOps = &qm_PositionOpsLinked;

wxIMPLEMENT_APP(MyApp);
