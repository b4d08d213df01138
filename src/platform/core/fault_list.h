#pragma once
/// The one syntax of the platforms' fault injection (--services-faults, --ads-faults): a
/// comma-separated list of entries, each a word ("no-fill") or a word and a value
/// ("open=fail", "latency=30"). Words and values are lower-case letters, digits and '-'.
/// Each platform says which words it knows and what their values mean.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zo {

struct FaultEntry {
    std::string name;
    /// Empty for a bare word.
    std::string value;
    bool operator==(const FaultEntry&) const = default;
};

/// Splits `text` into its entries. An empty text is an empty list. On a malformed entry returns
/// nothing and sets `error` to one line naming it.
std::optional<std::vector<FaultEntry>> ParseFaultList(std::string_view text, std::string* error);

/// A latency value: whole frames, 0 to 36000 (ten minutes). Nothing for anything else.
std::optional<std::int32_t> ParseLatencyFrames(std::string_view value);

}  // namespace zo
