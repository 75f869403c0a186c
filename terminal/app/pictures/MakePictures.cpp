// Build-time tool: draws the program's pictures (login and confirmation backgrounds, the soft
// keyboard's background with its vertical Chinese prompt, the main icon, the check-box bitmaps)
// and writes them as a C++ source that registers each as a program resource.
//   MakePictures <output.cpp> <font file>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// Each channel moves from a to b in proportion to t: 18 to 8 at t = 0.5 gives 13. t has to stay
// within 0 to 1, because the cast to a byte does not clamp.
Rgb Mix(Rgb a, Rgb b, double t) {
    auto m = [t](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(std::lround(x + (y - x) * t));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// The loop bounds clip at the right and bottom edges and the inner test at the left and top, so a
// rectangle may reach outside the picture.
void Fill(wxImage& img, int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h && y < img.GetHeight(); ++y)
        for (int x = x0; x < x0 + w && x < img.GetWidth(); ++x)
            if (x >= 0 && y >= 0) img.SetRGB(x, y, c.r, c.g, c.b);
}

void VerticalGradient(wxImage& img, Rgb top, Rgb bottom) {
    for (int y = 0; y < img.GetHeight(); ++y) {
        // Dividing by the height less one makes the last row exactly the bottom colour; the
        // picture therefore needs at least two rows.
        Rgb c = Mix(top, bottom, double(y) / (img.GetHeight() - 1));
        for (int x = 0; x < img.GetWidth(); ++x) img.SetRGB(x, y, c.r, c.g, c.b);
    }
}

// Points outside the picture are dropped here, which is why DrawText and Circle do no clipping of
// their own. An opacity above 1 counts as 1.
void Blend(wxImage& img, int x, int y, Rgb c, double a) {
    if (x < 0 || y < 0 || x >= img.GetWidth() || y >= img.GetHeight() || a <= 0) return;
    Rgb old{img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)};
    Rgb n = Mix(old, c, a > 1 ? 1 : a);
    img.SetRGB(x, y, n.r, n.g, n.b);
}

// Draws UTF-32 text with FreeType, one glyph under the other when vertical.
void DrawText(wxImage& img, FT_Face face, int px, const std::u32string& text, int x, int y, bool vertical, Rgb c) {
    // A width of 0 tells FreeType to use the same size as the height.
    FT_Set_Pixel_Sizes(face, 0, px);
    int penX = x, penY = y;
    for (char32_t ch : text) {
        // A nonzero result is an error: that character is left out and the pen does not move.
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        const int ox = penX + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while picture rows count downwards.
        // Horizontal text takes y as its baseline; vertical text takes y as the top of the first
        // cell, so y = 2 with 17 pixels puts the first baseline at 19.
        const int oy = (vertical ? penY + px : penY) - g->bitmap_top;
        // The rendered glyph holds one coverage byte per pixel, used as opacity. Rows are pitch
        // bytes apart, which can be more than the width.
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col)
                Blend(img, ox + int(col), oy + int(row), c, g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0);
        // Vertical text steps by a fixed cell: at 17 pixels the nine characters of the keyboard
        // prompt take 19 each and end at 2 + 171 = 173, within the 185 rows. Horizontal text uses
        // the glyph's own advance, held in 64ths of a pixel.
        if (vertical) penY += px + 2;
        else penX += int(g->advance.x >> 6);
    }
}

void Circle(wxImage& img, int cx, int cy, int r, Rgb c) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            // Opacity falls off over the last half pixel, down to 0.5 at distance r. With r = 1
            // the centre is solid, its four direct neighbours are half covered and the diagonals,
            // at 1.41, are skipped.
            const double d = std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy)));
            if (d <= r) Blend(img, x, y, c, std::min(1.0, r - d + 0.5));
        }
}

