// The floor of the device: a window, a device and a swap chain made as the game makes them
// (R8G8B8A8 back buffer, one buffer, windowed, a D32 depth target), and nothing but clear and
// present in a loop. None of the program's code is in it, so whatever a frame of the game costs
// above this loop is the game's own, its minimum pass included (the end-to-end runner's
// DeviceBench suite runs the two in turns).
//
//   glimmerfen_bare_device [width, default 1440] [height, default 900] [seconds, default 3]
//
// Prints one line: "bare device: <fps> fps".
#include <windows.h>
#include <d3d11.h>
#include <cstdio>
#include <cstdlib>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

template <typename T>
void Release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const int width = argc > 1 ? std::atoi(argv[1]) : 1440;
    const int height = argc > 2 ? std::atoi(argv[2]) : 900;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 3.0;
    if (width <= 0 || height <= 0 || !(seconds > 0.0)) {
        std::fprintf(stderr, "usage: %s [width] [height] [seconds]\n", argv[0]);
        return 2;
    }

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BareDevice";
    RegisterClassW(&windowClass);
    // Borderless at 0, 0, as the game is measured: a framed window would have its buffer stretched
    // into a smaller client area, which costs more than the whole game under Wine.
    HWND window = CreateWindowExW(0, L"BareDevice", L"Bare device", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);

    DXGI_SWAP_CHAIN_DESC chain = {};
    chain.BufferDesc.Width = static_cast<UINT>(width);
    chain.BufferDesc.Height = static_cast<UINT>(height);
    chain.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    chain.SampleDesc.Count = 1;
    chain.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    chain.BufferCount = 1;
    chain.OutputWindow = window;
    chain.Windowed = TRUE;
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    if (FAILED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                             D3D11_SDK_VERSION, &chain, &swapChain, &device, nullptr, &context))) {
        std::fprintf(stderr, "bare device: no Direct3D 11 device\n");
        return 1;
    }
    ID3D11Texture2D* backBuffer = nullptr;
    ID3D11RenderTargetView* target = nullptr;
    swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer));
    device->CreateRenderTargetView(backBuffer, nullptr, &target);
    D3D11_TEXTURE2D_DESC depthDesc = {};
    depthDesc.Width = static_cast<UINT>(width);
    depthDesc.Height = static_cast<UINT>(height);
    depthDesc.MipLevels = 1;
    depthDesc.ArraySize = 1;
    depthDesc.Format = DXGI_FORMAT_D32_FLOAT;
    depthDesc.SampleDesc.Count = 1;
    depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ID3D11Texture2D* depthBuffer = nullptr;
    ID3D11DepthStencilView* depth = nullptr;
    device->CreateTexture2D(&depthDesc, nullptr, &depthBuffer);
    device->CreateDepthStencilView(depthBuffer, nullptr, &depth);
    if (!target || !depth) {
        std::fprintf(stderr, "bare device: no render or depth target\n");
        return 1;
    }

    const float clearColor[4] = {0.0f, 0.2f, 0.4f, 1.0f};
    const auto frame = [&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        context->OMSetRenderTargets(1, &target, depth);
        context->ClearRenderTargetView(target, clearColor);
        context->ClearDepthStencilView(depth, D3D11_CLEAR_DEPTH, 1.0f, 0);
        swapChain->Present(0, 0);
    };
    // As in the game's benchmark, the first frames pay for start-up and are not counted.
    for (int i = 0; i < 30; ++i)
        frame();
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    long frames = 0;
    double elapsed = 0.0;
    do {
        frame();
        ++frames;
        QueryPerformanceCounter(&now);
        elapsed = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    } while (elapsed < seconds);
    std::printf("bare device: %.1f fps\n", static_cast<double>(frames) / elapsed);

    Release(depth);
    Release(depthBuffer);
    Release(target);
    Release(backBuffer);
    Release(swapChain);
    Release(context);
    Release(device);
    DestroyWindow(window);
    return 0;
}
