// The terminal program: one application object of class MyApp.
#include "terminal/app/MyApp.h"

extern int qm_PicturesLinked;
// Keeps the pictures' registrations in the program.
int* const qm_keepPictures = &qm_PicturesLinked;

wxIMPLEMENT_APP(MyApp);
