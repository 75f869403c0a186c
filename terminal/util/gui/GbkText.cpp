/*
 * Converts GBK bytes to wxString and back. Decoding tries the whole text first and falls back to a
 * byte-wise walk when that fails; encoding goes character by character. A process-wide flag
 * switches LanguageTextToWx alone to Big5.
 */
#include "terminal/util/gui/GbkText.h"

#include <atomic>
#include <cstring>

#include <wx/strconv.h>

namespace qm {
namespace {

const wxCSConv& Gbk()
{
    static const wxCSConv conv("GBK");
    return conv;
}

const wxCSConv& Big5()
{
    static const wxCSConv conv("BIG5");
    return conv;
}

std::atomic<bool> g_languageBig5{false};

// Byte by byte, for texts that do not convert whole: each byte that starts no character
// becomes '?', the rest converts as usual.
wxString GbkToWxLenient(const char* text, size_t len)
{
    wxString out;
    size_t i = 0;
    while (i < len) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += wxUniChar(b);
            ++i;
            continue;
        }
        if (i + 1 < len) {
            const unsigned char t = static_cast<unsigned char>(text[i + 1]);
            // Only a valid lead and trail byte are tried as a pair. For D6 20 the trail is out of
            // range, so D6 becomes '?' and the space is read next on its own.
            if (b >= 0x81 && b <= 0xFE && t >= 0x40 && t <= 0xFE && t != 0x7F) {
                const wxString pair(text + i, Gbk(), 2);
                if (pair.length() == 1) {
                    out += pair;
                    i += 2;
                    continue;
                }
            }
        }
        const wxString one(text + i, Gbk(), 1);
        out += one.length() == 1 ? one : wxString('?');
        ++i;
    }
    return out;
}

} // namespace

wxString GbkToWx(const char* text, size_t len)
{
    if (!text) return wxString();
    if (len == std::string::npos) len = std::strlen(text);
    else len = strnlen(text, len);
    wxString whole(text, Gbk(), len);
    // A failed conversion yields an empty string, so empty output from non-empty input means
    // failure.
    if (whole.empty() && len > 0) return GbkToWxLenient(text, len);
    return whole;
}

std::string WxToGbk(const wxString& text)
{
    std::string out;
    out.reserve(text.length() * 2);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        // Converting single characters limits a failure to the one GBK cannot hold.
        const wxString one(*it);
        const wxCharBuffer bytes = one.mb_str(Gbk());
        if (bytes.length() == 0 && !one.empty() && *it != 0) out += '?';
        else out.append(bytes.data(), bytes.length());
    }
    return out;
}

void SetLanguageTextBig5(bool big5) { g_languageBig5 = big5; }

wxString LanguageTextToWx(const std::string& text)
{
    if (g_languageBig5) return wxString(text.data(), Big5(), text.size());
    return GbkToWx(text);
}

} // namespace qm
