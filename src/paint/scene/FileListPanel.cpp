/*
 * Lists one folder as pages of rows and hands the chosen file, or nothing, to a callback. Build
 * creates the widgets that the other instance methods rely on, so it comes first. Show tries its
 * starting folders through Open, which replaces the folder, entries and page together only after
 * ListFolder succeeds. ShowPage then redraws everything from that state. Choosing a file and
 * cancelling both end in Finish, while choosing a folder goes back through Open.
 */
#include "paint/scene/FileListPanel.h"

#include <algorithm>
#include <cctype>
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

// Bounded: a folder with a million entries must not freeze the game.
constexpr size_t kMaxVisited = 20'000;
// What fits the path line at 16 px.
constexpr size_t kPathShown = 80;

bool IsImageFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // non-ASCII name bytes become where char is signed.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// The end of a long path is the part that tells folders apart.
std::string ShownPath(const std::filesystem::path& folder) {
  std::string text = folder.string();
  if (text.size() <= kPathShown) return text;
  // The cut counts bytes, so it can land inside a UTF-8 character; the loop below steps over
  // continuation bytes (10xxxxxx) to the next character's start. A 100-byte path is cut at byte 20
  // or slightly later.
  size_t from = text.size() - kPathShown;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return "…" + text.substr(from);
}

}  // namespace

FileListPanel& FileListPanel::Build(engine::Node& parent) {
  engine::Node& root = parent.AddChild("FileListPanel");
  root.fillParent = true;
  root.AddComponent<engine::ui::Panel>(palette::WithAlpha(palette::Ink, 0.75f)).outlined = false;
  auto& panel = root.AddComponent<FileListPanel>();
  engine::Node& box = layout::AddNode(root, "FileListBox", {192, 32, 896, 656});
  box.AddComponent<engine::ui::Panel>(palette::Paper);
  layout::AddText(box, "FileListTitle", {32, 8, 832, 56}, Both("がぞうを えらぶ", "Select Image"), 48);
  panel.folderText_ = &layout::AddText(box, "FileListFolder", {32, 68, 656, 64}, "", 32);
  panel.folderText_->align = engine::ui::TextAlign::Left;
  panel.folderText_->wrap = false;  // a long path steps down to 16 px
  panel.up_ =
      &layout::AddButton(box, "FileUpButton", {704, 68, 160, 64}, Both("↑ うえへ", "↑ Up"), [&panel] { panel.Up(); });
  for (int i = 0; i < kRowsPerPage; ++i) {
    // The row captures only its slot; page_ is read when it is pressed. Slot 2 on page 1 chooses
    // entry 1 * 7 + 2 = 9.
    auto& row = layout::AddButton(
        box, "FileRow" + std::to_string(i), {32, 144 + i * 58.0f, 832, 52}, "",
        [&panel, i] { panel.Choose(static_cast<size_t>(panel.page_ * kRowsPerPage + i)); }, 32);
    row.fill = palette::White;
    panel.rows_.push_back(&row);
  }
  panel.status_ = &layout::AddText(box, "FileListStatus", {32, 552, 832, 24}, "", 16);
  panel.prev_ = &layout::AddButton(box, "FilePrevButton", {32, 580, 160, 60}, "<", [&panel] { panel.Page(-1); });
  panel.next_ = &layout::AddButton(box, "FileNextButton", {208, 580, 160, 60}, ">", [&panel] { panel.Page(1); });
  layout::AddButton(box, "FileCancelButton", {640, 580, 224, 60}, Both("キャンセル", "Cancel"),
                    [&panel] { panel.Cancel(); });
  root.SetActive(false);
  return panel;
}

Result<std::vector<FileListPanel::Entry>> FileListPanel::ListFolder(const std::filesystem::path& folder, size_t limit) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return Error{error.message()};
  std::vector<Entry> folders, files;
  size_t visited = 0;
  // Skipped entries count towards kMaxVisited too, because the loop header does the counting. Past
  // that bound the rest of the folder is left out in directory order, before any sorting.
  for (std::filesystem::directory_iterator end; !error && it != end && visited < kMaxVisited;
       it.increment(error), ++visited) {
    const std::filesystem::path& path = it->path();
    if (path.filename().string().starts_with('.')) continue;
    // A separate error code keeps one entry of unreadable type from ending the loop; that entry is
    // merely left out.
    std::error_code typeError;
    if (it->is_directory(typeError))
      folders.push_back({path, true});
    else if (it->is_regular_file(typeError) && IsImageFile(path))
      files.push_back({path, false});
  }
  if (error) return Error{error.message()};
  auto byName = [](const Entry& a, const Entry& b) { return a.path.filename() < b.path.filename(); };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<Entry> entries = std::move(folders);
  entries.insert(entries.end(), files.begin(), files.end());
  // Cutting after the sort drops files before folders: 450 folders and 100 files with a limit of
  // 500 keep every folder and the first 50 files.
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

