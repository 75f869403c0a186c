/*
 * Holds the one host pointer, handed out by reference so that assigning to the call's result
 * registers or clears it.
 */
#include "terminal/shell/PluginHostLink.h"

IPluginHostLink*& PluginHostLink() {
    static IPluginHostLink* link = nullptr;
    return link;
}
