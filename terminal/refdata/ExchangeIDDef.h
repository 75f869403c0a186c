#pragma once
// The exchanges the terminal lists, read once from exchangeiddef.xml beside the program.

#include <string>
#include <vector>

class CExchangeIDDef {
public:
    CExchangeIDDef();
    // Reads another file (a name relative to the program's folder unless isAbsolute).
    CExchangeIDDef(const std::string& fileName, bool isAbsolute);

    void GetExchangeIDList(std::vector<std::string>& out) const { out = m_ExchangeIDs; }

private:
    void Load(const std::string& fileName, bool isAbsolute);

    std::vector<std::string> m_ExchangeIDs;
};
