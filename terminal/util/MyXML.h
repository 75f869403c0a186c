// The program's own small XML reader and writer: elements, attributes, text, one declaration and
// "//" line comments. Texts keep GBK; a file with a UTF-8 byte-order mark is converted on load.
// Texts and attribute values are escaped on write ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
// "&#47;" for the second of two slashes, character references for blanks the reader would trim)
// and decoded on read. Names are written as they are, so a name that would not read back the
// same (one holding a "//" that is not an address's, an element name beginning or ending with
// "/") is refused: on reading, such an element fails like a broken one and such an attribute is
// passed over; writing it fails.
//
// Paths: an optional root name (null: no check; otherwise, "" too, it must equal the document
// element's name) and up to eight child names; the first null or empty name ends the path.
// Each step goes to the earliest inserted child of that name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CMyXML {
public:
    static const int MaxNodeLevel = 9; // elements nest at most 10 deep
    static const int MaxFileName = 1024;

    // A valid node with that name and content.
    explicit CMyXML(const char* name = "", const char* content = "");
    // Loads a document; a relative name is taken below the program folder. A missing file gives
    // an invalid document, or a valid empty one with emptyWhenMissing. Failures are logged.
    CMyXML(const char* fileName, bool isAbsolute, bool emptyWhenMissing);
    CMyXML(const CMyXML& other) = default;
    CMyXML& operator=(const CMyXML& other) = default;
    virtual ~CMyXML() = default;

    bool IsValid() const { return Valid; }
    const std::string& GetName() const { return Name; }
    const std::string& GetContent() const { return Content; }
    int32_t GetOrder() const { return Order; }
    const std::string& GetFileName() const { return FileName; }
    const std::map<std::string, std::string>& GetAttributes() const { return Attributes; }
    size_t GetChildCount() const { return Children.size(); }

    const CMyXML* FindNode(const char* root, const char* n1 = nullptr, const char* n2 = nullptr,
                           const char* n3 = nullptr, const char* n4 = nullptr, const char* n5 = nullptr,
                           const char* n6 = nullptr, const char* n7 = nullptr, const char* n8 = nullptr) const;
    CMyXML* FindNode(const char* root, const char* n1 = nullptr, const char* n2 = nullptr, const char* n3 = nullptr,
                     const char* n4 = nullptr, const char* n5 = nullptr, const char* n6 = nullptr,
                     const char* n7 = nullptr, const char* n8 = nullptr);
    // The node's content; out is emptied when the node is missing.
    bool GetNodeContent(std::string& out, const char* root, const char* n1 = nullptr, const char* n2 = nullptr,
                        const char* n3 = nullptr, const char* n4 = nullptr, const char* n5 = nullptr,
                        const char* n6 = nullptr, const char* n7 = nullptr, const char* n8 = nullptr) const;
    std::string GetNodeContentStr(const char* root, const char* n1 = nullptr, const char* n2 = nullptr,
                                  const char* n3 = nullptr, const char* n4 = nullptr, const char* n5 = nullptr,
                                  const char* n6 = nullptr, const char* n7 = nullptr, const char* n8 = nullptr) const;
    // An attribute of the node at the path; out is emptied when node or attribute is missing.
    bool GetAttr(const char* attrName, std::string& out, const char* root, const char* n1 = nullptr,
                 const char* n2 = nullptr, const char* n3 = nullptr, const char* n4 = nullptr, const char* n5 = nullptr,
                 const char* n6 = nullptr, const char* n7 = nullptr, const char* n8 = nullptr) const;
    std::string GetAttrStr(const char* attrName, const char* root, const char* n1 = nullptr, const char* n2 = nullptr,
                           const char* n3 = nullptr, const char* n4 = nullptr, const char* n5 = nullptr,
                           const char* n6 = nullptr, const char* n7 = nullptr, const char* n8 = nullptr) const;
    // Copies of the children named childName (all children for null or ""), in document order.
    void GetChildNodes(std::vector<CMyXML>& out, const char* childName, const char* root, const char* n1 = nullptr,
                       const char* n2 = nullptr, const char* n3 = nullptr, const char* n4 = nullptr,
                       const char* n5 = nullptr, const char* n6 = nullptr, const char* n7 = nullptr,
                       const char* n8 = nullptr) const;
    // (name, content) of every child, in document order.
    void GetAllChildNodes(std::vector<std::pair<std::string, std::string>>& out, const char* root,
                          const char* n1 = nullptr, const char* n2 = nullptr, const char* n3 = nullptr,
                          const char* n4 = nullptr, const char* n5 = nullptr, const char* n6 = nullptr,
                          const char* n7 = nullptr, const char* n8 = nullptr) const;

    // As FindNode; with create, missing steps are made as new last children, and a document
    // without a name takes the root name. parent (when not null) receives the holder of the node.
    CMyXML* GetOrCreateNode(bool create, CMyXML** parent, const char* root, const char* n1 = nullptr,
                            const char* n2 = nullptr, const char* n3 = nullptr, const char* n4 = nullptr,
                            const char* n5 = nullptr, const char* n6 = nullptr, const char* n7 = nullptr,
                            const char* n8 = nullptr);
    // Makes the path and puts a copy of node below it as the last child, replacing the earliest
    // child of the same name.
    bool SetNode(const CMyXML& node, const char* root, const char* n1 = nullptr, const char* n2 = nullptr,
                 const char* n3 = nullptr, const char* n4 = nullptr, const char* n5 = nullptr,
                 const char* n6 = nullptr, const char* n7 = nullptr, const char* n8 = nullptr);
    // Sets an attribute of this element.
    bool SetAttr(const char* attrName, const char* value);
    // SetNode, then Save; false without a file name.
    bool SetNodeAndSave(const CMyXML& node, const char* root, const char* n1 = nullptr, const char* n2 = nullptr,
                        const char* n3 = nullptr, const char* n4 = nullptr, const char* n5 = nullptr,
                        const char* n6 = nullptr, const char* n7 = nullptr, const char* n8 = nullptr);

    // Writes the document (declaration naming GB2312, CR LF lines, tab indents). The file is
    // replaced only when the whole document was written; no folders are created.
    bool SaveToFile(const char* fileName) const;
    bool Save() const;
    // Writes this node and its subtree at the given level.
    bool WriteNode(FILE* file, int level) const;

