/*
 * Fills the exchange list once, at construction, from the XML document's nodes or else from seven
 * built-in ids.
 */
#include "terminal/refdata/ExchangeIDDef.h"

#include "terminal/util/MyXML.h"

namespace {

const char* const kDefaultExchangeIDs[] = {"SHFE", "CZCE", "DCE", "CFFEX", "INE", "SSE", "SZSE"};

}  // namespace

CExchangeIDDef::CExchangeIDDef() { Load("exchangeiddef.xml", false); }

CExchangeIDDef::CExchangeIDDef(const std::string& fileName, bool isAbsolute) { Load(fileName, isAbsolute); }

void CExchangeIDDef::Load(const std::string& fileName, bool isAbsolute) {
    // root (any name) / ExchangeIDs / ExchangeID source="future|stock" [name="..."] > id
    std::vector<CMyXML> nodes;
    CMyXML doc(fileName.c_str(), isAbsolute, false);
    if (doc.IsValid()) doc.GetChildNodes(nodes, "ExchangeID", nullptr, "ExchangeIDs");

    // An invalid document and one without matching nodes both take the defaults; nodes that are
    // all skipped below leave the list empty instead.
    if (nodes.empty()) {
        m_ExchangeIDs.assign(std::begin(kDefaultExchangeIDs), std::end(kDefaultExchangeIDs));
        return;
    }
    for (const CMyXML& node : nodes) {
        const std::string& id = node.GetContent();
        auto source = node.GetAttributes().find("source");
        // The source only has to be present and non-empty, its value is not compared; repeated ids
        // are kept.
        if (!id.empty() && source != node.GetAttributes().end() && !source->second.empty())
            m_ExchangeIDs.push_back(id);
    }
}
