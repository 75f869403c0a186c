/*
 * Turns grouped product records into comma-separated lines, in the order of the groups and their
 * items, with substitutes for a missing name or class.
 */
#include "terminal/refdata/ProductInfoText.h"

#include <cstring>

#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/util/Tools.h"

std::string BuildProductInfoText(const std::vector<ExchangeProductInfoGroup>& groups)
{
    std::string text;
    for (const ExchangeProductInfoGroup& g : groups)
        for (const PlatformStru_ProductInfo& p : g.Items) {
            // A fixed-size field may be full without a terminating zero, so strnlen bounds the
            // read.
            const std::string id(p.ProductID, strnlen(p.ProductID, sizeof p.ProductID));
            // The long name is tried before the id.
            std::string name = p.ProductShortName[0]
                                   ? std::string(p.ProductShortName, strnlen(p.ProductShortName, sizeof p.ProductShortName))
                                   : std::string(p.ProductName, strnlen(p.ProductName, sizeof p.ProductName));
            if (name.empty()) name = id;
            // A comma would split the line's fields.
            for (char& c : name)
                if (c == ',') c = ' ';
            // A class byte of zero is written as '1', which keeps a NUL out of the text.
            text += name + "," + id + "," + GetPinyinInitials(name.c_str()) + "," +
                    std::string(1, p.ProductClass ? p.ProductClass : '1') + "\r\n";
        }
    return text;
}
