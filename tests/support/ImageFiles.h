#pragma once

#include <filesystem>

namespace talvorin::test {

// Writes a real PNG file of the given size in pixels (a solid colour) and answers its path.
std::filesystem::path writePNG(const std::filesystem::path& path, int width, int height);

}  // namespace talvorin::test
