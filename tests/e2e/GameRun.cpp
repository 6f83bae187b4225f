#include "GameRun.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string("environment variable ") + name + " is not set (run scripts/e2e.sh)");
    return value;
}

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The frame counter library: named by the environment, or the one built beside this program.
std::string FrameCounterLibrary()
{
    if (const char* named = std::getenv("GLIMMERFEN_FRAME_COUNTER"); named && *named)
        return named;
    return (fs::read_symlink("/proc/self/exe").parent_path() / "libglimmerfen_frame_counter.so").string();
}

} // namespace

Area WindowArea(const std::string& window)
{
    Area area;
    std::istringstream lines(Capture("xwininfo -id " + window + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        const int value = std::atoi(line.c_str() + colon + 1);
        if (key.find("Absolute upper-left X") != std::string::npos)
            area.x = value;
        else if (key.find("Absolute upper-left Y") != std::string::npos)
            area.y = value;
        else if (key.find("Width") != std::string::npos)
            area.width = value;
        else if (key.find("Height") != std::string::npos)
            area.height = value;
    }
    return area;
}

Launch LaunchUnderTest()
{
    const char* launch = std::getenv("GLIMMERFEN_LAUNCH");
    return launch && std::string(launch) == "native" ? Launch::Native : Launch::Wine;
}

Program ProgramUnderTest() { return {LaunchUnderTest(), Env("GLIMMERFEN_EXE")}; }

const char* Name(Launch launch) { return launch == Launch::Native ? "native" : "wine"; }

std::string Describe(const Rgb& c)
{
    // Streamed rather than joined with +: GCC 12 at -O3 warns (falsely) on the joined form.
    std::ostringstream text;
    text << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return text.str();
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Rgb Image::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {-1, -1, -1};
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Capture(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

Image Screenshot(const std::string& name)
{
    Image image;
    const bool path = name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0;
    image.path = path ? name : Env("GLIMMERFEN_E2E_OUT") + "/" + name + ".ppm";
    Capture("import -silent -window root -depth 8 " + ShellQuote(image.path) + " 2>/dev/null");
    std::ifstream file(image.path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    file >> magic >> image.width >> image.height >> maxValue;
    file.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) {
        image.width = image.height = 0;
        return image;
    }
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    file.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return image;
}

bool SaveScreenshot(const std::string& pngPath)
{
    int status = -1;
    Capture("import -silent -window root " + ShellQuote(pngPath) + " 2>/dev/null", &status);
    return status == 0;
}

namespace {

// The parent of a process, 0 once it is gone.
pid_t Parent(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: the fields are counted after its end.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 1));
    char state = 0;
    pid_t parent = 0;
    return fields >> state >> parent ? parent : 0;
}

// Whether the window's owner (its _NET_WM_PID, which SDL and Wine both set) is that process or
// one it started (script starts the program under a pseudo-terminal in a session of its own, so
// the process group would not do): a window of the same title that an earlier run left, still
// closing, is not.
bool OwnedBy(const std::string& window, pid_t process)
{
    pid_t pid = static_cast<pid_t>(std::atol(OwnerOf(window).c_str()));
    while (pid > 1 && pid != process)
        pid = Parent(pid);
    return pid == process;
}

} // namespace

std::vector<std::string> WindowsTitled(const std::string& title, bool onlyVisible)
{
    std::istringstream ids(Capture(std::string("xdotool search ") + (onlyVisible ? "--onlyvisible " : "") + "--name " +
                                   ShellQuote("^" + title + "$") + " 2>/dev/null"));
    std::vector<std::string> windows;
    for (std::string id; ids >> id;)
        windows.push_back(id);
    return windows;
}

std::string OwnerOf(const std::string& window)
{
    std::string owner = Capture("xdotool getwindowpid " + window + " 2>/dev/null");
    while (!owner.empty() && owner.back() == '\n')
        owner.pop_back();
    return owner;
}

std::optional<std::string> FindWindow(const std::string& title, pid_t owner, Launch launch)
{
    auto ours = [owner](const std::string& window) { return owner <= 0 || OwnedBy(window, owner); };
    std::string id;
    for (const std::string& mapped : WindowsTitled(title, true)) {
        if (ours(mapped))
            return mapped;
    }
    // SDL's message boxes type their title "UTF-8", which this xdotool cannot read; the X
    // server's own window tree names them all. Under Wine it would also name windows xdotool
    // rightly leaves out, so only the native runs look there.
    if (launch != Launch::Native)
        return std::nullopt;
    std::istringstream tree(Capture("xwininfo -root -tree 2>/dev/null"));
    const std::string quoted = " \"" + title + "\":";
    for (std::string line; std::getline(tree, line);) {
        const size_t at = line.find(quoted);
        if (at == std::string::npos)
            continue;
        std::istringstream fields(line.substr(0, at));
        if (!(fields >> id))
            continue;
        // xwininfo writes ids in hexadecimal, xdotool (and so every id compared with this one,
        // such as the window manager's active window) in decimal.
        char* end = nullptr;
        const unsigned long number = std::strtoul(id.c_str(), &end, 16);
        if (end == id.c_str() || *end)
            continue;
        id = std::to_string(number);
        if (Capture("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos && ours(id))
            return id;
    }
    return std::nullopt;
}

void PressReturnIn(const std::string& window, Launch launch)
{
    // Wine's boxes take the key sent to them; SDL's take only keys typed into the focused window.
    if (launch == Launch::Native)
        Capture("xdotool windowfocus --sync " + window + " key Return 2>/dev/null");
    else
        Capture("xdotool key --window " + window + " Return 2>/dev/null");
}

GameRun::GameRun(Options options) : options_(std::move(options))
{
    program_ = options_.program ? *options_.program : ProgramUnderTest();
    out_ = options_.out.empty() ? Env("GLIMMERFEN_E2E_OUT") : options_.out;
    fs::create_directories(out_);
    logPath_ = out_ + "/" + options_.name + ".log";
    fs::remove(FrameCountPath());
    std::string exe = program_.exe;
    if (!options_.folder.empty()) {
        folder_ = options_.folder;
    } else {
        folder_ = out_ + "/" + options_.name;
        fs::remove_all(folder_);
        fs::create_directories(folder_ + "/Shaders");
        std::ofstream(folder_ + "/config.ini") << options_.config;
        const std::string shaders = folder_ + "/Shaders";
        if (options_.prepareShaders) {
            options_.prepareShaders(shaders);
        } else {
            for (const auto& entry : fs::directory_iterator(Env("GLIMMERFEN_REPO") + "/Shaders"))
                fs::copy_file(entry.path(), shaders + "/" + entry.path().filename().string());
        }
        if (!options_.exeName.empty()) {
            const std::string copy = folder_ + "/" + options_.exeName;
            fs::copy_file(exe, copy, fs::copy_options::overwrite_existing);
            exe = copy;
            program_.exe = copy;
        }
    }

    const bool native = program_.launch == Launch::Native;
    // What the child needs is worked out here: after fork only async-signal-safe calls are sound.
    std::vector<std::string> argv;
    if (!options_.command.empty())
        argv = options_.command;
    else if (options_.underPseudoTerminal)
        // The console is the terminal the program runs in; script gives it one and keeps a copy.
        argv = {"script", "-qfec", native ? ShellQuote(exe) : "wine " + ShellQuote(exe), folder_ + "/console.txt"};
    else if (native)
        argv = {exe};
    else
        argv = {"wine", exe};
    std::vector<std::string> environment = options_.environment;
    environment.push_back("WINEDEBUG=" + options_.wineDebug);
    if (native) {
        environment.push_back("LD_PRELOAD=" + FrameCounterLibrary());
        environment.push_back("GLIMMERFEN_FRAME_COUNT=" + FrameCountPath());
    }
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Its own process group, so the run (wine and whatever it starts) can be ended as one.
        setpgid(0, 0);
        if (chdir(folder_.c_str()) != 0)
            _exit(126);
        for (std::string& setting : environment)
            putenv(setting.data());
        const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        const int none = ::open("/dev/null", O_RDONLY);
        if (none >= 0)
            dup2(none, STDIN_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid_ > 0)
        setpgid(pid_, pid_);
}

GameRun::~GameRun()
{
    if (pid_ > 0 && Running()) {
        kill(-pid_, SIGTERM);
        if (!WaitForExit(std::chrono::seconds(10))) {
            kill(-pid_, SIGKILL);
            WaitForExit(std::chrono::seconds(10));
        }
    }
}

bool GameRun::WaitForMainWindow(std::chrono::seconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end && Running()) {
        if (auto id = FindWindow("Glimmerfen", pid_, program_.launch)) {
            window_ = *id;
            Capture("xdotool mousemove --window " + window_ + " 50 50 2>/dev/null");
            return FocusWindow();
        }
        Pause(250);
    }
    return false;
}

namespace {

// The window the X server sends the keys to, as xdotool names windows (the top-level window of
// the focused one).
std::string FocusedWindow()
{
    std::istringstream id(Capture("xdotool getwindowfocus 2>/dev/null"));
    std::string window;
    id >> window;
    return window;
}

} // namespace

bool GameRun::FocusWindow()
{
    if (window_.empty())
        return false;
    constexpr int kAttempts = 10;
    for (int attempt = 1; attempt <= kAttempts && Running(); ++attempt) {
        if (FocusedWindow() == window_)
            return true;
        // windowactivate asks the window manager, and fails at once where there is none; a
        // window manager would undo a focus set behind its back. Each is bounded: --sync waits
        // for as long as the focus does not come.
        Capture("timeout 20 xdotool windowactivate --sync " + window_ + " >/dev/null 2>&1 || timeout 20 xdotool windowfocus --sync " +
                window_ + " >/dev/null 2>&1");
        if (FocusedWindow() == window_)
            return true;
        // Wine may still be setting its window up (and take the focus to where it was): ask
        // again once the game has drawn on.
        WaitForFrames(10, std::chrono::seconds(20));
    }
    std::cerr << "[GameRun] " << options_.name << ": window " << window_ << " never got the keyboard focus (it is on "
              << FocusedWindow() << ")" << std::endl;
    return false;
}

int GameRun::FramesPresented()
{
    if (program_.launch == Launch::Native) {
        // One byte per buffer swap (tests/e2e/frame-counter).
        std::error_code none;
        const auto size = fs::file_size(FrameCountPath(), none);
        framesPresented_ = none ? framesPresented_ : static_cast<int>(size);
        return framesPresented_;
    }
    // Wine's trace of IDXGISwapChain::Present (and Present1) under its dxgi channel.
    static const std::string kTrace = "swapchain_Present";
    std::ifstream file(logPath_, std::ios::binary);
    file.seekg(logScanned_);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    logScanned_ += static_cast<std::streamoff>(text.size());
    text = logCarry_ + text;
    size_t at = 0;
    while ((at = text.find(kTrace, at)) != std::string::npos) {
        ++framesPresented_;
        at += kTrace.size();
    }
    const size_t keep = std::min(text.size(), kTrace.size() - 1);
    logCarry_ = text.substr(text.size() - keep);
    return framesPresented_;
}

std::string GameRun::FrameCountPath() const { return logPath_ + ".frames"; }

pid_t GameRun::ProgramPid() const
{
    if (pid_ <= 0)
        return 0;
    // wine hands the .exe to a process of its own, script and a launcher start the program as
    // a child: the program's process is the one of the run whose command line names its file.
    std::string file = fs::path(program_.exe).filename().string();
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
        pid_t ancestor = pid;
        while (ancestor > 1 && ancestor != pid_)
            ancestor = Parent(ancestor);
        if (ancestor != pid_)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        // Only the program's own name counts, not the same name as an argument (script's command).
        const std::string first = line.substr(0, line.find('\0'));
        std::string own = fs::path(first).filename().string();
        std::replace(own.begin(), own.end(), '\\', '/');
        own = fs::path(own).filename().string();
        std::transform(own.begin(), own.end(), own.begin(), [](unsigned char c) { return std::tolower(c); });
        if (own == file)
            return pid;
    }
    return 0;
}

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

namespace {

// Tells a game that draws on, however slowly, from one that has stopped drawing.
class HangWatch {
public:
    HangWatch(int framesNow, std::chrono::seconds limit) : seen_(framesNow), limit_(limit) {}
    // False once no frame has been drawn for the whole limit.
    bool Drawing(int framesNow)
    {
        if (framesNow != seen_) {
            seen_ = framesNow;
            lastProgress_ = Clock::now();
        }
        return Clock::now() - lastProgress_ <= limit_;
    }

private:
    int seen_;
    std::chrono::seconds limit_;
    Clock::time_point lastProgress_ = Clock::now();
};

} // namespace

bool GameRun::WaitForFrames(int frames, std::chrono::seconds hangLimit)
{
    const int target = FramesPresented() + frames;
    HangWatch watch(framesPresented_, hangLimit);
    while (FramesPresented() < target) {
        if (!Running() || !watch.Drawing(framesPresented_))
            return false;
        Pause(20);
    }
    return true;
}

bool GameRun::WaitFor(const std::string& what, const std::function<bool(const Image&)>& condition, Image& last,
                      int frameBudget)
{
    const int budgetEnd = FramesPresented() + frameBudget;
    HangWatch watch(framesPresented_, kGenerousTimeout);
    int shot = 0;
    while (true) {
        last = Screenshot(options_.name + "-" + what + "-" + std::to_string(shot++ % 2));
        if (last.width > 0 && condition(last))
            return true;
        if (!Running() || FramesPresented() >= budgetEnd || !watch.Drawing(framesPresented_))
            return false;
        Pause(100);
    }
}

bool GameRun::WaitForOutput(const std::string& text, std::chrono::seconds hangLimit)
{
    HangWatch watch(FramesPresented(), hangLimit);
    while (Log().find(text) == std::string::npos) {
        if (!Running() || !watch.Drawing(FramesPresented()))
            return Log().find(text) != std::string::npos;
        Pause(200);
    }
    return true;
}

void GameRun::Xdotool(const std::string& arguments) { Capture("xdotool " + arguments + " 2>/dev/null"); }

void GameRun::HoldKeys(const std::string& keys, int frames)
{
    FocusWindow();
    Xdotool("keydown " + keys);
    WaitForFrames(frames);
    Xdotool("keyup " + keys);
}

std::optional<int> GameRun::QuitWithEscape()
{
    for (int attempt = 0; attempt < 5 && Running(); ++attempt) {
        HoldKeys("Escape", 4);
        WaitForFrames(60);   // returns as soon as the game has ended
    }
    return WaitForExit();
}

bool GameRun::Running()
{
    if (exitCode_ || pid_ <= 0)
        return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return done == 0;
}

std::optional<int> GameRun::WaitForExit(std::chrono::seconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Running() && Clock::now() < end)
        Pause(100);
    return exitCode_;
}

std::string GameRun::Log() const
{
    std::ifstream file(logPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> GameRun::MessageBoxTexts() const
{
    const std::string log = Log();
    std::vector<std::string> texts;
    if (program_.launch == Launch::Native) {
        // "Error: <text>" at the start of a line, then an empty line, per box; the text's own
        // line breaks stay in it.
        for (size_t at = log.find("Error: "); at != std::string::npos; at = log.find("Error: ", at + 1)) {
            const size_t end = log.find("\n\n", at);
            if ((at > 0 && log[at - 1] != '\n') || end == std::string::npos)
                continue;
            const std::string text = log.substr(at + 7, end - at - 7);
            texts.push_back(std::regex_replace(text, std::regex("\n"), "\\n"));
            at = end;
        }
        return texts;
    }
    const std::regex box(R"(MSGBOX_OnInit L"([^"]*)\")");
    for (std::sregex_iterator it(log.begin(), log.end(), box), end; it != end; ++it)
        texts.push_back((*it)[1]);
    return texts;
}

} // namespace e2e
