#pragma once

// The error domain and codes of Foundation's own failures, with the values the platform gives
// them, so that callers can tell the failures apart as they would on the original platform.
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

inline constexpr long NSFileNoSuchFileError = 4;
inline constexpr long NSFileReadUnknownError = 256;
inline constexpr long NSFileReadNoPermissionError = 257;
inline constexpr long NSFileReadNoSuchFileError = 260;
inline constexpr long NSFileWriteUnknownError = 512;
inline constexpr long NSFileWriteNoPermissionError = 513;
inline constexpr long NSFileWriteFileExistsError = 516;
inline constexpr long NSFileWriteOutOfSpaceError = 640;
