/*
 * Reads the saved update XML into a table of files with their digests, and supplies the tests that
 * go with it: version order, name rules, SHA-256 digests and an Ed25519 signature check.
 * ParseVersionXml fills the table all or nothing: Files and Parsed are set at its very end, so
 * Parsed tells a full description from a rejected one. Names pass IsSafeUpdateName before they
 * become keys, while UpdateLocalPath turns such a name into a path without testing it again. The
 * free functions keep no state and report failure as false or an empty string.
 */
#include "terminal/app/UpdateDescription.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "terminal/util/MyXML.h"
#include "terminal/util/Tools.h"

namespace qmupd {
namespace {

void Version4(const std::string& text, int v[4]) {
    v[0] = v[1] = v[2] = v[3] = 0;
    if (!text.empty()) ParseVersion4(text.c_str(), 0, &v[0], &v[1], &v[2], &v[3]);
}

// Capital letters fail here, so the caller lowers the attribute first. 64 digits are the 32 bytes
// of a SHA-256.
bool IsHexDigest(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string Lower(std::string s) {
    StringToLower(s);
    return s;
}

} // namespace

int CompareVersion(const std::string& a, const std::string& b) {
    int va[4], vb[4];
    Version4(a, va);
    Version4(b, vb);
    // The first differing part decides, compared as a number: 1, 10, 0, 0 ranks above 1, 9, 9, 9
    // because 10 is more than 9.
    for (int i = 0; i < 4; ++i) {
        if (va[i] > vb[i]) return 1;
        if (va[i] < vb[i]) return -1;
    }
    return 0;
}

std::string FormatVersion(const std::string& text) {
    int v[4];
    Version4(text, v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
    return buf;
}

bool IsSafeUpdateName(const std::string& name) {
    if (name.empty() || name.size() > 1000) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A leading, trailing or doubled separator gives an empty part, so "/a", "a/" and "a//b"
        // are all refused. The colon rule stops "C:".
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) return false;
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

std::string UpdateLocalPath(const std::string& programDir, const std::string& name) {
    std::string rel = name;
    for (char& c : rel)
        if (c == '\\') c = '/';
    // No separator is added after programDir, so it must already end in '/': "/opt/t/" and
    // "v2\a.bin" give "/opt/t/update/v2/a.bin".
    return programDir + "update/" + rel;
}

std::string UpdateFileNamePart(const std::string& name) {
    const size_t p = name.find_last_of("\\/");
    return p == std::string::npos ? name : name.substr(p + 1);
}

void UpdateDescription::ParseVersionXml(const std::string& path) {
    Clear();
    CMyXML doc(path.c_str(), true, false);
    if (!doc.IsValid()) return;
    // A return from here on leaves Parsed false, but texts already read stay filled, so callers
    // must go by Parsed.
    if (!doc.GetNodeContent(Version, "update", "version")) return;
    if (!doc.GetNodeContent(VersionMin, "update", "version_min")) return;
    if (!doc.GetNodeContent(VersionSvrPath, "update", "version_svrpath")) return;
    if (!doc.GetNodeContent(Note, "update", "note")) return;
    if (!VersionSvrPath.empty() && !IsSafeUpdateName(VersionSvrPath)) return;
    std::vector<CMyXML> nodes;
    doc.GetChildNodes(nodes, nullptr, "update", "ReplaceFiles");
    std::map<std::string, UpdateFileEntry> files;
    for (const CMyXML& n : nodes) {
        const std::string name = n.GetContent();
        auto it = n.GetAttributes().find("sha256");
        // One bad entry rejects the whole description. Entries gather in a local map, so Files is
        // still empty then.
        if (!IsSafeUpdateName(name) || it == n.GetAttributes().end() || !IsHexDigest(Lower(it->second))) return;
        const std::string key = VersionSvrPath.empty() ? name : VersionSvrPath + "\\" + name;
        UpdateFileEntry e;
        e.Sha256 = Lower(it->second);
        // For a repeated name emplace keeps the first entry and its digest.
        files.emplace(key, e);
    }
    Files.swap(files);
    Parsed = true;
}

std::string Sha256Hex(const void* data, size_t len) {
    unsigned char md[32];
    unsigned int mdLen = 0;
    if (!EVP_Digest(data, len, md, &mdLen, EVP_sha256(), nullptr) || mdLen != 32) return std::string();
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : md) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string Sha256HexOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without this test a read error partway would give the digest of a shortened content.
    if (in.bad()) return std::string();
    return Sha256Hex(content.data(), content.size());
}

bool VerifyDetachedSignature(const std::string& keyFile, const std::string& data, const std::string& signature) {
    FILE* f = std::fopen(keyFile.c_str(), "rb");
    if (!f) return false;
    EVP_PKEY* key = PEM_read_PUBKEY(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!key) return false;
    bool ok = false;
    if (EVP_PKEY_id(key) == EVP_PKEY_ED25519 && signature.size() == 64) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest type stays null because Ed25519 does its own hashing; OpenSSL takes the
        // message in a single call.
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1)
            ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                  reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return ok;
}

} // namespace qmupd
