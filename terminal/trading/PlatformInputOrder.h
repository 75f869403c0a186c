// The platform's order input; its layout crosses to plug-ins and lives in shared/.
#pragma once
#include "shared/PlatformRecords.h"
