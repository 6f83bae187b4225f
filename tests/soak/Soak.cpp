// A long headless run with seeded random input: keys (the bound ones, R, F7 and the follow keys),
// mouse motion, wheel and buttons, controllers plugged and unplugged in the middle of a press,
// frame times from 0 to 5 s. After every frame it checks that no pose, velocity or matrix holds a
// NaN or an infinity and that every button shows what the input did to it; at the end, that the
// heap did not grow after the warm-up. The run is recorded, and the headless program then replays
// the journal at every pace, held and not: each must end by itself with every digest matching and
// keep nothing of its frames. Built with the sanitizers; prints its seed on failure.
//
//   glimmerfen_soak [frames] [seed]      (defaults: 100000 frames, a seed from the clock)
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessProgram.h"
#include "platform/headless/RecordedCalls.h"
#include "shell/App.h"
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (sanitizer/allocator_interface.h, which GCC does not install).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t HeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// splitmix64: the same stream from the same seed with every compiler and library, so a printed
// seed replays the run anywhere.
struct Random {
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    int32_t Between(int32_t low, int32_t high) { return low + static_cast<int32_t>(Below(static_cast<uint32_t>(high - low + 1))); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
};

struct Failure {
    std::string what;
};

bool Finite(const Mat4& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}
bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The bound keys with their default codes, and the mouse buttons' flags.
constexpr uint16_t kKeys[] = {0x57, 0x53, 0x41, 0x44, 0xA0, 0x20, 0x45, 0x0D, 0xA2, 0xA4};
// Window keys: R resets, F7 toggles the debug view, comma and period change the followed object.
constexpr uint32_t kWindowKeys[] = {0x52, 0x76, 0xBC, 0xBE};
struct MouseButtonFlags {
    uint16_t press, release;
};
constexpr MouseButtonFlags kMouseButtons[] = {{0x0001, 0x0002}, {0x0010, 0x0020}, {0x0004, 0x0008}};
constexpr uint16_t kWheel = 0x0400;

// What the input has done, as the checks see it after each frame.
struct Expected {
    std::array<bool, 256> keyDown{};
    std::array<bool, 3> mouseDown{};
    std::array<std::optional<ControllerState>, 4> plugged{};   // what each controller reads now
    std::array<bool, 4> polledThisFrame{};
    std::array<std::optional<ControllerState>, 4> lastPoll{};   // of a poll that found the controller
};

class Soak {
public:
    Soak(uint64_t seed, int frames, std::filesystem::path journal)
        : random_{seed}, frames_(frames), journal_(std::move(journal))
    {
    }

    int Run()
    {
        headless::Reset();
        headless::SetRecording(headless::Recording::Nothing);   // a recording would grow all run long
        // The headless console keeps every line: Debug stays off.
        headless::SetConfigFile("[journal]\nRecord=" + journal_.string() + "\n");
        headless::SetClock(0, 0);
        headless::SetFrameLimit(frames_);
        app_ = std::make_unique<App>();
        App* app = app_.get();
        headless::SetFrameHook([this, app](int frame) { OnFrame(*app, frame); });
        const int exitCode = RunGame(*app, 1);
        if (!failure_ && exitCode != 0)
            failure_ = Failure{"exit code " + std::to_string(exitCode)};
        if (!failure_ && app->frameCounter != static_cast<uint32_t>(frames_ + 1))
            failure_ = Failure{"ran " + std::to_string(app->frameCounter) + " frames"};
        const size_t end = HeapBytesInUse();
        std::printf("frames: %d, heap in use after warm-up: %zu bytes, at the end: %zu bytes\n", frames_,
                    warmHeap_, end);
        // The run keeps no history: after the warm-up (every container at its working size) the
        // heap may only wobble by what one frame's temporaries leave, never grow with the length.
        if (!failure_ && end > warmHeap_ + kHeapSlack)
            failure_ = Failure{"heap grew by " + std::to_string(end - warmHeap_) + " bytes after the warm-up"};
        if (!failure_)
            ReplayAtEveryPace();
        return failure_ ? 1 : 0;
    }

