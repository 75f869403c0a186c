// The four-character verification code of the login dialog and its 45 x 20 picture.
#pragma once
#include <string>

#include <wx/bitmap.h>

class VerifyCode {
public:
    static constexpr const char* kAlphabet = "0123456789abcdefghjkmnpqrstuvwxy";

    // A new code from the C library generator, reseeded with the time plus rand(); digits only
    // when LogonVerify is 2.
    bool Generate();
    bool Render();
    bool Regenerate() { return Generate() && Render(); }

    const std::string& GetCode() const { return m_code; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

    // The typed code (trailing white space removed) equals the code, letter case aside.
    static bool Matches(const std::string& typed, const std::string& code);
    // Four characters of the alphabet's first n, from rand().
    static std::string Draw(int n);

private:
    wxBitmap m_bitmap;
    std::string m_code;
};
