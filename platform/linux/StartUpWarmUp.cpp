#include "platform/linux/StartUpWarmUp.h"
#include "platform/linux/GlObjects.h"
#include "platform/linux/GlyphAtlas.h"
#include <system_error>

namespace linux_backend {

StartUpWarmUp::StartUpWarmUp()
{
    // Only a head start: if it cannot be had, the stages do the same work themselves.
    try {
        thread_ = std::thread([] {
            try {
                WarmUpShaderCompiler();
                WarmUpFontMatching();
            } catch (...) {
            }
        });
    } catch (const std::system_error&) {
    }
}

StartUpWarmUp::~StartUpWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace linux_backend
