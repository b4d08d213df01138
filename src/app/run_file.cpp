/*
 * Converts a recorded run between a RunFile, its line-based text and the gzip file on disk, and
 * derives the seed that ties a run to an account. Writing goes from FormatRun through Gzip to
 * WriteRunData; reading goes back through Gunzip to ParseRun, with limits on both the packed and
 * the unpacked size. The text is a magic line, a header of named values, a blank line, then input
 * lines with the checks mixed in. FormatRun and ParseRun must change together, since each header
 * line that one writes is looked up by name and word count in the other.
 */
#include "app/run_file.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <system_error>
#include <utility>

#include "platform/core/file_text.h"
#include "platform/core/portability.h"
#include "platform/core/sha256.h"

namespace zo {

namespace {

// Doubles and floats as the hexadecimal digits of their bits: exact, and read the same way under
// every locale and C library.
std::string Bits(double v) { return fmt::format("{:016x}", BitCast<std::uint64_t>(v)); }
// Eight digits, zero-padded, because ParseBits insists on the full width: 1.0f is written as
// 3f800000.
std::string Bits(float v) { return fmt::format("{:08x}", BitCast<std::uint32_t>(v)); }

// Succeeds only when the whole text is the number: "12x", "+5", " 5" and a value too large for T
// all fail. After a failure `out` may still have changed, as "12x" leaves 12 in it, so callers
// must go by the result.
template <class T>
bool ParseInt(std::string_view text, T& out, int base = 10) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out, base);
    return result.ec == std::errc() && result.ptr == end;
}

// The fixed width of 16 digits rejects a shortened or cut value, which would otherwise read as a
// different number. `out` is set only on success.
bool ParseBits(std::string_view text, double& out) {
    std::uint64_t bits = 0;
    if (text.size() != 16 || !ParseInt(text, bits, 16)) return false;
    out = BitCast<double>(bits);
    return true;
}

bool ParseBits(std::string_view text, float& out) {
    std::uint32_t bits = 0;
    if (text.size() != 8 || !ParseInt(text, bits, 16)) return false;
    out = BitCast<float>(bits);
    return true;
}

// The words are views into `line`, not copies, so the text behind it must outlive them. Runs of
// spaces and tabs separate words, and a line of nothing else gives an empty list.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The state is padded to 16 digits because ParseCheck refuses any other length; `over` is written
// as 0 or 1 for the same reason.
std::string FormatCheck(const RunCheck& c) {
    return fmt::format("check {} {} {} {} {} {} {:016x}\n", c.frame, c.result.score, c.result.coins, c.result.waves,
                       c.result.kills, c.result.over ? 1 : 0, c.state);
}

// The caller has already matched w[0] with "check". On failure `c` may be partly filled and must
// be dropped.
bool ParseCheck(const std::vector<std::string_view>& w, RunCheck& c) {
    std::int32_t over = 0;
    if (w.size() != 8 || !ParseInt(w[1], c.frame) || !ParseInt(w[2], c.result.score) ||
        !ParseInt(w[3], c.result.coins) || !ParseInt(w[4], c.result.waves) || !ParseInt(w[5], c.result.kills) ||
        !ParseInt(w[6], over) || (over != 0 && over != 1) || w[7].size() != 16 || !ParseInt(w[7], c.state, 16))
        return false;
    c.result.over = over == 1;
    return true;
}

// A header value is one word of printable ASCII (a value with a space would read back as another).
bool IsWord(std::string_view v) {
    if (v.empty()) return false;
    for (const char ch : v)
        if (ch <= ' ' || ch > '~') return false;
    return true;
}

// The frame number of an input line ("frame N ..."), or -1.
std::int64_t FrameOfLine(const std::vector<std::string_view>& w) {
    std::int64_t frame = -1;
    if (w.size() >= 2 && w[0] == "frame" && ParseInt(w[1], frame)) return frame;
    return -1;
}

}  // namespace

// The newlines keep the parts apart, so account "ab" with session "c" hashes differently from "a"
// with "bc". The prefix, the order and the separators are part of the format: a change to one of
// them gives other seeds, and bound runs recorded before it would no longer match.
std::uint64_t BoundRunSeed(std::string_view account, std::string_view session, std::string_view nonce) {
    std::string text = "zeltaorvo-run-seed\n";
    text.append(account).append("\n").append(session).append("\n").append(nonce);
    const Sha256Digest digest = Sha256(text);
    std::uint64_t seed = 0;
    // Takes the first 8 bytes of the digest with the first as the highest, whatever the machine's
    // byte order: bytes 01 02 start the seed as 0x0102.
    for (std::size_t i = 0; i < 8; ++i) seed = seed << 8 | digest[i];
    return seed;
}

