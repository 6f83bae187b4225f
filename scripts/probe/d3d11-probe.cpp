// Smoke test of the Windows toolchain: opens a window, creates a Direct3D 11
// device and swap chain at feature level 11_0, clears and presents one frame,
// checks that the font families the program asks for exist, and exits.
// Exit code 0 when everything worked; the failing step is printed otherwise.
#include <windows.h>
#include <d3d11.h>
#include <cstdio>

namespace {

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return 1;
}

int FaceCount(const wchar_t* family)
{
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
    int count = 0;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, CountFace, reinterpret_cast<LPARAM>(&count), 0);
    ReleaseDC(nullptr, screen);
    return count;
}

int Fail(const char* step, HRESULT result)
{
    std::printf("FAIL %s: 0x%08lx\n", step, static_cast<unsigned long>(result));
    return 1;
}

} // namespace

int wmain()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ProbeWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"GlimmerfenProbe";
    if (!RegisterClassExW(&windowClass))
        return Fail("RegisterClassExW", HRESULT_FROM_WIN32(GetLastError()));
    HWND window = CreateWindowExW(0, L"GlimmerfenProbe", L"GlimmerfenProbe", WS_POPUP, 0, 0, 320, 240,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        return Fail("CreateWindowExW", HRESULT_FROM_WIN32(GetLastError()));
    ShowWindow(window, SW_SHOW);

    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferCount = 1;
    desc.BufferDesc.Width = 320;
    desc.BufferDesc.Height = 240;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.OutputWindow = window;
    desc.SampleDesc.Count = 1;
    desc.Windowed = TRUE;
    const D3D_FEATURE_LEVEL wantedLevel = D3D_FEATURE_LEVEL_11_0;
    D3D_FEATURE_LEVEL level = {};
    IDXGISwapChain* swapChain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    HRESULT result = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &wantedLevel, 1,
                                                   D3D11_SDK_VERSION, &desc, &swapChain, &device, &level, &context);
    if (FAILED(result))
        return Fail("D3D11CreateDeviceAndSwapChain", result);

    ID3D11Texture2D* backBuffer = nullptr;
    result = swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer));
    if (FAILED(result))
        return Fail("GetBuffer", result);
    ID3D11RenderTargetView* target = nullptr;
    result = device->CreateRenderTargetView(backBuffer, nullptr, &target);
    backBuffer->Release();
    if (FAILED(result))
        return Fail("CreateRenderTargetView", result);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context->ClearRenderTargetView(target, blue);
    result = swapChain->Present(0, 0);
    if (FAILED(result))
        return Fail("Present", result);

    const int arial = FaceCount(L"Arial");
    const int courier = FaceCount(L"Courier");
    std::printf("device level 0x%x, Arial faces %d, Courier faces %d\n", static_cast<unsigned>(level), arial, courier);

    target->Release();
    context->Release();
    device->Release();
    swapChain->Release();
    DestroyWindow(window);
    return arial > 0 && courier > 0 ? 0 : Fail("font families", E_FAIL);
}
