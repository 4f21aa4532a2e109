#pragma once

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "engine/ui/Text.h"

namespace doodle::sceneutil {

// Shows the latest developer log line in a text widget. Lines may be logged from any thread, so
// they are handed to the main thread and the widget is written only in Update.
class LogDisplay : public engine::Behaviour {
 public:
  engine::ui::Text* message = nullptr;

  void Awake() override;
  void Update(float dt) override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::MainThreadQueue> lines_ = std::make_shared<engine::MainThreadQueue>();
  std::shared_ptr<std::string> latest_ = std::make_shared<std::string>();
};

}  // namespace doodle::sceneutil
