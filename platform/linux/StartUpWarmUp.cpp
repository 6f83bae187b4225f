#include "platform/linux/StartUpWarmUp.h"
#include "platform/linux/GlObjects.h"
#include "platform/linux/GlyphAtlas.h"

namespace linux_backend {

StartUpWarmUp::StartUpWarmUp()
    : thread_([] {
          WarmUpShaderCompiler();
          WarmUpFontMatching();
      })
{
}

StartUpWarmUp::~StartUpWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace linux_backend
