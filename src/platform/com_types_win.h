#pragma once
// Owners of BSTR and VARIANT values.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* text) : value_(SysAllocString(text)) {}
    // From bytes of the system ANSI code page.
    static Bstr FromAnsi(const char* text);
    ~Bstr() { SysFreeString(value_); }
    Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR Get() const { return value_; }
    BSTR* Put() {
        SysFreeString(std::exchange(value_, nullptr));
        return &value_;
    }
    BSTR Detach() { return std::exchange(value_, nullptr); }

private:
    BSTR value_ = nullptr;
};

// A VARIANT that clears itself.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    ~Variant() { VariantClear(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

// Bytes of the system ANSI code page from a BSTR (a URL, a page's text).
std::string AnsiFromBstr(BSTR text);
// The string a VARIANT holds, directly or by reference; empty otherwise.
BSTR BstrOf(const VARIANT* value);
