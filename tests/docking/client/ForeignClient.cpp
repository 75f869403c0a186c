// A small X client for the embedding tests: opens one window, prints its id and waits until it
// is killed or its window is destroyed.
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 160, 90, 0, BlackPixel(d, screen), 0x3070c0);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XSync(d, False);
    std::printf("%lu\n", static_cast<unsigned long>(w));
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == DestroyNotify) break;
    }
    XCloseDisplay(d);
    return 0;
}
