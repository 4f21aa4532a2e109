/*
 * Takes lab-made characters through the share commands and checks that nothing is lost on the way.
 * Drawn paints a picture, has the lab generate a character from it and saves the record, which the
 * share commands then turn into a code, a card or a replay. The tests feed those results back into
 * the lab and compare names, stored state or the whole printed duel. The runs work in one folder
 * per test, and Line takes a printed code out of a run's output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lab/LabProcess.h"
#include "platform/Json.h"
#include "platform/Png.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ShareLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("doodle-share-lab-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call builds a new LabProcess on the same folder, so one run hands results to the next
  // only through files or through its printed output.
  testing::LabOutput Lab(const std::vector<std::string>& args) { return testing::LabProcess(dir_).Run(args); }

  // A drawn character's record file, made by the lab itself.
  fs::path Drawn(const std::string& name, uint8_t tint) {
    // Paints a 34 by 34 square, columns and rows 8 to 41, and leaves the border clear. Red runs
    // from tint + 8 to tint + 41, so a tint above 214 would wrap around in the byte.
    engine::Picture p(50, 50);
    for (int y = 8; y < 42; ++y)
      for (int x = 8; x < 42; ++x) p.Set(x, y, {static_cast<uint8_t>(tint + x), 60, static_cast<uint8_t>(y * 3), 255});
    const auto bytes = platform::EncodePng(p);
    const fs::path png = dir_ / (name + ".png");
    // The temporary stream closes at the end of this statement, so the PNG is complete before the
    // lab opens it.
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto generated = Lab({"character", "generate", png.string(), "--lang", "en"});
    EXPECT_EQ(generated.exitCode, 0) << generated.err;
    auto doc = platform::JsonDocument::Parse(generated.out);
    const fs::path record = dir_ / (name + ".json");
    // The lab prints the record as one member of a larger object. The share and duel commands get
    // a file with that member alone.
    std::ofstream(record) << doc->Root().Find("record")->Serialize();
    return record;
  }

  // Without a newline, find gives npos and the whole output is returned.
  static std::string Line(const testing::LabOutput& run) { return run.out.substr(0, run.out.find('\n')); }

  fs::path dir_;
};

TEST_F(ShareLabTest, CodeAndCardImportAsTheSameCharacterAndStoreOnlyWithADataFolder) {
  const fs::path record = Drawn("a", 100);
  const auto code = Lab({"share", "code", record.string()});
  ASSERT_EQ(code.exitCode, 0) << code.err;
  const fs::path card = dir_ / "card.png";
  const auto drawn = Lab({"share", "card", record.string(), "--out", card.string(), "--lang", "ja"});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;

  std::vector<std::string> names;
  // The same command takes either a code or a card's path. Without a data folder it only reports
  // the character, so "stored" must be false.
  for (const std::string& input : {Line(code), card.string()}) {
    const auto imported = Lab({"share", "import", input, "--lang", "en"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    auto doc = platform::JsonDocument::Parse(imported.out);
    ASSERT_TRUE(doc) << imported.out;
    EXPECT_FALSE(*doc->Root().BoolAt("stored"));
    names.push_back(*doc->Root().Find("record")->StringAt("name"));
  }
  EXPECT_EQ(names[0], names[1]);
  EXPECT_FALSE(fs::exists(dir_ / "home" / "data"));

  const fs::path data = dir_ / "data";
  EXPECT_EQ(Lab({"share", "import", card.string(), "--data-dir", data.string()}).exitCode, 0);
  // The card has just stored this character, so its code must be refused as a duplicate even
  // though it comes in the other form.
  const auto again = Lab({"share", "import", Line(code), "--data-dir", data.string()});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_THAT(again.err, HasSubstr("already stored"));
  // Keeps only the first 30 characters of the code, as if it had been cut off in copying.
  const auto damaged = Lab({"share", "import", Line(code).substr(0, 30)});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_THAT(damaged.err, HasSubstr("share code"));
}

TEST_F(ShareLabTest, AReplayPrintsTheDuelExactlyAsDuelDoes) {
  const fs::path a = Drawn("a", 100), b = Drawn("b", 10);
  const auto duel = Lab(
      {"duel", a.string(), b.string(), "--seed", "42", "--rates", "1300", "1700", "--online", "--log", "--lang", "en"});
  ASSERT_EQ(duel.exitCode, 0) << duel.err;
  const auto code =
      Lab({"share", "replay", a.string(), b.string(), "--seed", "42", "--rates", "1300", "1700", "--online"});
  ASSERT_EQ(code.exitCode, 0) << code.err;
  // rfind with position 0 can only match at the start, so this checks the prefix.
  EXPECT_EQ(code.out.rfind("DBR1.", 0), 0u);
  // This run gets no records, seed, rates or online flag. Equal output therefore shows that the
  // code carries them all; only the log and language options are given again.
  const auto replayed = Lab({"share", "replay", Line(code), "--log", "--lang", "en"});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(replayed.out, duel.out);
}

}  // namespace
}  // namespace doodle::lab
