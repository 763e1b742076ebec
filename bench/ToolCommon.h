// SPDX-License-Identifier: GPL-3.0-or-later
// What the load tools share: the clock, ending with a message, and reading the command line.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace tool {

// The tool's name and usage line, for its messages; each tool sets them first thing.
inline const char *name = "";
inline const char *usageLine = "";

inline std::int64_t nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] inline void fail(const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", name, what.c_str());
    std::exit(2);
}

[[noreturn]] inline void usage()
{
    std::fprintf(stderr, "usage: %s\n", usageLine);
    std::exit(2);
}

inline double positiveNumber(const char *text)
{
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end || !(value > 0) || !std::isfinite(value))
        usage();
    return value;
}

inline int wholeNumber(const char *text, long lowest, long highest)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end || value < lowest || value > highest)
        usage();
    return int(value);
}

// The server's address; load is only ever put on this machine.
inline in_addr loopbackAddress(const std::string &text)
{
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
        usage();
    if ((ntohl(address.s_addr) >> 24) != 127)
        fail("the server address must lie in 127.0.0.0/8");
    return address;
}

// One option of a tool's command line: "--name value", or "--name" alone for a flag.
struct Option
{
    std::string_view name;
    std::function<void(const char *value)> take;
    bool flag = false;
};

// Reads every argument as one of the options; anything else, or a missing value, is a usage
// error.
inline void readOptions(int argc, char **argv, const std::vector<Option> &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view given = argv[i];
        const Option *option = nullptr;
        for (const Option &candidate : options) {
            if (candidate.name == given)
                option = &candidate;
        }
        if (!option || (!option->flag && i + 1 >= argc))
            usage();
        option->take(option->flag ? nullptr : argv[++i]);
    }
}

// Raises the soft limit of open files towards needed, at most to the hard limit.
inline void raiseDescriptorLimit(rlim_t needed)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < needed) {
        limit.rlim_cur = std::min(limit.rlim_max, needed);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace tool
