// kvip-replay: plays recorded pointer traces through the shake engine and prints the shakes.
#include "Replay.hpp"
#include "TraceCsv.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kvip::replay;

constexpr auto& sensitivity = kvip::setting::sensitivity;

// The preset indices the settings allow, "0|1|2" or "0, 1 or 2".
std::string presetIndices(std::string_view between, std::string_view beforeLast) {
    std::string text;
    // Both this loop and the one in presetIndex run over the setting's own range, so the usage
    // text, the error message and the accepted values stay in step.
    for (auto index = sensitivity.minimum; index <= sensitivity.maximum; ++index) {
        if (index > sensitivity.minimum)
            text += index == sensitivity.maximum ? beforeLast : between;
        text += std::to_string(index);
    }
    return text;
}

// The preset an index names, written as presetIndices writes it.
std::optional<std::int64_t> presetIndex(std::string_view text) {
    for (auto index = sensitivity.minimum; index <= sensitivity.maximum; ++index) {
        // Text is compared rather than parsed, so "01", "+1" and " 1" are refused.
        if (text == std::to_string(index))
            return index;
    }
    return std::nullopt;
}

std::string usage() {
    return "usage: kvip-replay [--sensitivity " + presetIndices("|", "|") +
           "] [--min-distance POINTS] [--min-speed POINTS_PER_MS]\n"
           "                   [--time-window SECONDS] [--progress] TRACE.csv...\n"
           "Each trace is CSV with the header time,x,y,event (event: move, down, up, scroll, "
           "drag).\n";
}

constexpr int exitBadInput = 1;
constexpr int exitUsage = 2;

// What the command line asked for. The two thresholds stay optional until all arguments are read,
// because a preset given later must still fill in whichever one was not set.
struct Options {
    bool help = false;
    ReplaySettings settings;
    std::optional<double> minDistance;
    std::optional<double> minSpeed;
    std::vector<std::string> files;
};

// Thrown while parsing and caught in main, which prints the message with the usage text.
struct UsageError {
    std::string message;
};

std::optional<double> readDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Unlike a trace field, the text is not trimmed. Overflow such as 1e999 counts as an error
    // here, and the finite check turns away "inf" and "nan".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A finite option value that is not negative (and not zero unless allowed).
double optionNumber(std::string_view option, std::string_view text, bool zeroAllowed) {
    const auto value = readDouble(text);
    // The missing value is tested first, so the dereferences after it are reached only with a
    // number.
    if (!value || *value < 0 || (*value == 0 && !zeroAllowed))
        throw UsageError{std::string(option) + " needs a " +
                         (zeroAllowed ? "non-negative" : "positive") + " number, not \"" +
                         std::string(text) + "\""};
    return *value;
}

// Walks the arguments once, left to right, so a repeated option keeps its last value. Throws
// UsageError at the first argument it cannot accept.
Options parseOptions(int argc, char** argv) {
    Options options;
    auto preset = sensitivity.defaultValue;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Only a double dash marks an option: "-x" or a lone "-" is taken as a file name, and
        // after "--" so is everything else.
        if (optionsEnded || !arg.starts_with("--")) {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--progress") {
            options.settings.reportProgress = true;
            continue;
        }
        // Returns at once, before the check for files, so help works without a trace. A mistake
        // earlier on the command line is still reported instead.
        if (arg == "--help") {
            options.help = true;
            return options;
        }
        // Options with a value: "--name value" or "--name=value".
        std::string_view name = arg;
        std::string_view value;
        // With "--min-speed=2.5" the name is cut to "--min-speed" and the value is "2.5". An empty
        // value, as in "--min-speed=", is left for the option's own check to refuse.
        if (const auto equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
            // Takes the next argument whatever it looks like and steps past it, so the loop does
            // not read it again as a file or an option.
            value = argv[++i];
        } else {
            throw UsageError{std::string(arg) + " needs a value"};
        }
        if (name == "--sensitivity") {
            const auto index = presetIndex(value);
            if (!index)
                throw UsageError{"--sensitivity must be " + presetIndices(", ", " or ") +
                                 ", not \"" + std::string(value) + "\""};
            preset = *index;
        } else if (name == "--min-distance") {
            options.minDistance = optionNumber(name, value, true);
        } else if (name == "--min-speed") {
            options.minSpeed = optionNumber(name, value, true);
        } else if (name == "--time-window") {
            options.settings.timeWindow = optionNumber(name, value, false);
        } else {
            throw UsageError{"unknown option " + std::string(name)};
        }
    }
    if (options.files.empty())
        throw UsageError{"no trace file given"};
    // The preset chooses both thresholds; an explicit threshold overrides its half.
    const auto& thresholds = kvip::setting::presets[static_cast<std::size_t>(preset)];
    // With "--min-distance 50 --sensitivity 1" the distance is 50 and the speed comes from preset
    // 1, in whichever order the two are given.
    options.settings.parameters = {options.minDistance.value_or(thresholds.minDistance),
                                   options.minSpeed.value_or(thresholds.minSpeed)};
    return options;
}

