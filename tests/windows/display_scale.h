#pragma once
// The display's scale for a process of its own: the system reads the
// user's LogPixels value when a process starts, so a test sets it, starts
// the process that is to run at that scale, and puts it back. What it put
// back is noted in the registry first: a run ended between the two (killed
// at its time-out) leaves the note, and the next test program puts the
// value back at its start, before any of its tests reads it.
#include <windows.h>

#include <optional>

namespace display_scale {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";
constexpr wchar_t kNoteKey[] = L"Software\\GameClientTests";
constexpr wchar_t kNote[] = L"LogPixelsToPutBack";  // 0: there was no value
// Set in the environment of a process started at a scale (and so of the
// processes it starts): it must not put the value back at its start.
constexpr wchar_t kChildVariable[] = L"DISPLAY_SCALE_CHILD";

inline std::optional<DWORD> ReadDword(HKEY root, const wchar_t* key, const wchar_t* name) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD, &type, &value, &size) != ERROR_SUCCESS) return std::nullopt;
    return value;
}

inline bool WriteDword(const wchar_t* key, const wchar_t* name, DWORD value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value) == ERROR_SUCCESS;
}

// Puts LogPixels back as the note says, and removes the note.
inline void PutBackAsNoted() {
    std::optional<DWORD> noted = ReadDword(HKEY_CURRENT_USER, kNoteKey, kNote);
    if (!noted) return;
    if (*noted)
        WriteDword(kDesktopKey, kLogPixels, *noted);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kNoteKey, kNote);
}

// At a test program's start: a value left set by a run that was ended goes back.
inline void PutBackWhatAnEndedRunLeft() {
    if (!GetEnvironmentVariableW(kChildVariable, nullptr, 0)) PutBackAsNoted();
}

// The scale for the processes started while the object lives.
class Setting {
public:
    Setting() = default;
    ~Setting() { PutBack(); }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    bool Set(DWORD dpi) {
        if (!ReadDword(HKEY_CURRENT_USER, kNoteKey, kNote) &&
            !WriteDword(kNoteKey, kNote, ReadDword(HKEY_CURRENT_USER, kDesktopKey, kLogPixels).value_or(0)))
            return false;
        set_ = true;
        return WriteDword(kDesktopKey, kLogPixels, dpi);
    }
    void PutBack() {
        if (set_) PutBackAsNoted();
        set_ = false;
    }

private:
    bool set_ = false;
};

}  // namespace display_scale