    // The recorded run through the headless program, as a player would replay it there.
    void ReplayAtEveryPace()
    {
        const std::string matches = "Replay: " + std::to_string(frames_ + 1) + " frames, all digests match\n";
        const std::filesystem::path config = journal_.string() + ".ini";
        // Its live clock moves 16 ms a pass of the pump, and no recorded frame is shown longer than
        // a second: a replay still running after this many passes did not end by itself.
        const int passes = (frames_ + 1) * 70 + 10000;
        for (const char* keys : {"Pace=max\n", "", "Pace=2\n", "Pace=4\n", "Pace=max\nHold=1\n"}) {
            std::ofstream(config, std::ios::binary) << "[journal]\nReplay=" << journal_.string() << "\n" << keys;
            const auto started = std::chrono::steady_clock::now();
            const size_t before = HeapBytesInUse();
            const headless::ProgramRun run = headless::RunProgram(config.string().c_str(), passes);
            const size_t after = HeapBytesInUse();
            const std::string pace = *keys ? std::string(keys).substr(0, std::string(keys).find('\n')) : "Pace=1";
            const std::string held = std::string(keys).find("Hold=1") != std::string::npos ? ", held" : "";
            std::printf("replayed at %s%s: exit code %d, %.1f s, heap after it %zu bytes (before %zu)\n", pace.c_str(),
                        held.c_str(), run.exitCode,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), after, before);
            if (run.exitCode != 0 || run.printed.find(matches) == std::string::npos) {
                failure_ = Failure{"the replay at " + pace + held + " ended otherwise:\n" + run.printed};
                break;
            }
            // What stays of a replay is its console text: nothing of its frames.
            if (after > before + kHeapSlack) {
                failure_ = Failure{"the replay at " + pace + held + " kept " + std::to_string(after - before) + " bytes"};
                break;
            }
        }
        std::filesystem::remove(config);
    }

    const std::optional<Failure>& failure() const { return failure_; }
    int failedFrame() const { return failedFrame_; }

private:
    static constexpr size_t kHeapSlack = 64 * 1024;

    void OnFrame(App& app, int frame)
    {
        if (frame > 0 && !failure_)
            Check(app, frame - 1);
        if (frame == warmUpFrame())
            warmHeap_ = HeapBytesInUse();
        if (frame < frames_)
            Script(frame);
    }

    int warmUpFrame() const { return frames_ / 10; }

    void Fail(int frame, std::string what)
    {
        failure_ = Failure{std::move(what)};
        failedFrame_ = frame;
    }

