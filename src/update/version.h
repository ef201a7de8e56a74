// Semantic versions (MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]) and their order.
#pragma once

#include "lib/result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merova {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
  std::string build;                    // ignored by the order
  std::string text;                     // as parsed (without a leading "v")
};

// Parses `text`, accepting one leading "v". Fails with the reason, e.g.
// "unexpected character 'x' while parsing minor version number".
Result<SemVer> parse_semver(std::string_view text);

// Precedence order: build metadata is ignored, a pre-release sorts before
// its release.
std::strong_ordering compare_semver(const SemVer& a, const SemVer& b);

}  // namespace merova