// Encodes in memory through the wxImage handler of the given type, so main must have registered
// the handlers first.
std::vector<unsigned char> Encode(wxImage& img, wxBitmapType type) {
    wxMemoryOutputStream out;
    if (type == wxBITMAP_TYPE_JPEG) img.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    img.SaveFile(out, type);
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxImage LoginPicture(FT_Face face) {
    wxImage img(548, 318);
    VerticalGradient(img, {18, 52, 96}, {8, 24, 48});
    // A band for the controls, a title strip and a few rising bars as a quote motif.
    Fill(img, 0, 0, 548, 40, {12, 36, 70});
    for (int i = 0; i < 9; ++i) {
        // Heights run from 20 to 79 in a fixed, uneven pattern (20, 57, 34 and so on), so each
        // build draws the same bars. Each bar is centred on row 120.
        const int h = 20 + (i * 37) % 60;
        Fill(img, 24 + i * 16, 120 - h / 2, 10, h, i % 2 ? Rgb{200, 60, 60} : Rgb{60, 170, 90});
    }
    // White at 6 percent only lightens the gradient beneath the controls instead of hiding it.
    for (int y = 128; y < 300; ++y)
        for (int x = 170; x < 500; ++x) Blend(img, x, y, {255, 255, 255}, 0.06);
    DrawText(img, face, 26, U"Quillmarsh", 24, 58, false, {235, 240, 250});
    DrawText(img, face, 16, U"\u671F\u8D27\u4EA4\u6613\u7EC8\u7AEF", 26, 94, false, {190, 205, 230});
    return img;
}

wxImage KeyboardPicture(FT_Face face) {
    wxImage img(335, 185);
    for (int y = 0; y < 185; ++y)
        for (int x = 0; x < 335; ++x) {
            // The gradient runs diagonally. The largest x + y is 518 against a divisor of 520, so
            // the mix stays below 1.
            Rgb c = Mix({255, 140, 30}, {255, 225, 80}, double(x + y) / (335 + 185));
            img.SetRGB(x, y, c.r, c.g, c.b);
        }
    // 请用软键盘输入密码
    DrawText(img, face, 17, U"\u8BF7\u7528\u8F6F\u952E\u76D8\u8F93\u5165\u5BC6\u7801", 315, 2, true, {90, 30, 0});
    return img;
}

wxImage ConfirmationPicture() {
    wxImage img(899, 470);
    VerticalGradient(img, {255, 255, 240}, {236, 240, 226});
    Fill(img, 0, 0, 899, 6, {170, 140, 80});
    return img;
}

wxImage Icon() {
    wxImage img(32, 32);
    img.InitAlpha();
    // Everything starts transparent; only pixels of the disc below get an opacity.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) img.SetAlpha(x, y, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // With 32 pixels a side the centre lies between pixels 15 and 16, hence 15.5.
            const double d = std::hypot(x - 15.5, y - 15.5);
            if (d <= 15.5) {
                Rgb c = Mix({30, 90, 170}, {10, 40, 90}, y / 31.0);
                img.SetRGB(x, y, c.r, c.g, c.b);
                img.SetAlpha(x, y, static_cast<unsigned char>(std::min(1.0, 15.5 - d + 0.5) * 255));
            }
        }
    // A quill stroke.
    for (int i = 0; i < 18; ++i) Circle(img, 9 + i, 24 - i, 1, {250, 250, 255});
    return img;
}

wxImage CheckBox(bool checked) {
    wxImage img(13, 13);
    Fill(img, 0, 0, 13, 13, {255, 255, 255});
    for (int i = 0; i < 13; ++i) {
        img.SetRGB(i, 0, 28, 81, 128);
        img.SetRGB(i, 12, 28, 81, 128);
        img.SetRGB(0, i, 28, 81, 128);
        img.SetRGB(12, i, 28, 81, 128);
    }
    if (checked) {
        // Each point is the top of a three-pixel column. The lowest reaches row 10, clear of the
        // border on row 12.
        const int pts[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
        for (auto& p : pts) {
            img.SetRGB(p[0], p[1], 33, 161, 33);
            img.SetRGB(p[0], p[1] + 1, 33, 161, 33);
            img.SetRGB(p[0], p[1] + 2, 33, 161, 33);
        }
    }
    return img;
}

// The name becomes part of two C++ identifiers as well as the resource's name, so it must be a
// valid identifier and differ between calls. A line break goes before every 24th byte, starting
// with the first.
void Emit(FILE* f, const char* name, const char* type, const std::vector<unsigned char>& bytes) {
    std::fprintf(f, "static const unsigned char k_%s[] = {", name);
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(f, "%s%u,", i % 24 ? "" : "\n", bytes[i]);
    std::fprintf(f, "\n};\nstatic qm::ResourceRegistration r_%s(\"%s\", \"%s\", k_%s, sizeof(k_%s));\n\n", name, name,
                 type, name, name);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: MakePictures <output.cpp> <font file>\n");
        return 2;
    }
    wxInitializer init;
    wxInitAllImageHandlers();
    FT_Library ft;
    FT_Face face;
    // The font is opened only if FreeType started, since the second call needs its library handle.
    // Index 0 takes the first face of the font file.
    if (FT_Init_FreeType(&ft) || FT_New_Face(ft, argv[2], 0, &face)) {
        std::fprintf(stderr, "MakePictures: cannot open the font %s\n", argv[2]);
        return 1;
    }
    wxImage login = LoginPicture(face), keys = KeyboardPicture(face), bg2 = ConfirmationPicture(), icon = Icon(),
            on = CheckBox(true), off = CheckBox(false);
    // The source is written under a temporary name and renamed after closing, so a run that stops
    // halfway leaves no partial file under the output name.
    const std::string tmp = std::string(argv[1]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "// Generated by MakePictures at build time.\n#include \"terminal/config/ProgramPaths.h\"\n\n");
    Emit(f, "IDR_XML_LOGIN", "XML", Encode(login, wxBITMAP_TYPE_JPEG));
    Emit(f, "IDR_XML_KEYBG", "XML", Encode(keys, wxBITMAP_TYPE_JPEG));
    Emit(f, "IDR_XML_BG2", "XML", Encode(bg2, wxBITMAP_TYPE_JPEG));
    Emit(f, "ybICON_MAIN", "ICON", Encode(icon, wxBITMAP_TYPE_PNG));
    Emit(f, "ybBMP_CHECKBOX", "BMP", Encode(on, wxBITMAP_TYPE_BMP));
    Emit(f, "ybBMP_UNCHECKBOX", "BMP", Encode(off, wxBITMAP_TYPE_BMP));
    std::fprintf(f, "// Referenced by the program so that the registrations are linked in.\nint qm_PicturesLinked = 1;\n");
    std::fclose(f);
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    // A failed rename gives exit code 1, which lets the build stop; 2 is kept for wrong arguments.
    return std::rename(tmp.c_str(), argv[1]) == 0 ? 0 : 1;
}
