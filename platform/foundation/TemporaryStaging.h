#pragma once

#include <cstddef>
#include <string_view>

// Work in progress in the application's temporary directory (NSFileManager::temporaryDirectory)
// lives under names of its own, so that what a process left there when it ended in the middle of
// the work can be found and removed: an item provider's delivery of a file, a copy on its way to
// its name.
namespace staging {

// A directory that holds one delivery of an item provider.
inline constexpr std::string_view kItemProviderPrefix = ".NSItemProvider-";
// A copy being written, renamed to its own name once whole.
inline constexpr std::string_view kPartialCopyPrefix = ".partial-";

// Removes every staging entry of the temporary directory, with whatever it holds; answers how many
// it removed. The directory is the user's own, shared by the user's processes of the application:
// call it only as the single running instance, while none of its own work is in progress (right
// after it became the instance, and at its end), when all there is was left by a process that is
// gone. Failures are logged with their reason.
std::size_t removeAbandoned();

}  // namespace staging