private:
    static const int kMaxPath = 8;
    typedef const char* PathNames[kMaxPath];

    const CMyXML* Resolve(const char* root, const PathNames& names) const;
    CMyXML* ResolveOrCreate(bool create, CMyXML** parent, const char* root, const PathNames& names);
    std::vector<const CMyXML*> SortedChildren() const;
    void Load(const char* fileName, bool isAbsolute, bool emptyWhenMissing);
    bool ParseNode(const std::string& text, size_t start, size_t& end, int level, std::string& error, bool& fatal);

    bool Valid = false;
    std::string Name;
    std::string Content;
    int32_t Order = 0;
    std::map<std::string, std::string> Attributes;
    std::multimap<std::string, CMyXML> Children;
    std::string FileName;
};

// Content as a decimal integer; false and 0 when missing.
bool GetXmlInt(int& out, const CMyXML& doc, const char* root, const char* name1, const char* name2 = nullptr);
// Content when it is a number ("-12", "12abc"), else (missing, empty, "-", "abc") the default.
int32_t GetXmlIntDef(const CMyXML& doc, const char* root, int32_t def, const char* name1,
                     const char* name2 = nullptr, const char* name3 = nullptr);
// TradeParam/WithdrawQuotaFactor below any root as a decimal, else the default.
double ReadWithdrawQuotaFactor(const CMyXML& doc, double def);
// "1" or "true" in any letter case; anything else and a missing node give false.
bool GetXmlBool(const CMyXML& doc, const char* root, const char* name1, const char* name2 = nullptr,
                const char* name3 = nullptr);
// Contents of the children of update/ReplaceFiles, in document order.
void ReadReplaceFiles(const CMyXML& doc, std::vector<std::string>& out);