    void Script(int frame)
    {
        expected_.polledThisFrame = {};
        // Frame times: mostly a few milliseconds, now and then none, now and then up to 5 s.
        const uint32_t kind = random_.Below(100);
        clockMs_ += kind < 5 ? 0 : kind < 97 ? random_.Between(1, 50) : random_.Between(51, 5000);
        headless::SetClock(clockMs_, 0);

        headless::FrameScript& script = headless::At(frame);
        const int events = static_cast<int>(random_.Below(6));
        for (int i = 0; i < events; ++i) {
            switch (random_.Below(8)) {
            case 0:
            case 1: {
                const uint16_t key = kKeys[random_.Below(std::size(kKeys))];
                const bool down = random_.OneIn(2);
                if (down)
                    script.KeyDown(key);
                else if (random_.OneIn(3))
                    script.RawKey(key, 0x0105);   // let go while Alt is down
                else
                    script.KeyUp(key);
                expected_.keyDown[key] = down;
                break;
            }
            case 2:
                // Rare: R puts everything back, F7 and the follow keys change what is drawn; the
                // window loses the keyboard, or Alt alone asks for its menu.
                if (random_.OneIn(8)) {
                    script.WindowKeyDown(kWindowKeys[random_.Below(std::size(kWindowKeys))]);
                } else if (random_.OneIn(16)) {
                    script.FocusLost();
                    expected_.keyDown = {};
                    expected_.mouseDown = {};
                    expected_.polledThisFrame = {};   // connected controllers let go until they report
                } else if (random_.OneIn(16)) {
                    script.MenuKey();
                }
                break;
            case 3:
            case 4: {
                uint16_t flags = 0;
                for (size_t b = 0; b < std::size(kMouseButtons); ++b) {
                    const uint32_t change = random_.Below(6);
                    if (change == 0) {
                        flags |= kMouseButtons[b].press;
                        expected_.mouseDown[b] = true;
                    } else if (change == 1) {
                        flags |= kMouseButtons[b].release;
                        expected_.mouseDown[b] = false;
                    }
                }
                int16_t wheel = 0;
                if (random_.OneIn(4)) {
                    flags |= kWheel;
                    wheel = static_cast<int16_t>(random_.Between(-3, 3) * 120);
                }
                // One draw to a statement, so that every compiler scripts the same motion.
                const int32_t dx = random_.Between(-400, 400);
                const int32_t dy = random_.Between(-400, 400);
                script.Mouse(flags, dx, dy, wheel);
                break;
            }
            case 5: {
                // Plugged, unplugged or changed, often while its buttons are down.
                const uint32_t index = random_.Below(4);
                std::optional<ControllerState> state;
                if (!random_.OneIn(3)) {
                    ControllerState s;
                    s.packetNumber = static_cast<uint32_t>(random_.Next());
                    s.buttons = static_cast<uint16_t>(random_.Next());
                    s.leftTrigger = static_cast<uint8_t>(random_.Below(2) ? random_.Below(256) : 0);
                    s.rightTrigger = static_cast<uint8_t>(random_.Below(2) ? random_.Below(256) : 0);
                    s.thumbLX = static_cast<int16_t>(random_.Next());
                    s.thumbLY = static_cast<int16_t>(random_.Next());
                    s.thumbRX = static_cast<int16_t>(random_.Next());
                    s.thumbRY = static_cast<int16_t>(random_.Next());
                    state = s;
                }
                script.Controller(index, state);
                expected_.plugged[index] = state;
                break;
            }
            default:
                // A game-pad report: every controller is polled and reads what is plugged in now.
                script.ControllerReport();
                for (size_t i = 0; i < 4; ++i) {
                    expected_.polledThisFrame[i] = true;
                    expected_.lastPoll[i] = expected_.plugged[i];
                }
                break;
            }
        }
    }

    static bool ValidState(ButtonState state) { return static_cast<uint8_t>(state) <= 3; }

    // After a frame's end-of-frame step a button that was last seen down is Held and one that
    // was last seen up is Up.
    static bool Shows(const InputButton& button, bool down)
    {
        return button.state == (down ? ButtonState::Held : ButtonState::Up);
    }

