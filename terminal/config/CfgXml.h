// Reading and writing settings values as child texts or attributes of an element.
#pragma once
#include <cstddef>
#include <string>
#include <tinyxml.h>

#include "terminal/config/CfgValue.h"

enum class CfgKind { Int, Bool, Color, Char, Text };

// A reference to one CfgValue of a record, with the name it has in the file.
struct CfgItemRef {
    const char* name;
    CfgKind kind;
    void* value;
    size_t capacity; // texts only
    bool* modified;
    int32_t* origin;
};

inline CfgItemRef CfgItem(const char* name, CfgInt& v) {
    return CfgItemRef{name, CfgKind::Int, &v.value, 0, &v.modified, &v.origin};
}
inline CfgItemRef CfgColorItem(const char* name, CfgInt& v) {
    return CfgItemRef{name, CfgKind::Color, &v.value, 0, &v.modified, &v.origin};
}
inline CfgItemRef CfgItem(const char* name, CfgBool& v) {
    return CfgItemRef{name, CfgKind::Bool, &v.value, 0, &v.modified, &v.origin};
}
inline CfgItemRef CfgItem(const char* name, CfgChar& v) {
    return CfgItemRef{name, CfgKind::Char, &v.value, 0, &v.modified, &v.origin};
}
template <size_t N>
inline CfgItemRef CfgItem(const char* name, CfgText<N>& v) {
    return CfgItemRef{name, CfgKind::Text, v.value, N, &v.modified, &v.origin};
}

inline bool CfgNeedSave(const CfgItemRef& item) {
    return *item.modified || *item.origin == CFG_ORIGIN_USER;
}

// The text of a value in a file: integers and colours in decimal, flags "1"/"0",
// a character as a one-character text, texts as they are.
std::string CfgValueToText(const CfgItemRef& item);
// Sets the value from a file text and gives it the file's origin; the modified flag stays.
void CfgSetFromText(const CfgItemRef& item, const char* text, bool fromUserFile);

// Values kept as the texts of child elements. A child without text is passed over, except
// for texts, which an existing empty child sets to "".
void CfgLoadChildTexts(const TiXmlElement* elem, const CfgItemRef* items, size_t count, bool fromUserFile);
// Appends one child per value that needs saving.
void CfgSaveChildTexts(TiXmlElement* elem, const CfgItemRef* items, size_t count);
// Values kept as attributes: set only when the attribute exists.
void CfgLoadAttributes(const TiXmlElement* elem, const CfgItemRef* items, size_t count, bool fromUserFile);
void CfgSaveAttributes(TiXmlElement* elem, const CfgItemRef* items, size_t count, bool all = false);

// A whole record kept in one element below the root, as child texts or as attributes.
// Load: false when the root is null or the element is missing. Save: replaces the element.
bool CfgLoadElement(const TiXmlElement* root, const char* name, const CfgItemRef* items, size_t count,
                    bool fromUserFile, bool attributes);
bool CfgSaveElement(TiXmlElement* root, const char* name, const CfgItemRef* items, size_t count, bool attributes);
template <size_t N>
inline bool CfgLoadElement(const TiXmlElement* root, const char* name, const CfgItemRef (&items)[N],
                           bool fromUserFile, bool attributes = false) {
    return CfgLoadElement(root, name, items, N, fromUserFile, attributes);
}
template <size_t N>
inline bool CfgSaveElement(TiXmlElement* root, const char* name, const CfgItemRef (&items)[N], bool attributes = false) {
    return CfgSaveElement(root, name, items, N, attributes);
}

// Appends a child element holding a text.
void CfgAddTextChild(TiXmlElement* parent, const char* name, const std::string& text);
// The text of an element, or nullptr when it has none.
const char* CfgElementText(const TiXmlElement* elem);
// Removes the root's child of that name and attaches the built element when it is not empty.
void CfgReplaceElement(TiXmlElement* root, const TiXmlElement& built);
// Writes the document to a new file beside the path and renames it over the path, so a failed
// write never leaves a cut file behind; the file is readable by its owner only.
bool CfgSaveDocumentFile(TiXmlDocument& doc, const std::string& path);
// Attribute as text, or the fallback when it is missing.
std::string CfgAttr(const TiXmlElement* elem, const char* name, const char* fallback = "");