bool FileListPanel::IsVisible() const { return node().activeSelf(); }

void FileListPanel::Show(const std::vector<std::filesystem::path>& folders, Chosen chosen) {
  chosen_ = std::move(chosen);
  node().SetActive(true);
  node().SetAsLastSibling();
  // Without this reset a failed start would still show the previous listing. ShowPage also takes
  // an empty folder_ as the sign that nothing could be opened.
  folder_.clear();
  entries_.clear();
  page_ = 0;
  std::vector<std::filesystem::path> starts;
  // Only an absolute folder is taken back: the stored text is the player's own, but it may be stale.
  if (memory.recall)
    if (auto last = memory.recall(); last && last->is_absolute()) starts.push_back(*last);
  // The remembered folder stays in front, so the caller's folders are tried only when it fails to
  // open.
  starts.insert(starts.end(), folders.begin(), folders.end());
  for (const auto& start : starts)
    if (Open(start)) return;
  if (starts.empty()) status_->SetText(Both("ひらける フォルダが ありません", "There is no folder to open"));
  ShowPage();
}

// On failure only the status text changes. On success ShowPage overwrites that text, so the
// message of an earlier failed attempt disappears.
bool FileListPanel::Open(const std::filesystem::path& folder) {
  auto listed = ListFolder(folder);
  if (!listed) {
    const std::string name = folder.filename().empty() ? folder.string() : folder.filename().string();
    status_->SetText(Both("「" + name + "」は ひらけません: " + listed.message(),
                          "Cannot open \"" + name + "\": " + listed.message()));
    return false;
  }
  folder_ = folder;
  entries_ = std::move(*listed);
  page_ = 0;
  // Runs only after a successful listing, so a folder that could not be read is not remembered.
  if (memory.remember) memory.remember(folder_);
  ShowPage();
  return true;
}

void FileListPanel::Up() {
  if (folder_.empty() || !folder_.has_relative_path()) return;  // already at the top
  Open(folder_.parent_path());
}

void FileListPanel::ShowPage() {
  // Rounds up, with at least one page: 0 or 7 entries give 1 page, 8 give 2.
  const int pages = std::max(1, static_cast<int>((entries_.size() + kRowsPerPage - 1) / kRowsPerPage));
  // Page() adds its step unchecked and relies on this clamp to stop at the first and last page.
  page_ = std::clamp(page_, 0, pages - 1);
  for (int i = 0; i < kRowsPerPage; ++i) {
    const size_t index = static_cast<size_t>(page_ * kRowsPerPage + i);
    const bool used = index < entries_.size();
    rows_[i]->node().SetActive(used);
    if (!used) continue;
    const Entry& entry = entries_[index];
    rows_[i]->label = entry.path.filename().string() + (entry.folder ? "/" : "");
    rows_[i]->fill = entry.folder ? palette::Sky : palette::White;
  }
  folderText_->SetText(ShownPath(folder_));
  up_->interactable = !folder_.empty() && folder_.has_relative_path();
  if (folder_.empty()) {
    // Show() left the reason why nothing could be opened.
  } else if (entries_.empty()) {
    status_->SetText(Both("がぞうファイルが ありません（ドラッグ＆ドロップでも よみこめます）",
                          "No image files here (you can also drop a file onto the window)"));
  } else {
    status_->SetText(std::to_string(page_ + 1) + " / " + std::to_string(pages));
  }
  prev_->interactable = page_ > 0;
  next_->interactable = page_ + 1 < pages;
}

std::string_view FileListPanel::StatusText() const { return status_->value.Resolve(false); }

void FileListPanel::Page(int step) {
  page_ += step;
  ShowPage();
}

void FileListPanel::Choose(size_t index) {
  if (index >= entries_.size()) return;
  if (entries_[index].folder) {
    // Copied: opening replaces the list the entry lives in.
    const std::filesystem::path folder = entries_[index].path;
    Open(folder);
    return;
  }
  Finish(entries_[index].path);
}

void FileListPanel::Cancel() { Finish(std::nullopt); }

// The visibility check makes a second call do nothing. The callback is moved out and cleared
// before it runs, so it may call Show() again without its new callback being wiped afterwards. The
// explicit nullptr is needed because a moved-from std::function has an unspecified state.
void FileListPanel::Finish(std::optional<std::filesystem::path> path) {
  if (!IsVisible()) return;
  Chosen chosen = std::move(chosen_);
  chosen_ = nullptr;
  node().SetActive(false);
  if (chosen) chosen(std::move(path));
}

void FileListPanel::Update(float) {
  if (input().WasKeyPressed(engine::Key::Escape)) Cancel();
  if (input().WasKeyPressed(engine::Key::Backspace)) Up();
}

}  // namespace doodle::paint