    void Check(App& app, int frame)
    {
        const Simulation& sim = app.simulation;
        for (const auto& object : sim.sceneObjects) {
            const btRigidBody& body = *object->body;
            if (!Finite(object->worldMatrix()) || !Finite(body.getWorldTransform().getOrigin()) ||
                !Finite(body.getWorldTransform().getBasis()[0]) || !Finite(body.getWorldTransform().getBasis()[1]) ||
                !Finite(body.getWorldTransform().getBasis()[2]))
                return Fail(frame, std::string("pose of ") + object->name + " not finite");
            if (!Finite(body.getLinearVelocity()) || !Finite(body.getAngularVelocity()))
                return Fail(frame, std::string("velocity of ") + object->name + " not finite");
        }
        const GraphicsState& g = app.graphics;
        const std::pair<const char*, const Mat4*> matrices[] = {
            {"drawWorld", &g.drawWorld},       {"viewMatrix", &g.viewMatrix},   {"sceneProjection", &g.sceneProjection},
            {"overlayView", &g.overlayView}, {"overlayProjection", &g.overlayProjection}};
        for (const auto& [name, matrix] : matrices)
            if (!Finite(*matrix))
                return Fail(frame, std::string(name) + " not finite");
        const CameraRig& camera = sim.camera;
        if (!std::isfinite(camera.distance) || !std::isfinite(camera.pitch) || !std::isfinite(camera.yaw) ||
            !std::isfinite(camera.moveYaw) || !Finite(camera.eye.current) || !Finite(camera.focus.current))
            return Fail(frame, "camera not finite");

        const InputTable& table = app.input.table;
        for (auto record : InputTable::kKeyList) {
            const InputButton& key = table.*record;
            if (key.code == 0x1B)
                continue;   // Escape is never sent: it would end the run
            if (!Shows(key, expected_.keyDown[key.code]))
                return Fail(frame, std::string("key ") + key.name + " in state " +
                                       std::to_string(static_cast<int>(key.state)));
        }
        for (size_t b = 0; b < InputTable::kMouseButtonList.size(); ++b) {
            const InputButton& button = table.*InputTable::kMouseButtonList[b];
            if (!Shows(button, expected_.mouseDown[b]))
                return Fail(frame, std::string(button.name) + " in state " +
                                       std::to_string(static_cast<int>(button.state)));
        }
        for (size_t i = 0; i < 4; ++i) {
            const GamepadState& pad = app.input.gamepads[i];
            for (const InputButton& button : pad.buttons)
                if (!ValidState(button.state))
                    return Fail(frame, "controller " + std::to_string(i) + ": a button in no state");
            if (!expected_.polledThisFrame[i])
                continue;
            const auto& read = expected_.lastPoll[i];
            if (pad.connected != read.has_value())
                return Fail(frame, "controller " + std::to_string(i) + " connected flag wrong");
            if (!read) {
                // Not found: whatever it held was let go.
                for (const InputButton& button : pad.buttons)
                    if (button.state != ButtonState::Up)
                        return Fail(frame, "unplugged controller " + std::to_string(i) + " " + button.name +
                                               " in state " + std::to_string(static_cast<int>(button.state)));
                continue;
            }
            for (size_t b = 0; b < pad.buttons.size(); ++b) {
                const InputButton& button = pad.buttons[b];
                const bool down = button.code != 0 ? (read->buttons & button.code) != 0
                                  : b == static_cast<size_t>(GamepadButton::LeftTrigger) ? read->leftTrigger > 0
                                                                                           : read->rightTrigger > 0;
                if (!Shows(button, down))
                    return Fail(frame, "controller " + std::to_string(i) + " " + button.name + " in state " +
                                           std::to_string(static_cast<int>(button.state)));
            }
            for (float axis : {pad.leftX.delta, pad.leftY.delta, pad.rightX.delta, pad.rightY.delta})
                if (!(axis >= -1.0f && axis <= 1.0f))
                    return Fail(frame, "controller " + std::to_string(i) + " stick outside -1 … 1");
        }
    }

    Random random_;
    int frames_;
    std::filesystem::path journal_;
    int64_t clockMs_ = 0;
    Expected expected_;
    std::unique_ptr<App> app_;
    size_t warmHeap_ = 0;
    std::optional<Failure> failure_;
    int failedFrame_ = -1;
};

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100000;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 0)
                                   : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::filesystem::path journal =
        std::filesystem::temp_directory_path() / ("glimmerfen-soak-" + std::to_string(seed) + ".journal");
    Soak soak(seed, frames, journal);
    const int result = soak.Run();
    std::filesystem::remove(journal);
    if (result != 0) {
        std::printf("FAILED at frame %d: %s\nreplay with: glimmerfen_soak %d %llu\n", soak.failedFrame(),
                    soak.failure()->what.c_str(), frames, static_cast<unsigned long long>(seed));
        return 1;
    }
    std::printf("passed: %d frames, seed %llu\n", frames, static_cast<unsigned long long>(seed));
    return 0;
}
