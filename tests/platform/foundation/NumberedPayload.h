#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace talvorin::test {

// Payloads that name themselves: "payload <number>:" followed by a body whose length (1 to 12 000
// bytes, so that a payload may span several database pages) and content follow from the sequence
// and the number alone. A reader that finds a payload can rebuild the one written under its number
// and compare the two whole, so a torn or mixed value never passes for a written one.
inline std::string numberedPayload(std::uint64_t sequence, std::uint64_t number) {
  std::mt19937_64 generator(sequence ^ (number * 0x9E3779B97F4A7C15ull));
  const std::size_t length = 1 + generator() % 12000;
  std::string payload = "payload " + std::to_string(number) + ":";
  payload.reserve(payload.size() + length);
  for (std::size_t i = 0; i < length; ++i) {
    payload.push_back(static_cast<char>('!' + generator() % 94));
  }
  return payload;
}

// The number that a payload claims; none when it does not begin as numberedPayload's do.
inline std::optional<std::uint64_t> claimedPayloadNumber(std::string_view payload) {
  constexpr std::string_view kPrefix = "payload ";
  if (!payload.starts_with(kPrefix)) return std::nullopt;
  payload.remove_prefix(kPrefix.size());
  const auto colon = payload.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > 19) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : payload.substr(0, colon)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return number;
}

}  // namespace talvorin::test
