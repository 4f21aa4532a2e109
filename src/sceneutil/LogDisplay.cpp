/*
 * Prints each engine log line to stderr inside the sink, and queues a copy that Update drains to
 * fill the text widget.
 */
#include "sceneutil/LogDisplay.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/Node.h"

namespace doodle::sceneutil {

void LogDisplay::Awake() {
  if (!message) message = node().GetComponent<engine::ui::Text>();
  // The sink outlives nothing it captures: the queue is shared, and only text crosses threads.
  std::weak_ptr<engine::MainThreadQueue> weakQueue = lines_;
  std::weak_ptr<std::string> weakLatest = latest_;
  engine::Log::SetSink([weakQueue, weakLatest](engine::LogLevel, std::string_view text) {
    // The view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    auto queue = weakQueue.lock();
    if (!queue) return;
    queue->Post([weakLatest, line = std::string(text)] {
      if (auto latest = weakLatest.lock()) *latest = line;
    });
  });
}

void LogDisplay::Update(float) {
  // Lines drained in one frame overwrite each other in latest_, so the widget is set once, to the
  // last.
  if (lines_->Drain() > 0 && message) message->SetText(*latest_);
}

void LogDisplay::OnDestroy() { engine::Log::SetSink(nullptr); }

}  // namespace doodle::sceneutil
