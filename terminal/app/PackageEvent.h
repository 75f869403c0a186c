// The package event lives in terminal/shell, where the account pages and dialogs reach it too.
#pragma once
#include "terminal/shell/PackageEvent.h"
