/*
 * Chooses the vertical scroll bar policy of a multi-line text box by comparing the bar's least
 * height with the room inside the box's border and padding. The GTK calls are looked up once in
 * the running process and kept, so one that is missing makes each later call return false too. The
 * decision rests on the height passed in, not on the box's current size, so it must be made again
 * when that height changes.
 */
#include "platform/desktop/TextBoxScrollBar.h"

#include <dlfcn.h>

#include <cstdint>

#include <wx/textctrl.h>

namespace qm {

namespace {

template <typename F>
F Lookup(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// GtkBorder.
struct Border {
    // GTK fills this through a pointer, so the field order and the 16-bit width must match its own
    // struct.
    int16_t left, right, top, bottom;
};

// GtkPolicyType.
enum Policy { kAutomatic = 1, kExternal = 3 };

} // namespace

bool FitVerticalScrollBar(wxTextCtrl* box, int height) {
    if (!box || !box->IsMultiLine()) return false;
    using TypeGetter = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using GetBar = void* (*)(void*);
    using PreferredHeight = void (*)(void*, int*, int*);
    using GetContext = void* (*)(void*);
    using GetState = int (*)(void*);
    using GetBorder = void (*)(void*, int, Border*);
    using GetPolicy = void (*)(void*, int*, int*);
    using SetPolicy = void (*)(void*, int, int);
    static const auto scrolledType = Lookup<TypeGetter>("gtk_scrolled_window_get_type");
    static const auto isA = Lookup<IsA>("g_type_check_instance_is_a");
    static const auto getBar = Lookup<GetBar>("gtk_scrolled_window_get_vscrollbar");
    static const auto preferredHeight = Lookup<PreferredHeight>("gtk_widget_get_preferred_height");
    static const auto getContext = Lookup<GetContext>("gtk_widget_get_style_context");
    static const auto getState = Lookup<GetState>("gtk_style_context_get_state");
    static const auto getBorder = Lookup<GetBorder>("gtk_style_context_get_border");
    static const auto getPadding = Lookup<GetBorder>("gtk_style_context_get_padding");
    static const auto getPolicy = Lookup<GetPolicy>("gtk_scrolled_window_get_policy");
    static const auto setPolicy = Lookup<SetPolicy>("gtk_scrolled_window_set_policy");
    if (!scrolledType || !isA || !getBar || !preferredHeight || !getContext || !getState || !getBorder ||
        !getPadding || !getPolicy || !setPolicy)
        return false;
    // A multi-line box of this toolkit is a scrolled window around the text view.
    void* scrolled = box->GetHandle();
    if (!scrolled || !isA(scrolled, scrolledType())) return false;
    void* bar = getBar(scrolled);
    if (!bar) return false;
    int least = 0, natural = 0;
    preferredHeight(bar, &least, &natural);
    // The box's frame (a sunken border) takes its part of the height.
    void* context = getContext(scrolled);
    // Both stay zero without a style context, and the whole height then counts as room.
    Border border{}, padding{};
    if (context) {
        getBorder(context, getState(context), &border);
        getPadding(context, getState(context), &padding);
    }
    const int room = height - border.top - border.bottom - padding.top - padding.bottom;
    int horizontal = 0, vertical = 0;
    getPolicy(scrolled, &horizontal, &vertical);
    // With a least height of 40, a border of 1 and a padding of 2 on each side, a height of 46
    // leaves 40 and gives automatic, while 45 leaves 39 and gives external.
    const int wanted = room >= least ? kAutomatic : kExternal;
    // The setter takes both policies, so the horizontal one is handed back as it was read.
    if (vertical != wanted) setPolicy(scrolled, horizontal, wanted);
    return true;
}

} // namespace qm
