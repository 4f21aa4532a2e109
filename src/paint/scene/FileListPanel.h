#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace doodle::paint {

// Our own "Select Image" list, for machines without a native file chooser: the PNG and JPEG
// files of a few folders, a page at a time. Build() makes its nodes under a parent, hidden.
class FileListPanel : public engine::Behaviour {
 public:
  static constexpr int kRowsPerPage = 8;
  static constexpr size_t kMaxFiles = 500;

  using Chosen = std::function<void(std::optional<std::filesystem::path>)>;

  static FileListPanel& Build(engine::Node& parent);

  void Show(const std::vector<std::filesystem::path>& folders, Chosen chosen);
  bool IsVisible() const;
  void Choose(size_t index);
  void Cancel();
  void Page(int step);
  const std::vector<std::filesystem::path>& Files() const { return files_; }

  // Image files (.png, .jpg, .jpeg in any case) directly inside the folders, each folder sorted
  // by name, unreadable folders skipped, at most `limit` in all.
  static std::vector<std::filesystem::path> ListImageFiles(const std::vector<std::filesystem::path>& folders,
                                                           size_t limit = kMaxFiles);

  void Update(float dt) override;

 private:
  void ShowPage();
  void Finish(std::optional<std::filesystem::path> path);

  std::vector<std::filesystem::path> files_;
  int page_ = 0;
  Chosen chosen_;
  std::vector<engine::ui::Button*> rows_;
  engine::ui::Text* status_ = nullptr;
  engine::ui::Button* prev_ = nullptr;
  engine::ui::Button* next_ = nullptr;
};

}  // namespace doodle::paint
