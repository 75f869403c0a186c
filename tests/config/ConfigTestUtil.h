// Temporary program folders for the configuration tests.
#pragma once
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ProgramPaths.h"

namespace cfgtest {

inline std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qmcfgXXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    char* dir = mkdtemp(buf.data());
    return dir ? std::string(dir) : std::string();
}

inline void RemoveTree(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..")
                continue;
            std::string p = dir + "/" + n;
            struct stat st;
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                RemoveTree(p);
            else
                unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A document between head and tail nested 40 000 levels deep, each level hiding two end tags in
// a comment: enough to overflow the stack of a recursive parser.
inline std::string DeepNesting(const std::string& head, const std::string& tail) {
    std::string s = head;
    for (int i = 0; i < 40000; ++i)
        s += "<a><!--</a></a>-->";
    for (int i = 0; i < 40000; ++i)
        s += "</a>";
    return s + tail;
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                out.push_back(n);
        }
        closedir(d);
    }
    return out;
}

// A program folder in a temp directory, with PrependProgramDir pointing at it, and a fresh
// configuration aggregate.
class ProgramDirFixture {
public:
    ProgramDirFixture() : m_dir(MakeTempDir()), m_scope(new qm::ScopedProgramDir(m_dir)) {
        CfgMgr::DestroyInstance();
    }
    ~ProgramDirFixture() {
        CfgMgr::DestroyInstance();
        m_scope.reset();
        RemoveTree(m_dir);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    void Write(const std::string& name, const std::string& text) const { WriteFile(Path(name), text); }
    std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
    const std::string& Dir() const { return m_dir; }

    // A minimal language table and a system file holding the given elements.
    void WriteLanguage(const std::string& extra = "") const {
        Write("language.csv", "DEFAULT_FONT,Font0\r\n" + extra);
    }
    void WriteSystem(const std::string& body) const { Write("syscfg.xml", "<GuiCfgInfo>" + body + "</GuiCfgInfo>"); }
    void WriteUser(const std::string& body) const { Write("usercfg.xml", "<GuiCfgInfo>" + body + "</GuiCfgInfo>"); }

private:
    std::string m_dir;
    std::unique_ptr<qm::ScopedProgramDir> m_scope;
};

} // namespace cfgtest
