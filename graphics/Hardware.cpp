// The first graphics stage: the desktop mode's refresh rate, the adapter's video memory and the
// machine's physical memory.
#include "graphics/Hardware.h"
#include "platform/Graphics.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "shell/DebugConsole.h"
#include "shell/ErrorReport.h"
#include <vector>

// Fills info step by step, so a failure partway leaves the earlier fields written: if reading the
// video memory fails, the refresh rate is already stored while both memory fields keep their old
// values. Each early return passes on report.lastResult.
Result EnumerateHardware(HardwareInfo& info, const ResultReporter& report)
{
    DebugConsole& console = report.console;
    console.Write(u"Enumerating hardware... ");

    // On a failure the objects obtained so far are not released: the program is about to end.
    gfx::Factory* factory = nullptr;
    if (!CheckResult(report, FailureCode::CreateFactory, gfx::CreateFactory(&factory)))
        return report.lastResult;
    gfx::Adapter* adapter = nullptr;
    if (!CheckResult(report, FailureCode::EnumerateAdapter, gfx::EnumAdapters(factory, 0, &adapter)))
        return report.lastResult;
    gfx::Output* output = nullptr;
    if (!CheckResult(report, FailureCode::EnumerateOutput, gfx::EnumOutputs(adapter, 0, &output)))
        return report.lastResult;

    const gfx::Format format = gfx::Format::R8G8B8A8Unorm;
    uint32_t count = 0;
    // The list is fetched in two calls: with a null array this one only yields the count, which
    // sizes the vector that the second call fills.
    if (!CheckResult(report, FailureCode::CountDisplayModes, gfx::GetDisplayModeList(output, format, gfx::kEnumModesInterlaced, &count, nullptr)))
        return report.lastResult;
    std::vector<gfx::DisplayMode> modes(count);
    if (!CheckResult(report, FailureCode::ListDisplayModes, gfx::GetDisplayModeList(output, format, gfx::kEnumModesInterlaced, &count, modes.data())))
        return report.lastResult;
    // The second call gets count by address again, so the vector is cut to the number reported
    // there and the loop below doesn't read unfilled entries.
    modes.resize(count);

    // Every matching mode is logged; the last one in list order decides the stored rate.
    const WindowRect desktop = DesktopRect();
    for (const gfx::DisplayMode& mode : modes) {
        // The rectangle's right and bottom edges serve as width and height, which relies on the
        // desktop starting at (0, 0).
        if (mode.width != static_cast<uint32_t>(desktop.right) || mode.height != static_cast<uint32_t>(desktop.bottom))
            continue;
        // The rate stays a fraction, so 60000 over 1001 keeps its exact value of about 59.94 Hz.
        // With no matching mode, neither field is touched.
        info.refreshNumerator = mode.refreshNumerator;
        console.WriteNumber(mode.refreshNumerator);
        console.Write(u" ");
        info.refreshDenominator = mode.refreshDenominator;
        console.WriteNumber(mode.refreshDenominator);
        console.Write(u" ");
    }

    uint64_t videoMemory = 0;
    if (!CheckResult(report, FailureCode::ReadAdapterDescription, gfx::GetDedicatedVideoMemory(adapter, &videoMemory)))
        return report.lastResult;
    // Shifting by 20 bits divides by 1,048,576 and rounds down: 8,589,934,592 bytes become 8192.
    info.videoMemoryMB = static_cast<int32_t>(videoMemory >> 20);
    console.WriteNumber(info.videoMemoryMB);
    console.Write(u"mb ");

    modes.clear();
    gfx::Release(output);
    gfx::Release(adapter);
    gfx::Release(factory);

    uint64_t totalPhysical = 0;
    const Result memory = ReadTotalPhysicalMemory(totalPhysical);
    // CheckResult runs only for a failing code here; when it returns false, the stage ends before
    // the total is stored.
    if (Failed(memory) && !CheckResult(report, FailureCode::ReadMemoryStatus, memory))
        return report.lastResult;
    info.totalPhysicalMemory = totalPhysical;

    console.Write(u"done\n");
    return 0;
}
