// The whole program through its journal. The input bytes are read as a session, and any bytes
// make one: raw keyboard and mouse reports, window events (focus lost, the menu key, a device
// change, keys to the window procedure, messages it ignores), controllers plugged in with any
// state (sticks at their extremes too) and unplugged, clock steps from 0 to three seconds and the
// system figures of every frame. The headless program records the session (the journal's own
// writer frames it and takes its digests), then replays the journal twice. In all three runs,
// once each frame's pump is done:
// - every pose, velocity and camera value is finite;
// - a key, mouse button or controller let go (or unplugged) in one frame is no longer held in the
//   next, unless that frame presses it again;
// - the sticks read within -1 … 1, as a controller can, and the player moves no faster than its
//   controls, the scene's motion and its fall can make it;
// and each replay ends with every digest matching, the two replays alike.
#include "FuzzCheck.h"
#include "game/PhysicsWorld.h"
#include "game/Simulation.h"
#include "platform/headless/Headless.h"
#include "shell/App.h"
#include "shell/Text.h"
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

using fuzz::Require;

namespace {

// The default key bindings, two keys the program knows under other names, and one it ignores.
constexpr uint16_t kKeys[] = {0x57, 0x41, 0x53, 0x44, 0xA0, 0x20, 0x0D, 0x11, 0x12, 0x45, 0x51, 0x5A};
constexpr uint16_t kWindowKeys[] = {0x76, 0xBE, 0x52, 0x72, 0x41};
// Mouse button flags, down and up, of the left, middle and right buttons (the table's order).
constexpr uint16_t kButtonFlags[][2] = {{0x0001, 0x0002}, {0x0010, 0x0020}, {0x0004, 0x0008}};
constexpr int16_t kStickValues[] = {-32768, 32767, 0, -8000, 8000, 16384};
constexpr int kMaxFrames = 1200;
constexpr int64_t kMaxStepMs = 3000;

struct Frame {
    int64_t clockMs = 0;
    headless::SystemFigures figures;
    std::set<uint16_t> keysPressed, keysReleased;   // as the frame ends for each key
    std::set<int> buttonsPressed, buttonsReleased;
    std::set<uint32_t> padsPlugged, padsUnplugged;
    bool focusLost = false;                          // after the frame's last press
};

int16_t Stick(fuzz::Bytes& bytes)
{
    const uint8_t pick = bytes.Take<uint8_t>();
    return pick < 192 ? kStickValues[pick % 6] : bytes.Take<int16_t>();
}

// The script of the session, and what each frame must leave.
std::vector<Frame> Generate(fuzz::Bytes& bytes)
{
    const int frames = 2 + bytes.Take<uint16_t>() % kMaxFrames;
    std::vector<Frame> session(static_cast<size_t>(frames));
    int64_t clock = 16;
    headless::SystemFigures figures;
    for (int k = 0; k < frames; ++k) {
        Frame& f = session[static_cast<size_t>(k)];
        const uint8_t step = bytes.Take<uint8_t>();
        clock += step < 224 ? step % 34 : bytes.Take<uint16_t>() % (kMaxStepMs + 1);
        f.clockMs = clock;
        figures.tickCountMs += static_cast<uint64_t>(step);
        if (step & 1) {
            figures.systemKernel += bytes.Take<uint16_t>();
            figures.systemUser += bytes.Take<uint16_t>();
            figures.processKernel += bytes.Take<uint8_t>();
            figures.processUser += bytes.Take<uint16_t>();
            figures.workingSetBytes = bytes.Take<uint32_t>();
        }
        f.figures = figures;
        headless::FrameScript& script = headless::At(k);
        const int events = bytes.Take<uint8_t>() % 5;
        for (int e = 0; e < events; ++e) {
            const uint8_t kind = bytes.Take<uint8_t>();
            switch (kind % 10) {
            case 0:
            case 1:
            case 2: {
                const uint16_t key = kKeys[bytes.Take<uint8_t>() % std::size(kKeys)];
                const bool down = kind & 0x10;
                if (down) {
                    script.KeyDown(key);
                    f.keysPressed.insert(key);
                    f.keysReleased.erase(key);
                } else {
                    script.RawKey(key, kind & 0x20 ? 0x0105 : 0x0101);   // a key or a system key let go
                    f.keysReleased.insert(key);
                    f.keysPressed.erase(key);
                }
                break;
            }
            case 3: {
                uint16_t flags = 0;
                const uint8_t pick = bytes.Take<uint8_t>();
                for (int b = 0; b < 3; ++b) {
                    // 0 nothing, 1 down, 2 up, 3 both (a press: down wins)
                    const int what = (pick >> (2 * b)) & 3;
                    if (what & 1)
                        flags |= kButtonFlags[b][0];
                    if (what & 2)
                        flags |= kButtonFlags[b][1];
                    if (what & 1) {
                        f.buttonsPressed.insert(b);
                        f.buttonsReleased.erase(b);
                    } else if (what == 2) {
                        f.buttonsReleased.insert(b);
                        f.buttonsPressed.erase(b);
                    }
                }
                if (pick & 0x40)
                    flags |= 0x0400;   // the wheel
                const int32_t dx = pick & 0x80 ? bytes.Take<int32_t>() : bytes.Take<int8_t>();
                const int32_t dy = pick & 0x80 ? bytes.Take<int32_t>() : bytes.Take<int8_t>();
                script.Mouse(flags, dx, dy, bytes.Take<int16_t>());
                break;
            }
            case 4: {
                const uint32_t pad = (kind >> 4) & 3;
                ControllerState state;
                state.packetNumber = bytes.Take<uint32_t>();
                state.buttons = bytes.Take<uint16_t>();
                state.leftTrigger = bytes.Take<uint8_t>();
                state.rightTrigger = bytes.Take<uint8_t>();
                state.thumbLX = Stick(bytes);
                state.thumbLY = Stick(bytes);
                state.thumbRX = Stick(bytes);
                state.thumbRY = Stick(bytes);
                script.Controller(pad, state).ControllerReport();
                f.padsPlugged.insert(pad);
                f.padsUnplugged.erase(pad);
                break;
            }
            case 5: {
                const uint32_t pad = (kind >> 4) & 3;
                if (kind & 0x40)
                    script.Controller(pad, std::nullopt).DeviceChange();
                else
                    script.Controller(pad, std::nullopt).ControllerReport();
                f.padsUnplugged.insert(pad);
                f.padsPlugged.erase(pad);
                break;
            }
            case 6:
                script.FocusLost();
                f.focusLost = true;
                for (uint16_t key : f.keysPressed)
                    f.keysReleased.insert(key);
                f.keysPressed.clear();
                for (int b : f.buttonsPressed)
                    f.buttonsReleased.insert(b);
                f.buttonsPressed.clear();
                break;
            case 7:
                if (kind & 0x10)
                    script.MenuKey();
                else
                    script.OtherWindowMessage();   // a move, a size, a minimise: the procedure's defaults
                break;
            case 8:
                script.WindowKeyDown(kWindowKeys[bytes.Take<uint8_t>() % std::size(kWindowKeys)]);
                break;
            case 9:
                script.ControllerReport();
                break;
            }
        }
        headless::SetClockAt(k, clock);
    }
    return session;
}

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The fastest the player can go by the time the session's clock reads clockMs: falling all that
// time, plus a sprint (4.4 m/s at full deflection, the sticks capped at 1), a jump (5.5) and what
// the moving platforms carry. Generous, yet far below what a velocity written from a stick
// beyond its range, or a push left on after its key was let go, reaches.
float PlayerSpeedLimit(int64_t clockMs) { return kGravity * static_cast<float>(clockMs) / 1000.0f + 50.0f; }

void CheckFrame(const App& app, const std::vector<Frame>& session, int k)
{
    for (const auto& object : app.simulation.sceneObjects) {
        Require(fuzz::Finite(object->worldMatrix()), "every pose is finite");
        if (object->body) {
            Require(Finite(object->body->getLinearVelocity()), "every velocity is finite");
            Require(Finite(object->body->getAngularVelocity()), "every velocity is finite");
        }
    }
    const CameraRig& camera = app.simulation.camera;
    for (float v : {camera.distance, camera.pitch, camera.yaw, camera.moveYaw})
        Require(std::isfinite(v), "every camera value is finite");
    for (const SmoothedPoint* point : {&camera.eye, &camera.focus})
        Require(Finite(point->current) && Finite(point->target), "every camera value is finite");
    Require(fuzz::Finite(app.graphics.viewMatrix), "the view is finite");
    for (const GamepadState& pad : app.input.gamepads)
        for (const StickAxis* axis : {&pad.leftX, &pad.leftY, &pad.rightX, &pad.rightY})
            Require(std::isfinite(axis->delta) && axis->delta >= -1.0f && axis->delta <= 1.0f,
                    "a stick reads what a controller can give");
    if (app.simulation.playerObject && app.simulation.playerObject->body)
        Require(app.simulation.playerObject->body->getLinearVelocity().length() <=
                    PlayerSpeedLimit(session[static_cast<size_t>(std::clamp<int>(k, 0, static_cast<int>(session.size()) - 1))].clockMs),
                "the player moves no faster than the controls and the scene allow");

    if (k < 1 || static_cast<size_t>(k) >= session.size())
        return;
    const Frame& before = session[static_cast<size_t>(k - 1)];
    const Frame& now = session[static_cast<size_t>(k)];
    const InputTable& table = app.input.table;
    for (auto record : InputTable::kKeyList) {
        const InputButton& key = table.*record;
        const auto code = static_cast<uint16_t>(key.code);
        if (before.keysReleased.count(code) && !now.keysPressed.count(code) && !now.keysReleased.count(code))
            Require(!key.Active(), "no key is held a frame after its release");
    }
    for (int b = 0; b < 3; ++b) {
        const InputButton& button = table.*InputTable::kMouseButtonList[static_cast<size_t>(b)];
        const bool quiet = !now.buttonsPressed.count(b) && !now.buttonsReleased.count(b);
        if (before.buttonsReleased.count(b) && quiet)
            Require(!button.Active(), "no mouse button is held a frame after its release");
    }
    for (uint32_t i : before.padsUnplugged) {
        if (now.padsPlugged.count(i) || now.padsUnplugged.count(i))
            continue;   // plugged in again, or plugged and unplugged within the frame
        const GamepadState& pad = app.input.gamepads[i];
        Require(!pad.connected, "an unplugged controller is gone");
        for (const InputButton& button : pad.buttons)
            Require(!button.Active(), "no controller button is held a frame after its pad is unplugged");
        for (const StickAxis* axis : {&pad.leftX, &pad.leftY, &pad.rightX, &pad.rightY})
            Require(axis->delta == 0.0f, "no stick is held a frame after its pad is unplugged");
    }
}

struct Run {
    int exitCode = 0;
    uint32_t frames = 0;
    std::string console;
};

Run RunSession(const std::string& config, const std::vector<Frame>& session, bool scripted, fuzz::Bytes* bytes)
{
    headless::Reset();
    headless::SetConfigFile(config);
    for (uint32_t i = 0; i < 4; ++i)
        headless::SetController(i, std::nullopt);
    std::vector<Frame> generated;
    if (scripted)
        generated = Generate(*bytes);
    const std::vector<Frame>& frames = scripted ? generated : session;
    auto app = std::make_unique<App>();
    App* raw = app.get();
    headless::SetFrameHook([&frames](int k) {
        if (k >= 0 && static_cast<size_t>(k) < frames.size())
            headless::System() = frames[static_cast<size_t>(k)].figures;
    });
    headless::SetPumpDoneHook([raw, &frames](int k) { CheckFrame(*raw, frames, k); });
    // A replay ends with its journal; the limit only guards against one that would not.
    headless::SetFrameLimit(scripted ? static_cast<int>(frames.size()) - 1 : 10 * kMaxFrames);
    Run run;
    run.exitCode = RunGame(*app, 1);
    run.frames = app->frameCounter;
    run.console = NarrowAscii(headless::ConsoleText());
    headless::SetFrameHook({});
    headless::SetPumpDoneHook({});
    return run;
}

uint64_t gSessionFrames = 0, gFramesRun = 0;   // recorded; recorded and replayed

void ReportFrames()
{
    std::fprintf(stderr, "stat::session_frames: %llu\nstat::frames_run: %llu\n",
                 static_cast<unsigned long long>(gSessionFrames), static_cast<unsigned long long>(gFramesRun));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(ReportFrames);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string journal =
        (std::filesystem::temp_directory_path() / ("glimmerfen-session-fuzz-" + std::to_string(getpid()) + ".journal")).string();
    fuzz::Bytes bytes(data, size);
    const std::string settings = "[display]\nWindowWidth=1024\nWindowHeight=768\n[game]\nDebug=1\nCameraWobble=1\n";
    const Run recorded = RunSession(settings + "[journal]\nRecord=" + journal + "\n", {}, true, &bytes);
    Require(recorded.exitCode == 0, "the recorded session ends as its last frame asks");
    // The replays have the generated session's frames for their checks: generate it again.
    fuzz::Bytes again(data, size);
    headless::Reset();
    const std::vector<Frame> session = Generate(again);
    std::string previous;
    for (int pass = 0; pass < 2; ++pass) {
        const Run replayed = RunSession("[journal]\nReplay=" + journal + "\nPace=max\n", session, false, nullptr);
        Require(replayed.exitCode == 0, "a replay of a recorded session ends with its verdict of success");
        Require(replayed.console.find("all digests match") != std::string::npos, "every digest of a replay matches");
        Require(replayed.frames == recorded.frames, "a replay runs the recorded frames");
        const size_t verdict = replayed.console.rfind("Replay");
        const std::string tail = verdict == std::string::npos ? replayed.console : replayed.console.substr(verdict);
        Require(pass == 0 || tail == previous, "the same journal replayed twice gives the same verdict");
        previous = tail;
        gFramesRun += replayed.frames;
    }
    gSessionFrames += recorded.frames;
    gFramesRun += recorded.frames;
    std::filesystem::remove(journal);
    return 0;
}
