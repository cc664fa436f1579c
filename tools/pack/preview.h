#pragma once
// `pack preview`: pictures of what players will see, made without the
// client: the launcher, the game window maximised and in its normal state
// at a chosen size, its server list panel open and the GM chat window.
#include <filesystem>
#include <string>
#include <vector>

class CClientConfig;

// Preview sizes: at least a pixel, at most what a picture viewer takes.
inline constexpr int kLargestPreview = 16384;
inline bool IsPreviewSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= kLargestPreview && height <= kLargestPreview;
}

struct PreviewFiles {
    std::vector<std::filesystem::path> written;
    struct NotWritten {
        std::string name;  // "launcher.png"
        std::string why;
    };
    std::vector<NotWritten> notWritten;
};

// Renders the deployment whose settings `config` has read into `folder`
// (made when missing): launcher.png, game-maximised.png (the window over a
// work area of width x height), game-normal.png (the window at that size),
// server-list.png (maximised, the panel open under its button) when the
// deployment has a server-list button, and gm-chat.png when it has a GM
// chat button; the game window's pictures only at a size IsPreviewSize
// takes. A deployment with faults gets every picture that can be
// made, the places of missing pictures marked; a picture that cannot be
// made at all (its background or sprite sheet is missing or broken) is
// named with the reason. Throws std::runtime_error when a file cannot be
// written.
PreviewFiles WritePreview(CClientConfig& config, const std::filesystem::path& folder, int width, int height);
