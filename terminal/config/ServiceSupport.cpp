/*
 * Answers support queries through two process-wide function pointers; each query loads its pointer
 * once, so the pointer tested for null is also the one called.
 */
#include "terminal/config/ServiceSupport.h"

#include <atomic>

namespace {
std::atomic<ColumnSupportedFn> g_column{nullptr};
std::atomic<ModuleSupportedFn> g_module{nullptr};
} // namespace

void SetColumnSupportedHook(ColumnSupportedFn fn) {
    g_column.store(fn);
}

void SetModuleSupportedHook(ModuleSupportedFn fn) {
    g_module.store(fn);
}

bool IsCfgColumnSupported(int listId, int columnId) {
    ColumnSupportedFn fn = g_column.load();
    return fn ? fn(listId, columnId) : true;
}

bool IsCfgModuleSupported(int moduleId) {
    ModuleSupportedFn fn = g_module.load();
    return fn ? fn(moduleId) : true;
}
