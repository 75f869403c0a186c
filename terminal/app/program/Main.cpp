// The terminal program: one application object of class MyApp.
#include "terminal/app/MyApp.h"

extern int qm_PicturesLinked;
// Keeps the pictures' registrations in the program.
int* const qm_keepPictures = &qm_PicturesLinked;
// Keeps the order list windows' registration in the module factory.
extern int qm_OrderListsLinked;
int* const qm_keepOrderLists = &qm_OrderListsLinked;
// Keeps the positions window's registration in the module factory.
extern int qm_PositionsLinked;
int* const qm_keepPositions = &qm_PositionsLinked;

wxIMPLEMENT_APP(MyApp);
