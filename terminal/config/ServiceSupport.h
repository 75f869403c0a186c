// What the current trading service supports, asked by the settings managers. The service layer
// registers its answers (IsColumnSupported / IsModuleSupported of the current service); while
// nothing is registered every list column and every module counts as supported.
#pragma once

using ColumnSupportedFn = bool (*)(int listId, int columnId);
using ModuleSupportedFn = bool (*)(int moduleId);

void SetColumnSupportedHook(ColumnSupportedFn fn);
void SetModuleSupportedHook(ModuleSupportedFn fn);

bool IsCfgColumnSupported(int listId, int columnId);
bool IsCfgModuleSupported(int moduleId);
