// The terminal program: one application object of class MyApp.
#include "terminal/app/MyApp.h"

extern int qm_PicturesLinked;
// Keeps the pictures' registrations in the program.
int* const qm_keepPictures = &qm_PicturesLinked;

extern int qm_QuotModuleLinked;
// Keeps the quotation window's registration as module 8100 in the program (a variable of
// external linkage, so that the reference stays and the linker takes the registration in).
extern int* qm_keepQuotModule;
int* qm_keepQuotModule = &qm_QuotModuleLinked;

wxIMPLEMENT_APP(MyApp);
