/*
 * Finds and parses the XML descriptor that belongs to a plug-in program. The descriptor's path
 * comes from the program's path by text replacement alone, without looking at the disk. The reader
 * then resets the caller's record, fills it key by key and has the menu text turned into flag
 * bits.
 */
#include "terminal/pluginhost/PluginRegistry.h"

#include <cstdlib>

#include "terminal/util/XmlLoad.h"

std::string DescriptorPathOf(const std::string& exePath) {
    std::string path = exePath;
    bool replaced = false;
    // Folder names are changed too: /a.exe/b.exe becomes /a.xml/b.xml. The match is
    // case-sensitive, so b.EXE gets .xml appended.
    for (size_t at = path.find(".exe"); at != std::string::npos; at = path.find(".exe", at + 4)) {
        path.replace(at, 4, ".xml");
        replaced = true;
    }
    return replaced ? path : path + ".xml";
}

int32_t ParseMenuPosition(const std::string& text) {
    int32_t flags = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Unknown pieces are ignored, as is " Quote" with a leading blank. "None" discards flags
        // already gathered: "Quote,None" gives 0.
        if (piece == "MainMenu") flags |= kPluginMenuMain;
        else if (piece == "Quote") flags |= kPluginMenuQuote;
        else if (piece == "None") return 0;
        if (comma == std::string::npos) return flags;
        start = comma + 1;
    }
}

bool ReadPluginDescriptor(const std::string& path, PluginDescriptor& out) {
    out = PluginDescriptor();
    TiXmlDocument doc;
    if (qm::LoadXmlFile(doc, path, TIXML_ENCODING_UNKNOWN) != qm::XmlRead::Loaded) return false;
    const TiXmlElement* root = doc.FirstChildElement();
    if (!root) return false;
    // A key's text; false when the element is missing or has no text.
    auto text = [&](const char* key, std::string& value) {
        const TiXmlElement* e = root->FirstChildElement(key);
        const char* t = e ? e->GetText() : nullptr;
        if (!t) return false;
        value = t;
        return true;
    };
    std::string v;
    if (!text("APPID", out.APPID)) return false;
    if (!text("StartWhenRegist", v)) return false;
    out.StartWhenRegist = std::atoi(v.c_str()) > 0;
    if (text("MultiInstance", v)) out.MultiInstance = std::atoi(v.c_str()) == 1;
    if (text("NeedCurrentInstrumentID", v)) out.NeedCurrentInstrumentID = std::atoi(v.c_str()) == 1;
    if (!text("MenuPosition", v)) return false;
    out.MenuFlags = ParseMenuPosition(v);
    // On failure out keeps the keys read so far, so use it only after true.
    return text("MenuName", out.MenuName) && text("Summary", out.Summary) && text("Description", out.Description);
}