std::string NewRunNonce() {
    std::random_device random;
    // Two draws of 32 bits fill the 64. The first is widened before the shift, since shifting a
    // 32-bit value by 32 is undefined.
    const std::uint64_t n = std::uint64_t{random()} << 32 | random();
    return fmt::format("{:016x}", n);
}

// Capital letters are refused, so an id has one spelling; this matters because the seed is hashed
// from the text, not from its value. NewRunNonce gives this form.
bool IsRunId(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// One field other than "-" is enough, so a run that carries only part of a binding counts as bound
// and then fails the match below.
bool IsBoundRun(const RunFile& run) { return run.account != "-" || run.session != "-" || run.nonce != "-"; }

// An unbound run passes, as there is nothing to compare its seed with. A bound one needs all three
// fields in their proper form before the seed is worked out again from them.
bool RunSeedMatchesBinding(const RunFile& run) {
    if (!IsBoundRun(run)) return true;
    return IsWord(run.account) && run.account != "-" && IsRunId(run.session) && IsRunId(run.nonce) &&
           run.seed == BoundRunSeed(run.account, run.session, run.nonce);
}

std::string FormatRun(const RunFile& run) {
    // A value that is not one word is written as "-", so every header line keeps the word count
    // that ParseRun asks for. For account, session and nonce that is also the mark of an unbound
    // run.
    auto word = [](const std::string& v) { return IsWord(v) ? v : std::string("-"); };
    std::string out;
    out += kRunMagic;
    out += '\n';
    out += fmt::format("build {}\nversion {}\nseed {}\nship {}\n", word(run.build), word(run.version), run.seed,
                       word(run.ship));
    out += fmt::format("score {}\ncoins {}\nwaves {}\nkills {}\nover {}\nframes {}\n", run.result.score,
                       run.result.coins, run.result.waves, run.result.kills, run.result.over ? 1 : 0, run.frames);
    out += fmt::format("account {}\nsession {}\nnonce {}\n", word(run.account), word(run.session), word(run.nonce));
    out += fmt::format("played {}\ncontrol {}\nkeys {}\nads {}\n", word(run.played), word(run.control), word(run.keys),
                       word(run.ads));
    // The line is left out when no ship is owned, because ParseRun refuses an "owned" without a
    // value but accepts a header without the line.
    if (!run.owned.empty()) {
        out += "owned ";
        for (std::size_t i = 0; i < run.owned.size(); ++i) out += (i ? "," : "") + word(run.owned[i]);
        out += '\n';
    }
    out += fmt::format("start {}\nclock {}\nrealtime {}\ntimescale {}\n", run.startFrame, Bits(run.clock),
                       Bits(run.realtime), Bits(run.timeScale));
    out += fmt::format("screen {} {}\nsafe {} {} {} {}\n\n", run.width, run.height, Bits(run.safeArea.x),
                       Bits(run.safeArea.y), Bits(run.safeArea.width), Bits(run.safeArea.height));
    // The checks go in among the input lines, each after the input of its frame.
    std::size_t next = 0;
    // `input` walks over run.input and `next` over run.checks, which must be in rising order of
    // frame.
    std::string_view input = run.input;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        // A check is written just before the first line of a later frame. With a check at 60, the
        // lines "frame 60" and "frame 61" get it between them. A line that is not a frame line
        // counts as -1, so it does not pull a check forward.
        const std::int64_t frame = FrameOfLine(Words(line));
        while (next < run.checks.size() && frame > run.checks[next].frame) out += FormatCheck(run.checks[next++]);
        out += line;
        out += '\n';
        // The last line may lack its newline. Without this break `end + 1` would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    while (next < run.checks.size()) out += FormatCheck(run.checks[next++]);
    return out;
}

// Works in two passes: the first splits the text into header words, checks and input lines, the
// second looks up the header values by name. The order of the header lines is therefore free, and
// names that are not looked up are ignored. The header holds views into the caller's text, which
// stay valid although `text` itself is consumed. The seed's binding is not checked here; that is
// for RunSeedMatchesBinding.
std::optional<RunFile> ParseRun(std::string_view text, std::string* error) {
    auto fail = [&](std::size_t line, const std::string& why) -> std::optional<RunFile> {
        if (error) *error = line > 0 ? fmt::format("line {}: {}", line, why) : why;
        return std::nullopt;
    };
    RunFile run;
    std::map<std::string, std::vector<std::string_view>, std::less<>> header;
    std::size_t lineNumber = 0;
    bool inHeader = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        // Lines that end in CR LF read the same, and the input is kept with plain newlines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 1) {
            if (line != kRunMagic) return fail(0, "not a run file (it does not start with \"zeltaorvo-run 1\")");
            continue;
        }
        const std::vector<std::string_view> w = Words(line);
        if (inHeader) {
            // The first line without words ends the header. Later ones belong to the input and are
            // kept.
            if (w.empty()) {
                inHeader = false;
                continue;
            }
            // emplace leaves an existing entry alone and reports it, so a repeated name is an
            // error instead of one value silently winning.
            if (!header.emplace(std::string(w[0]), std::vector<std::string_view>(w.begin() + 1, w.end())).second)
                return fail(lineNumber, fmt::format("'{}' is given twice", VisibleText(w[0])));
            continue;
        }
        // Checks are taken out of the input, which undoes the mixing of FormatRun and leaves
        // run.input with the lines it had before.
        if (!w.empty() && w[0] == "check") {
            RunCheck check;
            if (!ParseCheck(w, check)) return fail(lineNumber, "a check needs a frame, five counts and a state");
            // Equal frames are refused as well: there is at most one check per frame, in the order
            // FormatRun relies on.
            if (!run.checks.empty() && check.frame <= run.checks.back().frame)
                return fail(lineNumber, "the checks are out of order");
            run.checks.push_back(check);
            continue;
        }
        run.input += line;
        run.input += '\n';
    }

    // Gives null both for a missing name and for a wrong number of words, so the callers below may
    // index the words they asked for without a further test.
    auto value = [&](std::string_view key, std::size_t words = 1) -> const std::vector<std::string_view>* {
        const auto it = header.find(key);
        return it != header.end() && it->second.size() == words ? &it->second : nullptr;
    };
    auto text1 = [&](std::string_view key, std::string& out) {
        const auto* v = value(key);
        if (!v || !IsWord((*v)[0])) return false;
        out = std::string((*v)[0]);
        return true;
    };
    auto int1 = [&](std::string_view key, auto& out) {
        const auto* v = value(key);
        return v && ParseInt((*v)[0], out);
    };
    for (const char* key : {"build", "version", "ship", "account", "played", "control", "keys", "ads"}) {
        // A name added to the list above needs its own branch here, or it would fall through to
        // run.ads.
        std::string* slot = std::string_view(key) == "build"     ? &run.build
                            : std::string_view(key) == "version" ? &run.version
                            : std::string_view(key) == "ship"    ? &run.ship
                            : std::string_view(key) == "account" ? &run.account
                            : std::string_view(key) == "played"  ? &run.played
                            : std::string_view(key) == "control" ? &run.control
                            : std::string_view(key) == "keys"    ? &run.keys
                                                                 : &run.ads;
        if (!text1(key, *slot)) return fail(0, fmt::format("the header has no {} (one word)", key));
    }
    // Runs recorded before games were bound have neither: they stay "-".
    for (const auto& [key, slot] : {std::pair{"session", &run.session}, std::pair{"nonce", &run.nonce}})
        if (header.contains(key) && !text1(key, *slot))
            return fail(0, fmt::format("the header's {} is not one word", key));
    if (header.contains("owned")) {
        const auto* owned = value("owned");
        if (!owned || !IsWord((*owned)[0])) return fail(0, "the header's owned ships are not one word");
        std::string_view list = (*owned)[0];
        // The loop below drops each comma together with the id before it, so "a," would end it
        // just like "a"; the trailing comma has to be caught first.
        if (list.back() == ',') return fail(0, "the header's owned ships end in a comma");
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            // A comma at 0 means an empty id, as in "a,,b" once "a," is gone. The count is tested
            // before adding, so a list of exactly kMaxRunOwnedShips ids still passes.
            if (comma == 0 || run.owned.size() == kMaxRunOwnedShips)
                return fail(
                    0, fmt::format("the header's owned ships are not up to {} ids between commas", kMaxRunOwnedShips));
            run.owned.emplace_back(list.substr(0, comma));
            list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
        }
    }
    // Read as a number first, so that values other than 0 and 1 are refused instead of turning
    // into true.
    std::int32_t over = 0;
    if (!int1("seed", run.seed)) return fail(0, "the header has no seed (a whole number)");
    if (!int1("score", run.result.score) || !int1("coins", run.result.coins) || !int1("waves", run.result.waves) ||
        !int1("kills", run.result.kills) || !int1("over", over) || (over != 0 && over != 1))
        return fail(0, "the header needs score, coins, waves, kills and over (whole numbers)");
    run.result.over = over == 1;
    if (!int1("frames", run.frames) || run.frames < 1)
        return fail(0, "the header needs the run's frames (a whole number, 1 or more)");
    if (!int1("start", run.startFrame) || run.startFrame < 0)
        return fail(0, "the header needs the start frame (a whole number)");
    const auto* clock = value("clock");
    const auto* realtime = value("realtime");
    const auto* scale = value("timescale");
    if (!clock || !realtime || !scale || !ParseBits((*clock)[0], run.clock) ||
        !ParseBits((*realtime)[0], run.realtime) || !ParseBits((*scale)[0], run.timeScale))
        return fail(0, "the header needs the start's clock, realtime and timescale (their bits in hexadecimal)");
    const auto* screen = value("screen", 2);
    const auto* safe = value("safe", 4);
    if (!screen || !ParseInt((*screen)[0], run.width) || !ParseInt((*screen)[1], run.height) || !safe ||
        !ParseBits((*safe)[0], run.safeArea.x) || !ParseBits((*safe)[1], run.safeArea.y) ||
        !ParseBits((*safe)[2], run.safeArea.width) || !ParseBits((*safe)[3], run.safeArea.height))
        return fail(0, "the header needs the screen (width and height) and its safe area");
    return run;
}

