#include "platform/desktop/SharedPicture.h"

#include <dlfcn.h>

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/graphics.h>
#include <wx/region.h>

namespace qm {

namespace {

// cairo is not among the build's headers: its few calls are looked up in the toolkit the
// program already runs on.
struct Cairo {
    void* (*getTarget)(void*);
    void* (*similarImage)(void*, int, int, int);
    int (*surfaceStatus)(void*);
    void (*surfaceDestroy)(void*);
    void (*surfaceFlush)(void*);
    void* (*create)(void*);
    void (*destroy)(void*);
    void (*newPath)(void*);
    void (*save)(void*);
    void (*restore)(void*);
    void (*rectangle)(void*, double, double, double, double);
    void (*setSourceSurface)(void*, void*, double, double);
    void (*fill)(void*);

    bool ok() const {
        return getTarget && similarImage && surfaceStatus && surfaceDestroy && surfaceFlush && create &&
               destroy && newPath && save && restore && rectangle && setSourceSurface && fill;
    }
    static const Cairo* Get() {
        static const Cairo cairo = Load();
        return cairo.ok() ? &cairo : nullptr;
    }

private:
    template <typename F>
    static void Find(F& f, const char* name) {
        f = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
    }
    static Cairo Load() {
        Cairo c{};
        Find(c.getTarget, "cairo_get_target");
        Find(c.similarImage, "cairo_surface_create_similar_image");
        Find(c.surfaceStatus, "cairo_surface_status");
        Find(c.surfaceDestroy, "cairo_surface_destroy");
        Find(c.surfaceFlush, "cairo_surface_flush");
        Find(c.create, "cairo_create");
        Find(c.destroy, "cairo_destroy");
        Find(c.newPath, "cairo_new_path");
        Find(c.save, "cairo_save");
        Find(c.restore, "cairo_restore");
        Find(c.rectangle, "cairo_rectangle");
        Find(c.setSourceSurface, "cairo_set_source_surface");
        Find(c.fill, "cairo_fill");
        return c;
    }
};

constexpr int kFormatRgb24 = 1;  // CAIRO_FORMAT_RGB24, the format of a 24-bit wxBitmap

// The cairo context a DC draws with; null when it does not draw with cairo.
void* CairoOf(wxDC& dc) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || !gc->GetRenderer() || gc->GetRenderer()->GetName() != "cairo") return nullptr;
    return gc->GetNativeContext();
}

// Its rectangles as the path of a cairo context.
void AddRegion(const Cairo& c, void* cr, const wxRegion& region) {
    for (wxRegionIterator it(region); it; ++it) {
        const wxRect r = it.GetRect();
        c.rectangle(cr, r.x, r.y, r.width, r.height);
    }
}

} // namespace

SharedPicture::~SharedPicture() {
    if (m_surface) Cairo::Get()->surfaceDestroy(m_surface);
}

bool SharedPicture::Show(wxDC& paint, wxDC& drawn, const wxRegion& region) {
    const Cairo* c = Cairo::Get();
    void* cr = c ? CairoOf(paint) : nullptr;
    void* from = cr ? CairoOf(drawn) : nullptr;
    if (!from) return false;
    const wxSize size = drawn.GetSize();
    if (!m_surface || m_width < size.x || m_height < size.y) {
        if (m_surface) c->surfaceDestroy(m_surface);
        m_surface = nullptr;
        void* surface = c->similarImage(c->getTarget(cr), kFormatRgb24, size.x, size.y);
        if (!surface) return false;
        if (c->surfaceStatus(surface) != 0) {
            c->surfaceDestroy(surface);
            return false;
        }
        m_surface = surface;
        m_width = size.x;
        m_height = size.y;
    }
    // The drawn parts into the shared image (the library first waits, when it must, until the
    // display has done reading the image)...
    void* copy = c->create(m_surface);
    c->setSourceSurface(copy, c->getTarget(from), 0, 0);
    AddRegion(*c, copy, region);
    c->fill(copy);
    c->destroy(copy);
    c->surfaceFlush(m_surface);
    // ...and from there onto the window.
    c->save(cr);
    c->newPath(cr);
    AddRegion(*c, cr, region);
    c->setSourceSurface(cr, m_surface, 0, 0);
    c->fill(cr);
    c->restore(cr);
    return true;
}

} // namespace qm
