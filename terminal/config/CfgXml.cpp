/*
 * Moves settings values between memory and TinyXML elements, driven by arrays of CfgItemRef whose
 * kind says how the untyped value pointer is read. Loading finds an item's child or attribute by
 * name and hands its text to CfgSetFromText, which also records the origin; items not found keep
 * their value. Saving runs the other way through CfgValueToText, by default only for values that
 * CfgNeedSave accepts. CfgSaveElement collects them in a fresh element and swaps it in with
 * CfgReplaceElement, so the document must be written after that.
 */
#include "terminal/config/CfgXml.h"

#include <cstdio>
#include <cstring>

#include "terminal/util/PrivateFile.h"

std::string CfgValueToText(const CfgItemRef& item) {
    switch (item.kind) {
    case CfgKind::Int:
    case CfgKind::Color:
        // The cast relies on kind matching the type behind the pointer, as the CfgItem overloads
        // arrange. A colour read from "#FF8000" is written back as "33023", which ParseColorText
        // also accepts.
        return IntToText(*static_cast<int32_t*>(item.value));
    case CfgKind::Bool:
        return *static_cast<bool*>(item.value) ? "1" : "0";
    case CfgKind::Char: {
        char c = *static_cast<char*>(item.value);
        return c ? std::string(1, c) : std::string();
    }
    case CfgKind::Text:
        return std::string(static_cast<char*>(item.value));
    }
    return std::string();
}

void CfgSetFromText(const CfgItemRef& item, const char* text, bool fromUserFile) {
    if (!text)
        text = "";
    switch (item.kind) {
    case CfgKind::Int:
        *static_cast<int32_t*>(item.value) = ParseIntText(text);
        break;
    case CfgKind::Color:
        *static_cast<int32_t*>(item.value) = ParseColorText(text);
        break;
    // Only numbers above 0 are true: "2" gives true, while "-1" and "true" give false, the latter
    // because it has no leading digits.
    case CfgKind::Bool:
        *static_cast<bool*>(item.value) = ParseIntText(text) > 0;
        break;
    case CfgKind::Char:
        *static_cast<char*>(item.value) = text[0];
        break;
    case CfgKind::Text:
        CopyFixedText(static_cast<char*>(item.value), item.capacity, text);
        break;
    }
    *item.origin = fromUserFile ? CFG_ORIGIN_USER : CFG_ORIGIN_SYSTEM;
}

const char* CfgElementText(const TiXmlElement* elem) {
    if (!elem)
        return nullptr;
    const char* t = elem->GetText();
    return t && *t ? t : nullptr;
}

void CfgLoadChildTexts(const TiXmlElement* elem, const CfgItemRef* items, size_t count, bool fromUserFile) {
    if (!elem)
        return;
    for (size_t i = 0; i < count; ++i) {
        const TiXmlElement* child = elem->FirstChildElement(items[i].name);
        if (!child)
            continue;
        const char* text = CfgElementText(child);
        // An empty child must be able to clear a text, but for a number it would read as 0 and
        // overwrite the value held so far.
        if (!text && items[i].kind != CfgKind::Text)
            continue;
        CfgSetFromText(items[i], text, fromUserFile);
    }
}

// InsertEndChild stores a clone of the node it is given, so the local child may be destroyed on
// return.
void CfgAddTextChild(TiXmlElement* parent, const char* name, const std::string& text) {
    TiXmlElement child(name);
    if (!text.empty())
        child.InsertEndChild(TiXmlText(text.c_str()));
    parent->InsertEndChild(child);
}

void CfgSaveChildTexts(TiXmlElement* elem, const CfgItemRef* items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Values loaded from the user file have the user origin, so they are written again even
        // when nothing changed them since.
        if (CfgNeedSave(items[i]))
            CfgAddTextChild(elem, items[i].name, CfgValueToText(items[i]));
    }
}

void CfgLoadAttributes(const TiXmlElement* elem, const CfgItemRef* items, size_t count, bool fromUserFile) {
    if (!elem)
        return;
    for (size_t i = 0; i < count; ++i) {
        const char* text = elem->Attribute(items[i].name);
        if (text)
            CfgSetFromText(items[i], text, fromUserFile);
    }
}

void CfgSaveAttributes(TiXmlElement* elem, const CfgItemRef* items, size_t count, bool all) {
    for (size_t i = 0; i < count; ++i) {
        if (all || CfgNeedSave(items[i]))
            elem->SetAttribute(items[i].name, CfgValueToText(items[i]).c_str());
    }
}

void CfgReplaceElement(TiXmlElement* root, const TiXmlElement& built) {
    if (!root)
        return;
    // The old element goes even when the built one is empty, so a record with nothing left to save
    // disappears from the document. Only the first child of that name is removed.
    if (TiXmlElement* old = root->FirstChildElement(built.Value()))
        root->RemoveChild(old);
    if (built.FirstAttribute() || built.FirstChild())
        root->InsertEndChild(built);
}

std::string CfgAttr(const TiXmlElement* elem, const char* name, const char* fallback) {
    const char* v = elem ? elem->Attribute(name) : nullptr;
    return v ? std::string(v) : std::string(fallback ? fallback : "");
}

bool CfgLoadElement(const TiXmlElement* root, const char* name, const CfgItemRef* items, size_t count,
                    bool fromUserFile, bool attributes) {
    if (!root)
        return false;
    const TiXmlElement* elem = root->FirstChildElement(name);
    if (!elem)
        return false;
    if (attributes)
        CfgLoadAttributes(elem, items, count, fromUserFile);
    else
        CfgLoadChildTexts(elem, items, count, fromUserFile);
    return true;
}

bool CfgSaveElement(TiXmlElement* root, const char* name, const CfgItemRef* items, size_t count, bool attributes) {
    if (!root)
        return false;
    TiXmlElement elem(name);
    if (attributes)
        CfgSaveAttributes(&elem, items, count);
    else
        CfgSaveChildTexts(&elem, items, count);
    CfgReplaceElement(root, elem);
    return true;
}

bool CfgSaveDocumentFile(TiXmlDocument& doc, const std::string& path) {
    // The user's settings and groups: readable by the user only.
    return qm_file::ReplacePrivateFile(path, [&](FILE* f) { return doc.SaveFile(f); });
}
