#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Result.h"

// The per-user directories where state that outlives the process is kept, as the XDG base
// directory rules place them. Read from the environment on every call, so tests can point them
// at a temporary directory.
namespace xdg {

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path dataHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path stateHome();
// $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path cacheHome();
// $XDG_RUNTIME_DIR when it is set, absolute, a directory owned by this user and closed to others;
// else, as GLib's g_get_user_runtime_dir does, the user's cache directory (created with mode 0700
// when missing), which lies in the home directory where no other user can make it first. None when
// neither is a directory of this user's that no other user may write to.
std::optional<std::filesystem::path> runtimeDirectory();
// stateHome()/<the application's bundle identifier>, made ready by prepareUserDirectory. A failure
// with the reason when it cannot be had.
Result<std::filesystem::path> applicationStateDirectory();
// Creates the directory (and missing parents) with mode 0700 and checks that it is a directory
// owned by this user, not a link. False when that does not hold.
bool ensurePrivateDirectory(const std::filesystem::path& directory);
// For a directory of the user's own state in the user's own data or state home: creates it (and
// missing parents) with mode 0700; one that exists must be a directory of this user's, not a
// link, and is closed to others (mode 0700) when it was open to them. A failure says why the
// directory was refused.
Result<void> prepareUserDirectory(const std::filesystem::path& directory);
// Like ensurePrivateDirectory, but others may read it: it need only be this user's, not a link,
// and closed to writing by anyone else (mode without 022).
bool ensureUserDirectory(const std::filesystem::path& directory);

}  // namespace xdg
