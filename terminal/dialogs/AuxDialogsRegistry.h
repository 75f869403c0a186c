// Hands the main window the makers of the auxiliary dialogs (terminal/shell/AuxDialogs.h).
#pragma once

// Sets the makers once; the program's link keeps this library through qm_AuxDialogsLinked,
// whose initialisation registers them at start-up.
void RegisterAuxDialogs();
extern int qm_AuxDialogsLinked;
