#include "paint/scene/FileListPanel.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <system_error>

#include "engine/Input.h"
#include "engine/Node.h"
#include "sceneutil/Layout.h"

namespace doodle::paint {
namespace {
namespace palette = engine::palette;
namespace layout = sceneutil::layout;
using layout::Both;

bool IsImageFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}
}  // namespace

FileListPanel& FileListPanel::Build(engine::Node& parent) {
  engine::Node& root = parent.AddChild("FileListPanel");
  root.fillParent = true;
  root.AddComponent<engine::ui::Panel>(palette::WithAlpha(palette::Ink, 0.75f)).outlined = false;
  auto& panel = root.AddComponent<FileListPanel>();
  engine::Node& box = layout::AddNode(root, "FileListBox", {192, 32, 896, 656});
  box.AddComponent<engine::ui::Panel>(palette::Paper);
  layout::AddText(box, "FileListTitle", {32, 16, 832, 48}, Both("がぞうを えらぶ", "Select Image"), 48);
  for (int i = 0; i < kRowsPerPage; ++i) {
    auto& row = layout::AddButton(
        box, "FileRow" + std::to_string(i), {32, 80 + i * 60.0f, 832, 52}, "",
        [&panel, i] { panel.Choose(static_cast<size_t>(panel.page_ * kRowsPerPage + i)); }, 32);
    row.fill = palette::White;
    panel.rows_.push_back(&row);
  }
  panel.status_ = &layout::AddText(box, "FileListStatus", {32, 560, 832, 16}, "", 16);
  panel.prev_ = &layout::AddButton(box, "FilePrevButton", {32, 580, 160, 60}, "<", [&panel] { panel.Page(-1); });
  panel.next_ = &layout::AddButton(box, "FileNextButton", {208, 580, 160, 60}, ">", [&panel] { panel.Page(1); });
  layout::AddButton(box, "FileCancelButton", {640, 580, 224, 60}, Both("キャンセル", "Cancel"),
                    [&panel] { panel.Cancel(); });
  root.SetActive(false);
  return panel;
}

std::vector<std::filesystem::path> FileListPanel::ListImageFiles(const std::vector<std::filesystem::path>& folders,
                                                                 size_t limit) {
  std::vector<std::filesystem::path> files;
  std::set<std::filesystem::path> seen;
  for (const auto& folder : folders) {
    std::error_code error;
    std::vector<std::filesystem::path> here;
    // Bounded: a folder with a million entries must not freeze the game.
    size_t visited = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end && visited < 20'000;
         it.increment(error), ++visited) {
      std::error_code typeError;
      if (it->is_regular_file(typeError) && IsImageFile(it->path())) here.push_back(it->path());
    }
    std::sort(here.begin(), here.end());
    for (auto& file : here) {
      if (files.size() >= limit) return files;
      if (seen.insert(file).second) files.push_back(std::move(file));
    }
  }
  return files;
}

bool FileListPanel::IsVisible() const { return node().activeSelf(); }

void FileListPanel::Show(const std::vector<std::filesystem::path>& folders, Chosen chosen) {
  files_ = ListImageFiles(folders);
  chosen_ = std::move(chosen);
  page_ = 0;
  node().SetActive(true);
  node().SetAsLastSibling();
  ShowPage();
}

void FileListPanel::ShowPage() {
  const int pages = std::max(1, static_cast<int>((files_.size() + kRowsPerPage - 1) / kRowsPerPage));
  page_ = std::clamp(page_, 0, pages - 1);
  for (int i = 0; i < kRowsPerPage; ++i) {
    const size_t index = static_cast<size_t>(page_ * kRowsPerPage + i);
    const bool used = index < files_.size();
    rows_[i]->node().SetActive(used);
    if (used) rows_[i]->label = files_[index].filename().string();
  }
  if (files_.empty())
    status_->SetText(Both("がぞうファイルが ありません（ドラッグ＆ドロップでも よみこめます）",
                          "No image files here (you can also drop a file onto the window)"));
  else
    status_->SetText(std::to_string(page_ + 1) + " / " + std::to_string(pages));
  prev_->interactable = page_ > 0;
  next_->interactable = page_ + 1 < pages;
}

void FileListPanel::Page(int step) {
  page_ += step;
  ShowPage();
}

void FileListPanel::Choose(size_t index) {
  if (index >= files_.size()) return;
  Finish(files_[index]);
}

void FileListPanel::Cancel() { Finish(std::nullopt); }

void FileListPanel::Finish(std::optional<std::filesystem::path> path) {
  if (!IsVisible()) return;
  Chosen chosen = std::move(chosen_);
  chosen_ = nullptr;
  node().SetActive(false);
  if (chosen) chosen(std::move(path));
}

void FileListPanel::Update(float) {
  if (input().WasKeyPressed(engine::Key::Escape)) Cancel();
}

}  // namespace doodle::paint
