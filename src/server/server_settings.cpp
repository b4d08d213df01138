/*
 * Builds the server's settings from the environment and the command line, or hands back an error
 * or a text to print. One table of options drives both sources and the help text, and each entry
 * carries the function that checks a value and stores it. The environment is applied first and the
 * flags after it, so a flag overwrites what a variable set. The URL files are opened last, once
 * the final file names are known. Settings are handed out only when every step has passed.
 */
#include "server/server_settings.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace zo::server {

namespace {

// One row of the option table. `name` has no leading dashes, as both the flag and the variable
// name are made from it. `apply` returns an empty string once it has stored the value, else the
// end of a sentence such as "wants ...", which the parser puts after the flag or variable name.
struct Option {
    const char* name;
    const char* argument;
    const char* help;
    std::function<std::string(ServerSettings&, const std::string&)> apply;
    bool repeatable = false;
};

// Makes the `apply` function for a whole-number option: the pointer to member says which field to
// set, and `low` and `high` are both allowed values. A refused text leaves the field as it was.
std::function<std::string(ServerSettings&, const std::string&)> Number(std::int32_t ServerSettings::*field,
                                                                       std::int32_t low, std::int32_t high) {
    return [field, low, high](ServerSettings& s, const std::string& text) -> std::string {
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end check refuses trailing text: "16k" parses as 16 but stops at the k. An empty
        // text, a leading space or plus sign, and a number too large for 32 bits fail through
        // `ec`.
        if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
            return "wants a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        s.*field = value;
        return {};
    };
}

// Accepts numeric addresses only, since inet_pton looks up no host names and takes no port. The
// buffer has 16 bytes because an IPv6 address, the larger of the two, needs them all.
bool IsAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// The table is built on the first call and shared from then on, so iterators from separate calls
// belong to the same vector. Its order is the order of the help text and of the environment
// checks. The defaults quoted in the help strings are plain text: change them together with the
// initial values in ServerSettings.
const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {"listen", "ADDR", "address to listen on (default 127.0.0.1; 0.0.0.0 or :: for every interface)",
         [](ServerSettings& s, const std::string& v) -> std::string {
             if (!IsAddress(v)) return "wants an IPv4 or IPv6 address";
             s.listen = v;
             return {};
         }},
        {"port", "N", "TCP port (default 8080; 0 picks a free one, see --port-file)",
         Number(&ServerSettings::port, 0, 65535)},
        {"port-file", "FILE", "write the port listened on to FILE once listening",
         [](ServerSettings& s, const std::string& v) -> std::string {
             s.portFile = v;
             return {};
         }},
        {"database-url-file", "FILE",
         "file holding the PostgreSQL connection URL or conninfo, password included (required)",
         [](ServerSettings& s, const std::string& v) -> std::string {
             s.databaseUrlFile = v;
             return {};
         }},
        {"redis-url-file", "FILE",
         "file holding the rank index's Redis URL, redis://[:PASSWORD@]HOST:PORT[/DB] (default: no rank index, "
         "ranks are read from PostgreSQL)",
         [](ServerSettings& s, const std::string& v) -> std::string {
             s.redisUrlFile = v;
             return {};
         }},
        {"threads", "N", "worker threads, the most requests served at once (default 16)",
         Number(&ServerSettings::threads, 1, 1024)},
        {"queue", "N", "connections waiting for a worker before new ones are refused with 503 (default 256)",
         Number(&ServerSettings::queue, 0, 100000)},
        {"db-pool", "N", "the most database connections (default 8)", Number(&ServerSettings::dbPool, 1, 1000)},
        {"db-timeout-ms", "N",
         "the most a database connect or statement may take before the request is answered 503 (default 1500)",
         Number(&ServerSettings::dbTimeoutMs, 100, 600000)},
        {"session-days", "N", "days a session token lives without use (default 180)",
         Number(&ServerSettings::sessionDays, 1, 3650)},
        {"keep-alive-seconds", "N", "how long an idle kept-alive connection stays open (default 5)",
         Number(&ServerSettings::keepAliveSeconds, 1, 300)},
        {"keep-alive-requests", "N", "requests served on one connection before it closes (default 100)",
         Number(&ServerSettings::keepAliveRequests, 1, 100000)},
        {"rate-address", "N", "requests per minute from one client address (default 600)",
         Number(&ServerSettings::rateAddress, 1, 1000000)},
        {"rate-account", "N", "requests per minute of one account (default 300)",
         Number(&ServerSettings::rateAccount, 1, 1000000)},
        {"rate-devices", "N", "new devices per hour from one client address (default 60)",
         Number(&ServerSettings::rateDevices, 1, 1000000)},
        {"db-wait-seconds", "N", "how long to wait for the database at start (default 30)",
         Number(&ServerSettings::dbWaitSeconds, 0, 3600)},
        {"trusted-proxy", "ADDR",
         "a proxy whose X-Forwarded-For names the client (repeatable; otherwise the peer's address counts)",
         [](ServerSettings& s, const std::string& v) -> std::string {
             if (!IsAddress(v)) return "wants an IPv4 or IPv6 address";
             s.trustedProxies.push_back(v);
             return {};
         },
         true},
        {"cors-origin", "ORIGIN", "a web origin (scheme://host[:port]) whose pages may call the API (repeatable)",
         [](ServerSettings& s, const std::string& v) -> std::string {
             if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) return "wants http://... or https://...";
             // The prefix check above guarantees that "//" is found. For https it stands at index
             // 6, so the search starts at 8, the first character of the host. Even a lone trailing
             // slash is refused, because the server compares origins as exact strings and browsers
             // send them without one.
             if (v.find_first_of("/ ", v.find("//") + 2) != std::string::npos) return "wants an origin, not a URL";
             s.corsOrigins.push_back(v);
             return {};
         },
         true},
    };
    return options;
}

