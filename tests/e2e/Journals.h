#pragma once
// Replaying a recorded session in a real program and reading its verdict, for the journal's own
// checks and for those across builds.
#include "Scene.h"
#include <optional>
#include <regex>
#include <string>

namespace e2e {

// The journal's last "Replay: ..." line in a console, without the terminal's control sequences.
inline std::string ReplayLine(const std::string& log)
{
    const std::string text = std::regex_replace(log, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "");
    std::smatch match;
    std::string last;
    for (auto at = text.cbegin(); std::regex_search(at, text.cend(), match, std::regex("Replay: [^\r\n]*"));
         at = match.suffix().first)
        last = match.str();
    return last;
}

inline bool AllDigestsMatch(const std::string& line)
{
    return std::regex_match(line, std::regex("Replay: [0-9]+ frames, all digests match"));
}

// A journal's path as the program reads it from config.ini: Wine's programs see drive Z:.
inline std::string JournalPathFor(Launch launch, const std::string& journal)
{
    if (launch == Launch::Native)
        return journal;
    std::string path = Capture("winepath -w " + ShellQuote(journal) + " 2>/dev/null");
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return path.empty() ? journal : path;
}

inline GameRun::Options ReplayOptions(const std::string& name, const std::string& journal, const std::string& keys,
                                      std::optional<Program> program = std::nullopt)
{
    GameRun::Options options;
    options.name = name;
    options.program = program;
    const Launch launch = program ? program->launch : LaunchUnderTest();
    options.config = std::string(kConfig) + "[journal]\nReplay=" + JournalPathFor(launch, journal) + "\n" + keys;
    options.underPseudoTerminal = true;
    return options;
}

struct Replayed {
    std::optional<int> exitCode;
    std::string line, log;
};

// Replays the journal through to its end.
inline Replayed Replay(const std::string& name, const std::string& journal, const std::string& keys = "Pace=max\n",
                       std::optional<Program> program = std::nullopt)
{
    GameRun run(ReplayOptions(name, journal, keys, program));
    Replayed replayed;
    // A minute replayed under Wine with both cores busy takes minutes: only a hang runs into this.
    replayed.exitCode = run.WaitForExit(std::chrono::seconds(1200));
    replayed.log = run.Log();
    replayed.line = ReplayLine(replayed.log);
    return replayed;
}

} // namespace e2e
