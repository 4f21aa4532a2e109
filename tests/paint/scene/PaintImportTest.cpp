/*
 * Checks how a picture from outside reaches the 50 x 50 canvas: through a direct ImportPicture
 * call, a dropped file, the scene's own file list or a native dialog. An accepted picture switches
 * the manager to Mode::Cropping; CropOkButton then lays the selected part under the drawing as one
 * history step, while cancelling or pressing Escape leaves drawing and history as they were. A
 * refused file leaves the mode at Drawing and a message to read. Test files go into folder_, the
 * temporary pictures folder set up by the base fixture, and Open() has to run before anything that
 * uses m().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "paint/scene/FileListPanel.h"
#include "paint/scene/ImageCropper.h"
#include "paint/scene/PaintSceneFixture.h"
#include "platform/Png.h"

namespace doodle::paint::testing {
namespace {

using Mode = PaintSceneManager::Mode;
constexpr engine::Rgba8 kPhoto{40, 160, 90, 255};

// Inclusive pixel bounds. The defaults are inside out, so the first painted pixel replaces all
// four, and a picture with nothing painted keeps a minimum of 1000 above a maximum of -1. The
// starting minimum only suits pictures whose painted coordinates stay below 1000.
struct Extent {
  int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
};
Extent ExtentOf(const engine::Picture& picture) {
  Extent e;
  for (auto [x, y] : Painted(picture)) {
    e.minX = std::min(e.minX, x), e.minY = std::min(e.minY, y);
    e.maxX = std::max(e.maxX, x), e.maxY = std::max(e.maxY, y);
  }
  return e;
}

class PaintImportTest : public PaintSceneTest {
 protected:
  std::filesystem::path WritePng(const std::string& name, const engine::Picture& picture) {
    const auto path = folder_ / name;
    const auto bytes = platform::EncodePng(picture);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // whole file is on disk before the path is handed out. Binary mode keeps the PNG bytes from
    // being translated as text.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // Queues the drop and runs a single frame to deliver it. Callers check mode and message straight
  // afterwards, so loading has to be finished within that frame.
  void Drop(const std::filesystem::path& path) {
    scene_.input().PushDroppedFile(path.string());
    scene_.Step();
  }
};

struct ImportCase {
  int width, height;
  Extent expected;
};

// The longer side becomes 50, the other is scaled and rounded down, and the spare room is halved
// and rounded down too. 200 x 100 becomes 50 x 25 with 25 rows spare, so it fills rows 12 to 36.
// 100 x 300 gives a width of 16.67, so 16, and (50 - 16) / 2 = 17 puts it in columns 17 to 32. 51
// x 50 gives 49.02 rows, so 49, and the one spare row still leaves an offset of 0.
TEST_F(PaintImportTest, CroppedPhotoSizesAndCentringUnderTheDrawing) {
  Open();
  for (const ImportCase& c : {ImportCase{200, 100, {0, 12, 49, 36}}, ImportCase{100, 300, {17, 0, 32, 49}},
                              ImportCase{51, 50, {0, 0, 49, 48}}, ImportCase{80, 80, {0, 0, 49, 49}}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Each case needs a blank canvas: the wide first photo would otherwise still show on both
    // sides of the narrow second one and spoil its extent.
    m().mainCanvas().init();
    TapPixel(25, 25);  // the drawing stays on top
    m().ImportPicture(engine::Picture(c.width, c.height, kPhoto));
    ASSERT_EQ(m().mode(), Mode::Cropping);
    // Counted while the cropper is open, so the extra step found below comes from confirming the
    // crop and not from the tap or the import call.
    const size_t steps = m().mainCanvas().HistoryCount();
    ASSERT_TRUE(scene_.Press("CropOkButton").ok());
    EXPECT_EQ(m().mode(), Mode::Drawing);
    EXPECT_EQ(m().mainCanvas().HistoryCount(), steps + 1);
    const Extent e = ExtentOf(Drawing());
    EXPECT_EQ(e.minX, c.expected.minX);
    EXPECT_EQ(e.minY, c.expected.minY);
    EXPECT_EQ(e.maxX, c.expected.maxX);
    EXPECT_EQ(e.maxY, c.expected.maxY);
    // The tapped pixel lies inside every expected area, so it cannot widen the extent, and it must
    // still be black rather than the photo's colour.
    EXPECT_EQ(Drawing().At(25, 25), (engine::Rgba8{0, 0, 0, 255}));
  }
}

TEST_F(PaintImportTest, ImportIsOneUndoStep) {
  Open();
  m().ImportPicture(engine::Picture(60, 60, kPhoto));
  ASSERT_TRUE(scene_.Press("CropOkButton").ok());
  // 60 x 60 shrinks to the full 50 x 50 canvas, which makes 2500 painted pixels for the single
  // undo to remove.
  EXPECT_EQ(Painted(Drawing()).size(), 2500u);
  ASSERT_TRUE(scene_.Press("UndoButton").ok());
  EXPECT_TRUE(Painted(Drawing()).empty());
}

TEST_F(PaintImportTest, DraggingSelectsThePartToCrop) {
  Open();
  // Left half green, right half red: selecting the right half brings only red.
  engine::Picture photo(100, 100, kPhoto);
  for (int y = 0; y < 100; ++y)
    for (int x = 50; x < 100; ++x) photo.Set(x, y, {250, 0, 0, 255});
  m().ImportPicture(photo);
  auto& cropper = m().cropper();
  auto* shown = scene_.Get<engine::ui::Image>("CropImage");
  const engine::Rect r = shown->DrawRect();
  // Starts one unit to the right of the middle, so rounding to photo pixels cannot pull a green
  // column into the selection.
  scene_.input().PushPointerDown(0, r.x + r.width * 0.5f + 1, r.y + 1);
  scene_.Step();
  scene_.input().PushPointerMove(0, r.Right() + 50, r.Bottom() + 50);  // past the photo: clamped
  scene_.Step();
  scene_.input().PushPointerUp(0, r.Right() + 50, r.Bottom() + 50);
  scene_.Step();
  const ImageCropper::CropRect sel = cropper.Selection();
  // The selection is in photo pixels, not screen units. The release was 50 units beyond the
  // corner, so an end of exactly 100 and a full height show that it was held to the photo's edge.
  EXPECT_EQ(sel.x + sel.width, 100);
  EXPECT_EQ(sel.y, 0);
  EXPECT_EQ(sel.height, 100);
  EXPECT_GE(sel.x, 50);
  ASSERT_TRUE(scene_.Press("CropOkButton").ok());
  // The selected half is about 50 x 100, which fits as roughly 25 x 50 in the middle of the
  // canvas, so the centre pixel is covered and must be pure red.
  EXPECT_EQ(Drawing().At(25, 25), (engine::Rgba8{250, 0, 0, 255}));
}

// Both ways out are tried one after the other on the same scene, so the second import also shows
// that the cropper can be opened again after a cancel.
TEST_F(PaintImportTest, CancelAndEscapeLeaveTheDrawingUnchanged) {
  Open();
  TapPixel(1, 1);
  const engine::Picture before = Drawing();
  m().ImportPicture(engine::Picture(30, 30, kPhoto));
  ASSERT_TRUE(scene_.Press("CropCancelButton").ok());
  m().ImportPicture(engine::Picture(30, 30, kPhoto));
  scene_.input().PushKeyPress(engine::Key::Escape);
  scene_.Step();
  EXPECT_EQ(m().mode(), Mode::Drawing);
  EXPECT_EQ(Drawing(), before);
  // The single step is the tap at the start; neither abandoned import may add one.
  EXPECT_EQ(m().mainCanvas().HistoryCount(), 1u);
}

// Crop cuts the rectangle down to the photo first and then looks at what is left. On the 40 wide
// photo, a start of 39 with width 5 leaves just column 39, so the width is 1. A start of 50 leaves
// nothing, and neither does a zero or negative size, and these give an empty optional instead of
// an empty picture.
TEST(ImageCropperTest, CropClampsAndAnEmptyCropIsNothing) {
  const engine::Picture photo(40, 20, kPhoto);
  auto whole = ImageCropper::Crop(photo, {-10, -10, 100, 100});
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->width(), 40);
  EXPECT_EQ(whole->height(), 20);
  auto sliver = ImageCropper::Crop(photo, {39, 0, 5, 20});
  ASSERT_TRUE(sliver.has_value());
  EXPECT_EQ(sliver->width(), 1);
  EXPECT_FALSE(ImageCropper::Crop(photo, {10, 10, 0, 5}).has_value());
  EXPECT_FALSE(ImageCropper::Crop(photo, {50, 0, 5, 5}).has_value());
  EXPECT_FALSE(ImageCropper::Crop(photo, {5, 5, -3, 4}).has_value());
}

TEST_F(PaintImportTest, DroppedPngFileGoesThroughTheCropper) {
  Open();
  Drop(WritePng("photo.png", engine::Picture(200, 100, kPhoto)));
  ASSERT_EQ(m().mode(), Mode::Cropping);
  ASSERT_TRUE(scene_.Press("CropOkButton").ok());
  const Extent e = ExtentOf(Drawing());
  // The same 200 x 100 photo as in the sizing test, so the same rows 12 to 36 show that a dropped
  // file takes the same path as a direct import.
  EXPECT_EQ(e.minY, 12);
  EXPECT_EQ(e.maxY, 36);
}

TEST_F(PaintImportTest, AFileThatDoesNotLoadStopsWithAMessage) {
  Open();
  TapPixel(3, 3);
  const engine::Picture before = Drawing();
  std::ofstream(folder_ / "broken.png") << "not a png at all";
  // Three different failures must end alike: bytes that are not a PNG, a path with no file, and a
  // path that is a folder.
  for (const auto& path : {folder_ / "broken.png", folder_ / "missing.png", folder_}) {
    SCOPED_TRACE(path.string());
    Drop(path);
    EXPECT_EQ(m().mode(), Mode::Drawing);
    EXPECT_THAT(std::string(m().Message()), ::testing::HasSubstr("Could not open the image"));
    EXPECT_EQ(Drawing(), before);
    EXPECT_EQ(m().mainCanvas().HistoryCount(), 1u);
  }
}

// Covers both ways in, a file from disk and a picture already in memory. Neither may open the
// cropper, and both must leave a message.
TEST_F(PaintImportTest, OversizedImagesAreRefused) {
  Open();
  // The header says 9000 pixels wide: refused before decoding.
  Drop(WritePng("wide.png", engine::Picture(9000, 1, kPhoto)));
  EXPECT_EQ(m().mode(), Mode::Drawing);
  EXPECT_FALSE(m().Message().empty());
  m().ImportPicture(engine::Picture(8193, 2, kPhoto));
  EXPECT_EQ(m().mode(), Mode::Drawing);
  EXPECT_THAT(std::string(m().Message()), ::testing::HasSubstr("too big"));
}

// The fixture's headless platform is used unchanged here, so PhotoButton falls back to the list.
// Rows are sorted by name, the extension matches in either case, and notes.txt gets no row. The
// two pictures differ in width, so a source width of 20 proves that row 0 opened a.PNG and not
// b.png.
TEST_F(PaintImportTest, OwnFileListWhenThereIsNoNativeDialog) {
  WritePng("b.png", engine::Picture(10, 10, kPhoto));
  WritePng("a.PNG", engine::Picture(20, 10, kPhoto));
  std::ofstream(folder_ / "notes.txt") << "x";
  Open();
  ASSERT_TRUE(scene_.Press("PhotoButton").ok());
  ASSERT_EQ(m().mode(), Mode::ChoosingFile);
  ASSERT_TRUE(Active("FileRow0"));
  ASSERT_TRUE(Active("FileRow1"));
  EXPECT_FALSE(Active("FileRow2"));
  EXPECT_EQ(scene_.Get<engine::ui::Button>("FileRow0")->DisplayLabel(), "a.PNG");
  ASSERT_TRUE(scene_.Press("FileRow0").ok());
  ASSERT_EQ(m().mode(), Mode::Cropping);
  EXPECT_EQ(m().cropper().Source().width(), 20);
  ASSERT_TRUE(scene_.Press("CropCancelButton").ok());
  ASSERT_TRUE(scene_.Press("PhotoButton").ok());
  ASSERT_TRUE(scene_.Press("FileCancelButton").ok());
  EXPECT_EQ(m().mode(), Mode::Drawing);
}

// The result is an ordered list of candidates: the folder named in user-dirs.dirs if there is one,
// then Pictures, then the home folder itself. Bilder and Pictures are never created here and are
// still returned, so a listed folder need not exist. An empty home gives an empty list.
TEST_F(PaintImportTest, PictureFoldersComeFromTheHomeAndUserDirsTheCallerNames) {
  const std::filesystem::path home = folder_ / "home";
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directories(folder_ / "elsewhere");
  EXPECT_TRUE(PaintPlatform::Headless().pictureFolders.empty()) << "headless reads no environment";
  EXPECT_TRUE(PaintPlatform::PictureFoldersIn("", std::nullopt).empty());
  EXPECT_EQ(PaintPlatform::PictureFoldersIn(home, std::nullopt),
            (std::vector<std::filesystem::path>{home / "Pictures", home}));
  // The comment line has to be skipped, and $HOME has to become the home passed in, not the one of
  // the process running the test.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(PaintPlatform::PictureFoldersIn(home, std::nullopt),
            (std::vector<std::filesystem::path>{home / "Bilder", home / "Pictures", home}));
  // A config folder of its own is read instead, and an absolute folder is taken as it is.
  std::ofstream(folder_ / "elsewhere" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/photos\"\n";
  // The second argument is the config folder itself, so user-dirs.dirs is looked up directly in
  // it, without a .config level.
  EXPECT_EQ(PaintPlatform::PictureFoldersIn(home, folder_ / "elsewhere"),
            (std::vector<std::filesystem::path>{"/srv/photos", home / "Pictures", home}));
}

TEST_F(PaintImportTest, FileListGoesIntoFoldersAndUpAndOpensWhereItWasLeft) {
  std::filesystem::create_directories(folder_ / "trip" / "day1");
  std::filesystem::create_directories(folder_ / ".hidden");
  WritePng("top.png", engine::Picture(10, 10, kPhoto));
  const auto inner = folder_ / "trip" / "beach.png";
  const auto bytes = platform::EncodePng(engine::Picture(30, 10, kPhoto));
  std::ofstream(inner, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Open();
  auto* list = scene_.engine().FindComponent<FileListPanel>();
  // Both this and label return copies, so a value stays valid after the panel fills its rows
  // again.
  auto shown = [&] { return std::string(scene_.Get<engine::ui::Text>("FileListFolder")->DisplayText()); };
  ASSERT_TRUE(scene_.Press("PhotoButton").ok());
  auto label = [&](int row) {
    return std::string(scene_.Get<engine::ui::Button>("FileRow" + std::to_string(row))->DisplayLabel());
  };
  EXPECT_EQ(list->Folder(), folder_);
  // folder_ ends with the running test's name, so this suffix depends on what the test is called;
  // renaming the test means changing it here.
  EXPECT_THAT(shown(), ::testing::EndsWith("ItWasLeft"));  // a long path keeps its end
  EXPECT_EQ(label(0), "trip/");                            // folders first, hidden ones left out
  EXPECT_EQ(label(1), "top.png");
  EXPECT_FALSE(Active("FileRow2"));
  ASSERT_TRUE(scene_.Press("FileRow0").ok());
  EXPECT_EQ(m().mode(), Mode::ChoosingFile) << "a folder row opens the folder";
  EXPECT_EQ(label(0), "day1/");
  EXPECT_EQ(label(1), "beach.png");
  ASSERT_TRUE(scene_.Press("FileCancelButton").ok());

  // The next visit opens where the last one was, and Up goes back out.
  ASSERT_TRUE(scene_.Press("PhotoButton").ok());
  EXPECT_EQ(list->Folder(), folder_ / "trip");
  EXPECT_THAT(shown(), ::testing::EndsWith("/trip"));
  ASSERT_TRUE(scene_.Press("FileUpButton").ok());
  EXPECT_EQ(label(0), "trip/");
  ASSERT_TRUE(scene_.Press("FileRow0").ok());
  // Choosing a file while inside trip makes trip the remembered folder, which the removal below
  // then takes away.
  ASSERT_TRUE(scene_.Press("FileRow1").ok());
  ASSERT_EQ(m().mode(), Mode::Cropping);
  EXPECT_EQ(m().cropper().Source().width(), 30);
  ASSERT_TRUE(scene_.Press("CropCancelButton").ok());

  // A remembered folder that has gone opens the usual one; a folder that cannot be read says so.
  std::filesystem::remove_all(folder_ / "trip");
  ASSERT_TRUE(scene_.Press("PhotoButton").ok());
  EXPECT_EQ(list->Folder(), folder_);
  // Opening a file as if it were a folder fails. The list then keeps its folder and rows and only
  // its status text changes.
  EXPECT_FALSE(list->Open(folder_ / "top.png"));
  EXPECT_THAT(std::string(list->StatusText()), ::testing::HasSubstr("Cannot open \"top.png\""));
  EXPECT_EQ(list->Folder(), folder_);
  EXPECT_EQ(label(0), "top.png");
}

TEST_F(PaintImportTest, NativeDialogIsAskedWithTheTitle) {
  std::string askedTitle;
  std::function<void(std::optional<std::filesystem::path>)> report;
  PaintPlatform platform = PaintPlatform::Headless();
  // Returning true tells the scene that a dialog is on its way, so its own list stays hidden. The
  // callback is kept and called later, as a real dialog would answer some time after the button
  // press.
  platform.openFileDialog = [&](const std::string& title, auto done) {
    askedTitle = title;
    report = std::move(done);
    return true;
  };
  // Replaces the platform installed by SetUp, and does so before Open() so that the scene is
  // loaded with the dialog in place.
  PaintPlatform::Install(scene_.engine(), platform);
  Open();
  ASSERT_TRUE(scene_.Press("PhotoButton").ok());
  EXPECT_EQ(askedTitle, "Select Image");
  EXPECT_FALSE(Active("FileListPanel"));
  EXPECT_EQ(m().mode(), Mode::ChoosingFile);
  report(WritePng("c.png", engine::Picture(50, 50, kPhoto)));
  EXPECT_EQ(m().mode(), Mode::Cropping);
}

}  // namespace
}  // namespace doodle::paint::testing
