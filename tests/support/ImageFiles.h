#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace talvorin::test {

// Writes a real PNG file of the given size in pixels (a solid colour) and answers its path.
std::filesystem::path writePNG(const std::filesystem::path& path, int width, int height);

// Writes a real JPEG (a solid colour); with an orientation (1 to 8), an EXIF block that states it,
// in big- or little-endian byte order.
std::filesystem::path writeJPEG(const std::filesystem::path& path, int width, int height,
                                std::optional<int> orientation = std::nullopt,
                                bool bigEndianEXIF = true);

// Writes a real BMP (a solid colour).
std::filesystem::path writeBMP(const std::filesystem::path& path, int width, int height);

// Writes an uncompressed 8-bit grey TIFF, with an orientation tag when given. With `fileBytes`
// larger than the image needs, the file is extended to that size as a hole (a sparse file), so a
// huge TIFF costs no disk.
std::filesystem::path writeTIFF(const std::filesystem::path& path, std::uint32_t width,
                                std::uint32_t height, std::optional<int> orientation = std::nullopt,
                                bool bigEndian = false, std::uint64_t fileBytes = 0);

// The committed image fixture of that name (tests/fixtures/images).
std::filesystem::path imageFixture(const char* name);

}  // namespace talvorin::test
