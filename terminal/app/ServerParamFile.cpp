#include "terminal/app/ServerParamFile.h"

#include "terminal/shell/CurrentService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/XmlLoad.h"

namespace {

// The text of the element's first child when that child is a text node.
bool ElementText(const TiXmlElement* e, std::string& out) {
    const TiXmlNode* child = e->FirstChild();
    if (!child || !child->ToText()) return false;
    out = child->Value();
    return true;
}

// Decimal value of a text; 0 when it does not begin with a number.
int32_t DecimalOrZero(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text) return 0;
    return static_cast<int32_t>(v);
}

void ReadAddressList(const TiXmlElement* e, std::vector<std::string>& out) {
    for (const TiXmlElement* a = e->FirstChildElement(); a; a = a->NextSiblingElement()) {
        std::string text;
        ElementText(a, text);
        out.push_back(text);
    }
}

ServerGroup ReadGroup(const TiXmlElement* server, int32_t fileIndex) {
    ServerGroup g;
    g.CTPSimulate = 0;
    g.FileIndex = fileIndex;
    for (const TiXmlElement* e = server->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Value();
        if (name == "Name") ElementText(e, g.Name);
        else if (name == "BrokerID") ElementText(e, g.BrokerID);
        else if (name == "InvestorID") ElementText(e, g.InvestorID);
        else if (name == "CTPSimulate") {
            std::string text;
            g.CTPSimulate = ElementText(e, text) ? DecimalOrZero(text.c_str()) : 0;
        } else if (name == "Trading") ReadAddressList(e, g.Trading);
        else if (name == "MarketData") ReadAddressList(e, g.MarketData);
    }
    return g;
}


std::string ServerParamPath() {
    std::string path = "ServerParam.xml";
    PrependProgramDir(path);
    return path;
}

} // namespace

bool ReadServerParamFile(const std::string& path, ServerParamData& data) {
    TiXmlDocument doc;
    if (qm::LoadXmlFile(doc, path, TIXML_ENCODING_LEGACY) != qm::XmlRead::Loaded) return false;
    const TiXmlElement* root = doc.RootElement();
    if (!root) return false;
    data.current = DecimalOrZero(root->Attribute("current"));
    data.language = 2;
    int32_t servers = 0;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Value();
        if (name == "UniServer") ElementText(e, data.UniServer);
        else if (name == "VersionStr") ElementText(e, data.VersionStr);
        else if (name == "ProxyType") ElementText(e, data.ProxyType);
        else if (name == "ProxyAddr") ElementText(e, data.ProxyAddr);
        else if (name == "ProxyPort") ElementText(e, data.ProxyPort);
        else if (name == "ProxyUser") ElementText(e, data.ProxyUser);
        else if (name == "ProxyPwd") ElementText(e, data.ProxyPwd);
        else if (name == "Server") data.groups.push_back(ReadGroup(e, servers++));
    }
    return servers > 0;
}

bool WriteServerParamFile(const std::string& path, const ServerParamData& data) {
    TiXmlDocument doc;
    if (qm::LoadXmlFile(doc, path, TIXML_ENCODING_LEGACY) != qm::XmlRead::Loaded) return false;
    TiXmlElement* root = doc.RootElement();
    if (!root) return false;
    root->SetAttribute("current", data.current);
    root->SetAttribute("language", data.language);
    std::vector<TiXmlElement*> servers;
    for (TiXmlElement* e = root->FirstChildElement("Server"); e; e = e->NextSiblingElement("Server"))
        servers.push_back(e);
    for (const ServerGroup& g : data.groups) {
        // Only the group's own element, and only while it still bears the group's name: a group
        // renamed or added in memory has no element in the file.
        if (g.FileIndex < 0 || static_cast<size_t>(g.FileIndex) >= servers.size()) continue;
        TiXmlElement* server = servers[static_cast<size_t>(g.FileIndex)];
        const TiXmlElement* name = server->FirstChildElement("Name");
        std::string text;
        if (!name) continue;
        ElementText(name, text);
        if (text != g.Name) continue;
        TiXmlElement* investor = server->FirstChildElement("InvestorID");
        if (!investor) investor = server->InsertEndChild(TiXmlElement("InvestorID"))->ToElement();
        investor->Clear();
        if (!g.InvestorID.empty()) investor->InsertEndChild(TiXmlText(g.InvestorID));
    }
    TiXmlDeclaration* decl = doc.FirstChild() ? doc.FirstChild()->ToDeclaration() : nullptr;
    if (!decl) doc.InsertBeforeChild(doc.FirstChild(), TiXmlDeclaration("1.0", "GB2312", ""));

    // The file may hold the proxy password: a private temporary beside it, then a rename.
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    const bool saved = doc.SaveFile(f);
    const bool flushed = std::fflush(f) == 0 && ::fsync(fd) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!saved || !flushed || !closed || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool ReadWriteServerParam(bool read) {
    ServerParamData* data = CurrentServerParam();
    const std::string path = ServerParamPath();
    if (read) {
        if (data) return ReadServerParamFile(path, *data);
        ServerParamData scratch;
        return ReadServerParamFile(path, scratch);
    }
    if (data) WriteServerParamFile(path, *data);
    return false;
}