std::string Gzip(std::string_view data) {
    z_stream z{};
    // 15 + 16: a gzip wrapper around the deflate stream.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the result can have, so the single call with Z_FINISH
    // has room for the whole stream; the string is cut to the real size afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Inflates in pieces of 64 KiB and stops at `limit`, so a small file cannot unpack into unbounded
// memory. With prefixOnly, reaching the limit is a success that returns the first `limit` bytes;
// the gzip checksum at the end is then not reached.
std::optional<std::string> Gunzip(std::string_view data, std::size_t limit, std::string* error, bool prefixOnly) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {
        if (error) *error = "cannot start inflating";
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t got = sizeof buffer - z.avail_out;
        // Tested before appending, so `out` never exceeds the limit, and a text of exactly `limit`
        // bytes passes. With a limit of 4096 and a first piece of 65536 bytes, a prefix read keeps
        // 4096 and returns.
        if (out.size() + got > limit) {
            if (prefixOnly) {
                out.append(buffer, limit - out.size());
                inflateEnd(&z);
                return out;
            }
            inflateEnd(&z);
            if (error) *error = "its text is larger than " + FormatByteCount(limit);
            return std::nullopt;
        }
        out.append(buffer, got);
        // No output and no input left: more calls could add nothing. The status tells a stream
        // that was cut short from one that is corrupt.
        if (status == Z_OK && got == 0 && z.avail_in == 0) {
            status = Z_BUF_ERROR;  // the stream stops before its end
            break;
        }
    }
    inflateEnd(&z);
    // A prefix read accepts a stream cut short as long as it gave some text, since the header may
    // be complete in it. Corrupt data met before the limit fails in both modes.
    if (status != Z_STREAM_END && !(prefixOnly && status == Z_BUF_ERROR && !out.empty())) {
        if (error) *error = "it is not a whole gzip stream";
        return std::nullopt;
    }
    return out;
}

