// Every failure a graphics stage reports: the console, both message boxes, the stages that ran
// and the quiet exit.
#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "shell/App.h"
#include "shell/FailureCode.h"
#include "shell/Text.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// The console of a clean start, stage by stage, with the headless machine's figures.
const char* const kStageLines[] = {
    "Enumerating hardware... 60 1 512mb done\n",
    "Initializing D3D11... done\n",
    "Initializing RID objects... done\n",
    "Loading shaders... done\n",
    "Loading fonts... done\n",
    "Loading starting graphics... done\n",
};
// What a stage has printed by the time it can fail. Entry 2 is empty because no case below fails
// in stage 2; it stays as a placeholder so that one index fits all three tables.
const char* const kStageOpenings[] = {"Enumerating hardware... ", "Initializing D3D11... ", "",
                                      "Loading shaders... ", "Loading fonts... ",
                                      "Loading starting graphics... "};
// Text of the second, general message box, indexed by stage like the tables above.
const char* const kStageBoxes[] = {
    "Hardware enumeration failed! Program will now terminate.",
    "DirectX11 initialization failed! Program will now terminate.",
    "",
    "Shaders initialization failed! Program will now terminate.",
    "Fonts initialization failed! Program will now terminate.",
    "Graphics initialization failed! Program will now terminate.",
};

// The two codes exercise both wordings of the detailed box: a system description, or a fallback
// that spells out the number. The test picks its expected strings by comparing with this one, so a
// third code in the table would wrongly get the fallback strings.
constexpr Result kUnspecified = static_cast<Result>(0x80004005u);   // the system has a text for it
constexpr Result kNoText = static_cast<Result>(0x887A0001u);        // it has none

// One injected failure and the output expected from it.
struct FailureCase {
    // Supplies the number in the generated case name.
    FailureCode failureCode;
    const char* operation;
    // Counts from 1 which call of the operation fails, for operations that startup calls more than
    // once. For example, the first GetDisplayModeList call counts the modes and the second fills
    // the list.
    int occurrence;
    Result code;
    int stage;               // index into the tables above
    const char* logged;      // what the stage wrote before the failure line
    const char* boxText;     // the detailed box, before "\nError code: "
};

// Rows follow the order in which startup reaches the operations, and the occurrence numbers depend
// on it: the first three CreateBuffer calls make the vertex, constant and index buffers.
// Reordering those creations in a graphics stage means renumbering the rows here. A row's logged
// text must also match what its stage has already printed, as with "60 1 " when reading the video
// memory fails before "512mb" is written.
const FailureCase kCases[] = {
    {FailureCode::CreateFactory, "CreateFactory", 1, kUnspecified, 0, "", "Unable to create DirectX graphics interface factory."},
    {FailureCode::EnumerateAdapter, "EnumAdapters", 1, kNoText, 0, "", "Unable to enumerate graphic adapter."},
    {FailureCode::EnumerateOutput, "EnumOutputs", 1, kUnspecified, 0, "", "Unable to enumerate output device."},
    {FailureCode::CountDisplayModes, "GetDisplayModeList", 1, kNoText, 0, "", "Unable to enumerate output modes count."},
    {FailureCode::ListDisplayModes, "GetDisplayModeList", 2, kUnspecified, 0, "", "Unable to fill output modes list."},
    {FailureCode::ReadAdapterDescription, "GetDedicatedVideoMemory", 1, kNoText, 0, "60 1 ", "Unable to get GPU description."},
    {FailureCode::ReadMemoryStatus, "ReadTotalPhysicalMemory", 1, kUnspecified, 0, "60 1 512mb ", "Unable to get memory info."},
    {FailureCode::CreateSwapChain, "CreateDeviceAndSwapChain", 1, kNoText, 1, "", "Unable to create swapchain."},
    {FailureCode::CreateDepthTexture, "CreateTexture2D", 1, kUnspecified, 1, "", "Unable to create depth stencil texture."},
    {FailureCode::CreateDepthState, "CreateDepthStencilState", 1, kNoText, 1, "", "Unable to create depth stencil state."},
    {FailureCode::CreateDepthState, "CreateDepthStencilState", 2, kUnspecified, 1, "", "Unable to create depth stencil state."},
    {FailureCode::CreateDepthView, "CreateDepthStencilView", 1, kNoText, 1, "", "Unable to create depth stencil view."},
    {FailureCode::GetSurfaceBuffer, "GetSwapChainBuffer", 1, kUnspecified, 1, "", "Unable to create surface buffer."},
    {FailureCode::CreateRenderTarget, "CreateRenderTargetView", 1, kNoText, 1, "", "Unable to create render target."},
    {FailureCode::CreateRasterizerState, "CreateRasterizerState", 1, kUnspecified, 1, "", "Unable to create rasterizer state."},
    {FailureCode::CreateBlendState, "CreateBlendState", 1, kNoText, 1, "", "Unable to create alpha blending state."},
    {FailureCode::CompileShader, "CompileShaderFromFile", 1, kUnspecified, 3, "", "Unable to compile shader from file."},
    {FailureCode::CreateShader, "CreateVertexShader", 1, kNoText, 3, "", "Unable to create shader."},
    {FailureCode::CreateInputLayout, "CreateInputLayout", 1, kUnspecified, 3, "", "Unable to create input layout from shader."},
    {FailureCode::CompileShader, "CompileShaderFromFile", 2, kNoText, 3, "", "Unable to compile shader from file."},
    {FailureCode::CreateShader, "CreatePixelShader", 3, kUnspecified, 3, "", "Unable to create shader."},
    {FailureCode::CreateFontFactory, "CreateFontFactory", 1, kNoText, 4, "", "Unable to create font wrapper factory."},
    {FailureCode::CreateFont, "CreateFontWrapper", 1, kUnspecified, 4, "", "Unable to create font wrapper."},
    {FailureCode::CreateFont, "CreateFontWrapper", 2, kNoText, 4, "", "Unable to create font wrapper."},
    {FailureCode::CreateVertexBuffer, "CreateBuffer", 1, kUnspecified, 5, "", "Unable to create vertex buffer."},
    {FailureCode::CreateConstantBuffer, "CreateBuffer", 2, kNoText, 5, "", "Unable to create constant buffer."},
    {FailureCode::CreateIndexBuffer, "CreateBuffer", 3, kUnspecified, 5, "", "Unable to create index buffer."},
};

class StartupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailure, ReportsTwiceAndEndsBeforeTheLoop)
{
    const FailureCase& c = GetParam();
    headless::Reset();
    headless::SetConfigFile("[game]\nDebug=1\n");
    headless::FailOperation(c.operation, c.code, c.occurrence);
    auto app = std::make_unique<App>();
    EXPECT_EQ(RunGame(*app, 1), 1);   // a failed start: nonzero, unlike a game the player closed

    const std::string codeText = c.code == kUnspecified ? "Unspecified error" : "Unknown error 0x887A0001";
    const std::string hex = c.code == kUnspecified ? "0x80004005" : "0x887A0001";
    const std::string decimal = std::to_string(c.code);
    std::string console = "---> START OF DEBUG CONSOLE <---\nCreating main window handle... done\n";
    for (int i = 0; i < c.stage; ++i)
        console += kStageLines[i];
    console += std::string(kStageOpenings[c.stage]) + c.logged + "ERROR: " + decimal + "\nERROR: " + decimal + "\n";
    EXPECT_EQ(NarrowAscii(headless::ConsoleText()), console);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(NarrowAscii(boxes[0].text), std::string(c.boxText) + "\nError code: " + codeText + " (" + hex + ")");
    EXPECT_EQ(NarrowAscii(boxes[1].text), kStageBoxes[c.stage]);
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[1].caption, u"Error");
    EXPECT_EQ(app->lastResult, c.code);
    EXPECT_TRUE(headless::Draws().empty());
    EXPECT_EQ(headless::CursorHideCount(), 0);
}

// GoogleTest needs unique parameter names made of letters, digits and underscores. The occurrence
// is part of the name because both CreateDepthStencilState rows share their failure code and
// operation, and differ only in the ending _1 or _2.
std::string CaseName(const ::testing::TestParamInfo<FailureCase>& info)
{
    return "Code" + std::to_string(static_cast<uint32_t>(info.param.failureCode)) + "_" + info.param.operation + "_" +
           std::to_string(info.param.occurrence);
}

// Each table row becomes a separate test, so a new failure needs only a new row.
INSTANTIATE_TEST_SUITE_P(EveryFailureCode, StartupFailure, ::testing::ValuesIn(kCases), CaseName);

} // namespace