// The trace's rows, or none after telling what is wrong on standard error.
std::optional<std::vector<TraceRow>> loadTrace(const std::string& file) {
    std::error_code ignored;
    // A directory may open like a file and fail only when read, so it is told apart first. The
    // error_code overload does not throw; if the check itself fails, opening the file reports the
    // problem.
    if (std::filesystem::is_directory(file, ignored)) {
        std::cerr << "kvip-replay: " << file << ": is a directory\n";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "kvip-replay: " << file << ": cannot open: " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    // Read as it arrives, so that a faulty line ends the reading of a pipe or a device at once.
    TraceCsvReader reader;
    std::string line;
    std::array<char, 65536> chunk;
    bool faulty = false;
    // The last, short read sets the fail state but still delivers bytes, so gcount decides whether
    // there is a chunk left to handle.
    while (!faulty && (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)) {
        std::string_view data(chunk.data(), static_cast<std::size_t>(in.gcount()));
        for (auto newline = data.find('\n'); !faulty && newline != std::string_view::npos;
             newline = data.find('\n')) {
            // line holds the start left over from earlier chunks. If one chunk ends in "0.5,1" and
            // the next begins "2,3,move\n", the reader gets "0.5,12,3,move".
            line.append(data.substr(0, newline));
            faulty = !reader.addLine(line);
            line.clear();
            data.remove_prefix(newline + 1);
        }
        // Keeps the unfinished tail for the next chunk; the size check after it stops the buffer
        // from growing without end on input that has no newline.
        line.append(data);
        // A line past the limit is faulty however it goes on.
        if (!faulty && line.size() > TraceCsvReader::maxLineBytes)
            faulty = !reader.addLine(line);
    }
    // Tells a real read error from the normal end of the file, before the leftover text could be
    // taken for a complete last line.
    if (in.bad()) {
        std::cerr << "kvip-replay: " << file << ": cannot read\n";
        return std::nullopt;
    }
    // The last line may lack its '\n'. The result can be ignored because finish returns any error
    // the reader has stored.
    if (!faulty && !line.empty())
        reader.addLine(line);
    auto parsed = std::move(reader).finish();
    if (const auto* error = std::get_if<TraceError>(&parsed)) {
        std::cerr << "kvip-replay: " << file << ':' << error->line << ": " << error->message
                  << '\n';
        return std::nullopt;
    }
    return std::get<std::vector<TraceRow>>(std::move(parsed));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "kvip-replay: " << error.message << '\n' << usage();
        return exitUsage;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    // Every file is read before any is played, so bad input never leaves a partial result.
    std::vector<std::vector<TraceRow>> traces;
    // The first file that cannot be loaded ends the program, and its message has already been
    // printed by loadTrace.
    for (const auto& file : options.files) {
        auto rows = loadTrace(file);
        if (!rows)
            return exitBadInput;
        // Pushed in file order, so traces[i] belongs to options.files[i] in the loop below.
        traces.push_back(std::move(*rows));
    }
    std::int64_t total = 0;
    for (std::size_t i = 0; i < traces.size(); ++i)
        total += replayTrace(traces[i], options.files[i], options.settings, std::cout);
    std::cout << "shakes: " << total << '\n';
    return 0;
}