bool WriteRunFile(const std::filesystem::path& path, const RunFile& run, std::string* error) {
    return WriteRunData(path, Gzip(FormatRun(run)), error);
}

// Writes beside the target and then renames, so a failed write leaves an earlier file at `path` as
// it was.
bool WriteRunData(const std::filesystem::path& path, std::string_view data, std::string* error) {
    std::filesystem::path temporary = path;
    // Appends to the whole name: "a.run" becomes "a.run.new". In the same folder the rename stays
    // within one file system.
    temporary += ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Flushed before the test, so buffered data that cannot be written shows up here. A failed
        // open is caught by the same test. The block then closes the file before it is renamed.
        file.flush();
        if (!file) {
            if (error) *error = "cannot write " + temporary.string();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        if (error) *error = "cannot write " + path.string() + ": " + renamed.message();
        // The clean-up has its own error code, so a failed removal does not replace the reason
        // already reported.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::optional<RunFile> ReadRunFile(const std::filesystem::path& path, std::string* error, bool headerOnly) {
    std::string data, why;
    if (!ReadFileText(path, kMaxRunFileBytes, data, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    // A header-only read unpacks at most 4096 bytes, so it is quick even for a long run; the
    // header has to fit in them.
    auto text = Gunzip(data, headerOnly ? 4096 : kMaxRunTextBytes, &why, headerOnly);
    if (!text) {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    }
    if (headerOnly) {
        // Only the header: up to its blank line.
        const std::size_t end = text->find("\n\n");
        // Keeps the blank line and drops what follows. The prefix may end in the middle of a check
        // line, which ParseRun would refuse. The run then has its header values, but no input and
        // no checks.
        if (end != std::string::npos) text->resize(end + 2);
    }
    auto run = ParseRun(*text, &why);
    if (!run) {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    }
    return run;
}

}  // namespace zo