// Maps an option name to its variable: "db-timeout-ms" becomes ZO_SERVER_DB_TIMEOUT_MS.
std::string EnvName(const char* name) {
    std::string env = "ZO_SERVER_";
    for (const char* p = name; *p; ++p) env += *p == '-' ? '_' : static_cast<char>(std::toupper(*p));
    return env;
}

// Splits at commas and drops empty items, so "a,,b" gives a and b. Spaces are kept: in "a, b" the
// second item starts with a space, which the address and origin checks refuse.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace

std::string ServerHelp() {
    std::ostringstream out;
    out << "Usage: zeltaorvo-server --database-url-file FILE [options]\n\n"
           "The game services server of Zelta Orvo: accounts, achievements, leaderboards and saved games\n"
           "over HTTP/1.1 and JSON (docs/services-api.md), kept in PostgreSQL. It applies its schema\n"
           "migrations at start, logs one JSON object per line to standard error, serves /healthz and\n"
           "/metrics, and on SIGTERM or SIGINT finishes the requests under way and exits 0.\n\n"
           "Options (each also read from the environment as ZO_SERVER_NAME; lists there are\n"
           "comma-separated):\n";
    for (const Option& o : Options()) {
        std::string head = std::string("  --") + o.name + " " + o.argument;
        // Help texts start at column 30: "  --port N" has 10 characters and gets 20 spaces. A
        // longer head gets one space, which also keeps the unsigned subtraction from wrapping.
        out << head << std::string(head.size() < 30 ? 30 - head.size() : 1, ' ') << o.help << '\n';
    }
    out << "  --help                      print this and exit\n"
           "  --version                   print the version and exit\n\n"
           "Exit codes: 0 stopped by a signal, 1 the database or the port cannot be used, 2 a bad option.\n";
    return out.str();
}

