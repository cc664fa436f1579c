#pragma once
// `pack preview`: pictures of what players will see, made without the
// client: the launcher, and the game window maximised and in its normal
// state at a chosen size.
#include <filesystem>
#include <vector>

class CClientConfig;

// Renders the deployment whose settings `config` has read into `folder`
// (made when missing): launcher.png, game-maximised.png (the window over a
// work area of width x height) and game-normal.png (the window at that
// size). Returns the files written. Throws std::runtime_error when a
// picture cannot be decoded or a file cannot be written.
std::vector<std::filesystem::path> WritePreview(CClientConfig& config, const std::filesystem::path& folder, int width,
                                                int height);
