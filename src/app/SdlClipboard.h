#pragma once

#include "share/SharePlatform.h"

namespace doodle::app {

// The desktop clipboard through SDL; needs SDL's video started, which the window does.
class SdlClipboard final : public share::Clipboard {
 public:
  std::optional<std::string> GetText() override;
  bool SetText(const std::string& text) override;
};

}  // namespace doodle::app
