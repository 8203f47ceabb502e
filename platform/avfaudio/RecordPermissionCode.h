#pragma once

#include <cstdint>
#include <string_view>

// The record-permission values that both audio interfaces report: four-character codes read as
// big-endian 32-bit numbers.
namespace avfaudio {

constexpr std::uint32_t fourCharCode(std::string_view code) {
  std::uint32_t value = 0;
  for (char c : code.substr(0, 4)) value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

inline constexpr std::uint32_t kRecordPermissionUndetermined = fourCharCode("undt");
inline constexpr std::uint32_t kRecordPermissionDenied = fourCharCode("deny");
inline constexpr std::uint32_t kRecordPermissionGranted = fourCharCode("grnt");

static_assert(kRecordPermissionUndetermined == 0x756E6474);
static_assert(kRecordPermissionDenied == 0x64656E79);
static_assert(kRecordPermissionGranted == 0x67726E74);

}  // namespace avfaudio
