/*
 * Lets the tool buttons of a toolbar take differing widths and closes a menu bar's open menus,
 * through GTK functions found in the running process. Both calls first fetch one shared table of
 * function pointers, then check the widget's GObject type before handing it to GTK. When either
 * step fails they return false and change nothing.
 */
#include "platform/desktop/ToolBarItems.h"

#include <dlfcn.h>

#include <wx/menu.h>
#include <wx/toolbar.h>

namespace qm {
namespace {

// The few GTK and GObject calls used, looked up in the running process.
struct Gtk {
    using TypeFn = unsigned long (*)();
    using IsAFn = int (*)(void*, unsigned long);
    using ChildFn = void* (*)(void*);
    using CountFn = int (*)(void*);
    using NthFn = void* (*)(void*, int);
    using SetBoolFn = void (*)(void*, int);
    using ActFn = void (*)(void*);
    TypeFn toolbarType, toolButtonType, menuShellType;
    IsAFn isA;
    ChildFn binChild;
    CountFn itemCount;
    NthFn nthItem;
    SetBoolFn setHomogeneous;
    ActFn menuShellCancel;

    static const Gtk* Get() {
        static const Gtk gtk = Load();
        // A single missing symbol makes this null for the whole run, so both public calls depend
        // on the full set.
        return gtk.ok() ? &gtk : nullptr;
    }
    bool ok() const {
        return toolbarType && toolButtonType && menuShellType && isA && binChild && itemCount && nthItem &&
               setHomogeneous && menuShellCancel;
    }
    bool IsA(void* object, TypeFn type) const { return object && isA(object, type()); }

private:
    template <class F>
    static F Find(const char* name) {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    static Gtk Load() {
        // The fields start without a value, so each needs its lookup here before ok() reads it.
        Gtk g;
        g.toolbarType = Find<TypeFn>("gtk_toolbar_get_type");
        g.toolButtonType = Find<TypeFn>("gtk_tool_button_get_type");
        g.isA = Find<IsAFn>("g_type_check_instance_is_a");
        g.binChild = Find<ChildFn>("gtk_bin_get_child");
        g.itemCount = Find<CountFn>("gtk_toolbar_get_n_items");
        g.nthItem = Find<NthFn>("gtk_toolbar_get_nth_item");
        g.setHomogeneous = Find<SetBoolFn>("gtk_tool_item_set_homogeneous");
        g.menuShellType = Find<TypeFn>("gtk_menu_shell_get_type");
        g.menuShellCancel = Find<ActFn>("gtk_menu_shell_cancel");
        return g;
    }
};

// The GtkToolbar of the wx toolbar: its widget, or the child of the box wx wraps it in.
void* NativeToolbar(const Gtk& gtk, wxToolBar* toolbar) {
    void* widget = toolbar ? toolbar->GetHandle() : nullptr;
    if (gtk.IsA(widget, gtk.toolbarType)) return widget;
    void* child = widget ? gtk.binChild(widget) : nullptr;
    return gtk.IsA(child, gtk.toolbarType) ? child : nullptr;
}

} // namespace

bool CompactTextTools(wxToolBar* toolbar) {
    const Gtk* gtk = Gtk::Get();
    void* bar = gtk ? NativeToolbar(*gtk, toolbar) : nullptr;
    if (!bar) return false;
    // The count is read once, which holds because the loop neither adds nor removes items.
    // Separators and other items that are not tool buttons fail the type test and keep their
    // setting.
    for (int i = 0, n = gtk->itemCount(bar); i < n; ++i) {
        void* item = gtk->nthItem(bar, i);
        if (gtk->IsA(item, gtk->toolButtonType)) gtk->setHomogeneous(item, 0);
    }
    return true;
}

bool CloseOpenMenus(wxMenuBar* bar) {
    const Gtk* gtk = Gtk::Get();
    void* shell = gtk && bar ? bar->GetHandle() : nullptr;
    // IsA answers false for null, so a missing bar and a bar without a widget both end here.
    if (!gtk || !gtk->IsA(shell, gtk->menuShellType)) return false;
    gtk->menuShellCancel(shell);
    return true;
}

} // namespace qm
