// Moved to the shell so that the dialogs below the application reach it too.
#pragma once
#include "terminal/shell/PackageEvent.h"
