/*
 * Reads the service-ids JSON into a ServiceIds value, or returns nothing with a one-line error.
 * LoadServiceIds gets the file's text and hands it to ParseServiceIds, which checks the top level
 * and then has one reader for each of the two sections. The readers share small helpers that look
 * up and check members and throw Fault at the first problem, so no partly filled result gets out.
 * ParseServiceIds catches Fault and puts the file's name in front of its message.
 */
#include "services/service_ids.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/core/file_text.h"

namespace zo {

namespace {

using Json = nlohmann::json;

/// A fault in the file: the message names the member path.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(std::string_view where, std::string_view what) {
    throw Fault(std::string(where) + ": " + std::string(what));
}

// True for an empty text as well, so callers check the length themselves; the same holds for
// LowerHex.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool LowerHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// The publisher number of an ad unit "ca-app-pub-<16 digits>/<10 digits>", or nothing.
std::optional<std::string_view> AdPublisher(std::string_view unit) {
    constexpr std::string_view kPrefix = "ca-app-pub-";
    // The exact length, 11 + 16 + 1 + 10 = 38, is checked first, so the fixed positions used below
    // are in range: the slash is at index 27 and the last ten digits start at 28.
    if (unit.size() != kPrefix.size() + 16 + 1 + 10 || !unit.starts_with(kPrefix)) return std::nullopt;
    const std::string_view publisher = unit.substr(kPrefix.size(), 16);
    if (!AllDigits(publisher) || unit[kPrefix.size() + 16] != '/' || !AllDigits(unit.substr(kPrefix.size() + 17)))
        return std::nullopt;
    return publisher;
}

// The returned reference points into the parsed document and is valid only as long as that lives.
// Callers run OnlyMembers on the object first, so a value of the wrong kind is reported as such
// and not as a missing member.
const Json& Member(const Json& object, std::string_view parent, std::string_view name) {
    const auto it = object.find(std::string(name));
    if (it == object.end()) Fail(std::string(parent) + "." + std::string(name), "missing");
    return *it;
}

std::string Text(const Json& object, std::string_view parent, std::string_view name) {
    const Json& value = Member(object, parent, name);
    if (!value.is_string()) Fail(std::string(parent) + "." + std::string(name), "expected a text");
    return value.get<std::string>();
}

// Rejects unknown names but does not notice absent ones; those are caught later, when Member looks
// each one up.
void OnlyMembers(const Json& object, std::string_view parent, const std::set<std::string, std::less<>>& known) {
    if (!object.is_object()) Fail(parent, "expected an object");
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key())) Fail(std::string(parent) + "." + it.key(), "unknown member");
}

// GPGSIds::Members() drives both the set of allowed names and the filling of the fields through
// member pointers, so the two cannot drift apart.
GPGSIds ReadGameServices(const Json& object) {
    std::set<std::string, std::less<>> names;
    for (const auto& [name, member] : GPGSIds::Members()) names.emplace(name);
    OnlyMembers(object, "game_services", names);
    GPGSIds ids;
    for (const auto& [name, member] : GPGSIds::Members()) ids.*member = Text(object, "game_services", name);
    std::string why;
    // The text from Valid is joined straight after the dot, so it has to begin with the member's
    // name for the message to read as a path.
    if (!ids.Valid(&why)) throw Fault("game_services." + why);
    return ids;
}

AdUnitIds ReadAds(const Json& object) {
    OnlyMembers(object, "ads", {"in_game_banner", "game_over_revive_rewarded", "test_mode", "test_devices"});
    AdUnitIds ads;
    ads.InGameBannerId = Text(object, "ads", "in_game_banner");
    ads.GameOverReviveRewardedId = Text(object, "ads", "game_over_revive_rewarded");
    // Both publisher numbers are views into the strings held by ads, so those strings must not
    // change before the comparison below.
    const auto banner = AdPublisher(ads.InGameBannerId);
    if (!banner) Fail("ads.in_game_banner", "expected \"ca-app-pub-\", 16 digits, \"/\" and 10 digits");
    const auto rewarded = AdPublisher(ads.GameOverReviveRewardedId);
    if (!rewarded) Fail("ads.game_over_revive_rewarded", "expected \"ca-app-pub-\", 16 digits, \"/\" and 10 digits");
    if (*banner != *rewarded)
        Fail("ads.game_over_revive_rewarded", "has another publisher number than ads.in_game_banner");

    const Json& testMode = Member(object, "ads", "test_mode");
    if (!testMode.is_boolean()) Fail("ads.test_mode", "expected true or false");
    ads.TestMode = testMode.get<bool>();

    const Json& devices = Member(object, "ads", "test_devices");
    if (!devices.is_array()) Fail("ads.test_devices", "expected a list of texts");
    for (const Json& device : devices) {
        // The order matters: get<std::string>() on a value that is not a string throws the JSON
        // library's own exception, which the handler for Fault would not catch. An empty list
        // passes.
        if (!device.is_string() || device.get<std::string>().size() != 32 || !LowerHex(device.get<std::string>()))
            Fail("ads.test_devices", "expected 32 lowercase hexadecimal characters in each entry");
        ads.TestDevices.push_back(device.get<std::string>());
    }
    return ads;
}

}  // namespace

std::optional<ServiceIds> ParseServiceIds(std::string_view text, std::string_view fileName, std::string* error) {
    // With exceptions off, bad syntax gives a discarded value, which is turned into a Fault inside
    // the try so that it takes the same error path as the other faults.
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    try {
        if (doc.is_discarded()) throw Fault("not valid JSON");
        OnlyMembers(doc, "the file", {"game_services", "ads"});
        ServiceIds ids;
        ids.GameServices = ReadGameServices(Member(doc, "the file", "game_services"));
        ids.Ads = ReadAds(Member(doc, "the file", "ads"));
        return ids;
    } catch (const Fault& fault) {
        if (error) *error = std::string(fileName) + ": " + fault.what();
        return std::nullopt;
    }
}

std::optional<ServiceIds> LoadServiceIds(const std::filesystem::path& assetsDir, std::string* error) {
    const std::filesystem::path path = assetsDir / kServiceIdsFile;
    std::string text, why;
    if (!ReadFileText(path, kMaxAssetFileBytes, text, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return ParseServiceIds(text, path.string(), error);
}

}  // namespace zo
