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

} // namespace

wxString GbkToWx(const char* text, size_t len)
{
    if (!text) return wxString();
    if (len == std::string::npos) len = std::strlen(text);
    else len = strnlen(text, len);
    return wxString(text, Gbk(), len);
}

std::string WxToGbk(const wxString& text)
{
    std::string out;
    out.reserve(text.length() * 2);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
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