// Exactly one outcome is set on return: `settings`, `exitNow` with its output, or `error`. --help
// and --version return from inside the flag loop, so they need no database URL file.
SettingsParse ParseServerSettings(int argc, char** argv, char** environment) {
    SettingsParse result;
    ServerSettings s;
    std::map<std::string, std::string> env;
    for (char** e = environment; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        // Only the first '=' separates, so a value may contain more of them. If a name occurs
        // twice, emplace keeps the first.
        if (eq) env.emplace(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
    }
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (const Option& o : Options()) {
        const auto found = env.find(EnvName(o.name));
        // A variable that is set but empty counts as unset and leaves the default in place.
        if (found == env.end() || found->second.empty()) continue;
        // Only repeatable options are split, so a comma in a file name stays part of the name.
        for (const std::string& value : o.repeatable ? SplitList(found->second) : std::vector{found->second})
            if (std::string why = o.apply(s, value); !why.empty()) return fail(EnvName(o.name) + " " + why);
    }
    // A list given on the command line replaces the environment's.
    std::map<std::string, bool> seenList;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            result.exitNow = true;
            result.output = ServerHelp();
            return result;
        }
        if (arg == "--version") {
            result.exitNow = true;
            result.output = "zeltaorvo-server " ZO_SERVER_VERSION "\n";
            return result;
        }
        if (arg.rfind("--", 0) != 0) return fail("unexpected argument '" + arg + "' (see --help)");
        std::string value;
        bool hasValue = false;
        // With "--name=value" the value is taken from the same argument, even when it is empty;
        // `hasValue` keeps the next argument from being consumed in that case.
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const std::string name = arg.substr(2);
        const auto option =
            std::find_if(Options().begin(), Options().end(), [&](const Option& o) { return name == o.name; });
        if (option == Options().end()) return fail("unknown option " + arg + " (see --help)");
        if (!hasValue) {
            if (i + 1 >= argc) return fail(arg + " wants " + option->argument);
            value = argv[++i];
        }
        // Only the first use of a list flag clears the list; later uses append. With A,B in the
        // environment, two flags giving C and D leave C,D. A new repeatable option needs its own
        // clear line here, or its flags would add to the environment's list.
        if (option->repeatable && !seenList[name]) {
            seenList[name] = true;
            if (name == "trusted-proxy") s.trustedProxies.clear();
            if (name == "cors-origin") s.corsOrigins.clear();
        }
        if (std::string why = option->apply(s, value); !why.empty()) return fail(arg + " " + why);
    }
    if (s.databaseUrlFile.empty()) return fail("--database-url-file FILE is required (see --help)");
    std::ifstream file(s.databaseUrlFile);
    if (!file) return fail("cannot read the database URL file " + s.databaseUrlFile);
    // Only the first line counts. Trailing carriage returns and spaces are cut, so a file with
    // Windows line ends gives the same URL.
    std::getline(file, s.databaseUrl);
    while (!s.databaseUrl.empty() && (s.databaseUrl.back() == '\r' || s.databaseUrl.back() == ' '))
        s.databaseUrl.pop_back();
    if (s.databaseUrl.empty()) return fail("the database URL file " + s.databaseUrlFile + " is empty");
    // Redis is optional: without a file name `redisUrl` stays empty, and the server then runs
    // without a rank index. A file that is named but unreadable or empty is an error, not a silent
    // fallback.
    if (!s.redisUrlFile.empty()) {
        std::ifstream redis(s.redisUrlFile);
        if (!redis) return fail("cannot read the Redis URL file " + s.redisUrlFile);
        std::getline(redis, s.redisUrl);
        while (!s.redisUrl.empty() && (s.redisUrl.back() == '\r' || s.redisUrl.back() == ' ')) s.redisUrl.pop_back();
        if (s.redisUrl.empty()) return fail("the Redis URL file " + s.redisUrlFile + " is empty");
    }
    result.settings = std::move(s);
    return result;
}

}  // namespace zo::server
