#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Result.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace doodle::paint {

// Our own "Select Image" list, for machines without a native file chooser: one folder at a time,
// its sub-folders first and then its PNG and JPEG files, a page at a time; Up goes to the parent.
// Build() makes its nodes under a parent, hidden.
class FileListPanel : public engine::Behaviour {
 public:
  static constexpr int kRowsPerPage = 7;
  static constexpr size_t kMaxEntries = 500;

  struct Entry {
    std::filesystem::path path;
    bool folder = false;
  };
  using Chosen = std::function<void(std::optional<std::filesystem::path>)>;
  // Where the last listed folder is kept between visits (nothing kept when empty).
  struct Memory {
    std::function<std::optional<std::filesystem::path>()> recall;
    std::function<void(const std::filesystem::path&)> remember;
  };

  static FileListPanel& Build(engine::Node& parent);

  // Opens at the remembered folder when it can still be read, else at the first readable one of
  // `folders`.
  void Show(const std::vector<std::filesystem::path>& folders, Chosen chosen);
  bool IsVisible() const;
  // A folder row opens the folder, a file row chooses the file.
  void Choose(size_t index);
  // False, with the reason on the panel, when the folder cannot be read; the listing stays.
  bool Open(const std::filesystem::path& folder);
  void Up();
  void Cancel();
  void Page(int step);
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::filesystem::path& Folder() const { return folder_; }
  std::string_view StatusText() const;

  Memory memory;

  // The visible sub-folders and image files (.png, .jpg, .jpeg in any case) directly inside the
  // folder: folders first, each group sorted by name, hidden names left out, at most `limit`.
  static Result<std::vector<Entry>> ListFolder(const std::filesystem::path& folder, size_t limit = kMaxEntries);

  void Update(float dt) override;

 private:
  void ShowPage();
  void Finish(std::optional<std::filesystem::path> path);

  std::filesystem::path folder_;
  std::vector<Entry> entries_;
  int page_ = 0;
  Chosen chosen_;
  std::vector<engine::ui::Button*> rows_;
  engine::ui::Text* folderText_ = nullptr;
  engine::ui::Text* status_ = nullptr;
  engine::ui::Button* up_ = nullptr;
  engine::ui::Button* prev_ = nullptr;
  engine::ui::Button* next_ = nullptr;
};

}  // namespace doodle::paint
