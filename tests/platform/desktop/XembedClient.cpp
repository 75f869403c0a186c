// A bare X11 window that speaks XEmbed as a GTK plug does: it announces _XEMBED_INFO, registers
// with the host double at position 3 (so the host embeds it), prints every XEmbed message it
// receives ("xembed <message>") and whether it holds the X focus ("focus in"), and asks its
// embedder for the focus on a button press, as a click into a plug does.
// XembedClient <host handle>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/PeerWindows.h"
#include "shared/PluginProtocol.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
    XStoreName(d, w, "XembedClient");
    const Atom info = XInternAtom(d, "_XEMBED_INFO", False);
    const long version[2] = {0, 1};
    XChangeProperty(d, w, info, info, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(version), 2);
    XSelectInput(d, w, ButtonPressMask | FocusChangeMask | StructureNotifyMask);
    XSync(d, False);
    std::printf("window %lu\n", w);
    std::fflush(stdout);

    qm::PeerWindow receiver([](const qm::PeerMessage&) { return int64_t(1); }, qm::PeerQueue{});
    PluginRegisterInfo reg;
    std::memset(&reg, 0, sizeof reg);
    std::strcpy(reg.AppID, "Xembed");
    reg.PluginWindow = static_cast<int32_t>(w);
    reg.DisplayPos = 3;
    reg.Version = plugin::kLibraryVersion;
    const std::string body = plugin::MakeBody(0, &reg, sizeof reg);
    qm::SendPeer(std::atoi(argv[1]), qm::PEER_WM_COPYDATA, static_cast<uint64_t>(receiver.Handle()), PLUSIN_CMD_REGISTER,
                 body.data(), static_cast<uint32_t>(body.size()));

    const Atom xembed = XInternAtom(d, "_XEMBED", False);
    Window embedder = 0;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == xembed) {
            if (e.xclient.data.l[1] == 0) embedder = static_cast<Window>(e.xclient.data.l[3]);
            std::printf("xembed %ld\n", e.xclient.data.l[1]);
        } else if (e.type == FocusIn) {
            std::printf("focus in\n");
        } else if (e.type == ButtonPress && embedder) {
            // A click into the plug: it asks its embedder for the focus.
            XEvent req;
            std::memset(&req, 0, sizeof req);
            req.xclient.type = ClientMessage;
            req.xclient.window = embedder;
            req.xclient.message_type = xembed;
            req.xclient.format = 32;
            req.xclient.data.l[0] = CurrentTime;
            req.xclient.data.l[1] = 3;
            XSendEvent(d, embedder, False, NoEventMask, &req);
            XFlush(d);
            std::printf("asked\n");
        }
        std::fflush(stdout);
    }
}
