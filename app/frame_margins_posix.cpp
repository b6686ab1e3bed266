#include "frame_margins.h"

namespace app {

std::optional<FrameMargins> WindowFrameMargins(std::uintptr_t) noexcept { return std::nullopt; }

}  // namespace app
