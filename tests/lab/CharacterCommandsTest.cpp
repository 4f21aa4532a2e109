/*
 * Runs the built command line tool as a child process on files written to a scratch folder, and
 * checks its exit code, standard output and error text. Helpers write a PNG or a text file and
 * return its path, which a test passes to Lab as an argument. Successful output is parsed as JSON
 * or compared as plain text, while refused input must give an error that says what was wrong. The
 * cases cover making a character from a picture, reading its record back, rating changes and the
 * sample files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CharactorGenerator.h"
#include "lab/LabProcess.h"
#include "platform/Json.h"
#include "platform/Png.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using LabRun = testing::LabOutput;

class LabTest : public ::testing::Test {
 protected:
  // Process id and test name together keep tests that run at the same time out of each other's
  // folder. Clearing it first removes anything left by an earlier process that had the same id.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("doodle-lab-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every run reuses the same two capture files in dir_, but their contents are copied into the
  // returned strings, so earlier results stay valid after later runs.
  LabRun Lab(const std::vector<std::string>& args) { return testing::LabProcess(dir_).Run(args); }

  fs::path WritePng(const std::string& name, const engine::Picture& picture) {
    const auto bytes = platform::EncodePng(picture);
    const fs::path path = dir_ / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a child process opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path WriteText(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A 40 × 40 opaque square with a margin of 5. Red runs from 205 to 244, within a byte, while
  // green stays at 40 and blue at 5 to 44, so red clearly dominates and the element test can
  // expect "Red".
  static engine::Picture Drawing() {
    engine::Picture p(50, 50);
    for (int y = 5; y < 45; ++y)
      for (int x = 5; x < 45; ++x) p.Set(x, y, {static_cast<uint8_t>(200 + x), 40, static_cast<uint8_t>(y), 255});
    return p;
  }

  fs::path dir_;
};

TEST_F(LabTest, GenerateThenInspectGiveTheSameCharacter) {
  const fs::path png = WritePng("drawing.png", Drawing());
  LabRun gen = Lab({"character", "generate", png.string(), "--lang", "en"});
  ASSERT_EQ(gen.exitCode, 0) << gen.err;
  auto doc = platform::JsonDocument::Parse(gen.out);
  ASSERT_TRUE(doc.ok()) << gen.out;
  const platform::JsonValue root = doc->Root();
  std::vector<std::string> keys;
  for (size_t i = 0; i < root.Size(); ++i) keys.emplace_back(root.MemberName(i));
  // Members are collected in document order, so this pins their order as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"record", "seed", "element", "rank", "comment", "cost", "waitSecond",
                                            "maxStatusType", "total"}));
  // The seed is computed here from the picture in memory, so it matches only if the pixels come
  // through the PNG file unchanged.
  EXPECT_EQ(*root.Int32At("seed"), *core::CharactorGenerator::Seed(Drawing()));
  EXPECT_EQ(*root.StringAt("element"), "Red");
  const std::string record = root.Find("record")->Serialize();
  // The name must be written as an empty string, not as null.
  EXPECT_THAT(record, HasSubstr(R"("hissatsuwazaName":"")"));

  // Only the record is handed on, so inspect has to work out the values compared below without the
  // picture file or the seed.
  const fs::path recordPath = WriteText("record.json", record);
  LabRun inspect = Lab({"character", "inspect", recordPath.string(), "--lang", "en"});
  ASSERT_EQ(inspect.exitCode, 0) << inspect.err;
  auto back = platform::JsonDocument::Parse(inspect.out);
  ASSERT_TRUE(back.ok());
  EXPECT_FALSE(back->Root().Find("seed").has_value());
  // Comparing the serialized text also catches a change in member order or number format.
  EXPECT_EQ(back->Root().Find("record")->Serialize(), record);
  for (const char* key : {"element", "comment", "maxStatusType"})
    EXPECT_EQ(*back->Root().StringAt(key), *root.StringAt(key)) << key;
  for (const char* key : {"rank", "cost"}) EXPECT_EQ(*back->Root().Int32At(key), *root.Int32At(key)) << key;
  EXPECT_EQ(back->Root().Find("total")->Serialize(), root.Find("total")->Serialize());
}

TEST_F(LabTest, LanguageChangesNameAndComment) {
  const fs::path png = WritePng("drawing.png", Drawing());
  LabRun ja = Lab({"character", "generate", png.string(), "--lang", "ja"});
  LabRun en = Lab({"character", "generate", png.string(), "--lang", "en"});
  ASSERT_EQ(ja.exitCode, 0) << ja.err;
  ASSERT_EQ(en.exitCode, 0) << en.err;
  auto a = platform::JsonDocument::Parse(ja.out);
  auto b = platform::JsonDocument::Parse(en.out);
  EXPECT_NE(*a->Root().Find("record")->StringAt("name"), *b->Root().Find("record")->StringAt("name"));
  EXPECT_NE(*a->Root().StringAt("comment"), *b->Root().StringAt("comment"));
  // The language may change the words but not the numbers: the same picture costs the same in
  // both.
  EXPECT_EQ(*a->Root().Int32At("cost"), *b->Root().Int32At("cost"));
  EXPECT_NE(Lab({"character", "generate", png.string(), "--lang", "fr"}).exitCode, 0);
}

TEST_F(LabTest, BadPicturesAreRefusedWithClearErrors) {
  LabRun wrongSize = Lab({"character", "generate", WritePng("wide.png", engine::Picture(64, 48)).string()});
  EXPECT_EQ(wrongSize.exitCode, 1);
  EXPECT_THAT(wrongSize.err, HasSubstr("picture is 64 × 48, a character needs 50 × 50"));
  // A refused picture must leave standard output empty, so a caller that reads it never gets half
  // a result.
  EXPECT_TRUE(wrongSize.out.empty());

  LabRun garbage = Lab({"character", "generate", WriteText("garbage.png", "this is not a png at all").string()});
  EXPECT_EQ(garbage.exitCode, 1);
  EXPECT_THAT(garbage.err, HasSubstr("not a readable PNG"));

  LabRun missing = Lab({"character", "generate", (dir_ / "missing.png").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.err, HasSubstr("missing.png"));
}

TEST_F(LabTest, BadRecordsAreRefusedWithClearErrors) {
  // The file is valid JSON, but id is a number where a string is needed, and the message has to
  // name that member.
  LabRun wrongType = Lab({"character", "inspect", WriteText("r.json", R"({"id":5})").string()});
  EXPECT_EQ(wrongType.exitCode, 1);
  EXPECT_THAT(wrongType.err, HasSubstr("\"id\""));

  // The other members are filled in so that reading gets as far as the picture, which is what the
  // expected error is about.
  const std::string noPicture =
      R"({"id":"x","base64image":"AAAA","name":"n","birthDay":0,"maxHitPoint":1,"hitPoint":1,"attackPoint":1,)"
      R"("hissatsuAttackPoint":1,"diffencePoint":1,"maxSpeedPoint":1,"speedPoint":1,"hissatsuHatsudoRate":1,)"
      R"("hitRate":1,"dodgeRate":1,"hissatsuwazaColor":0,"hissatsuwazaName":null})";
  LabRun badPicture = Lab({"character", "inspect", WriteText("p.json", noPicture).string()});
  EXPECT_EQ(badPicture.exitCode, 1);
  EXPECT_THAT(badPicture.err, HasSubstr("not a PNG"));
}

TEST_F(LabTest, RateTable) {
  // Arguments are two ratings and the outcome for the first. A win over 30000 gives 1000, a win
  // over 10 still gives 1, and a first rating of 0 is accepted and gives 1 as well.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"1500", "1500", "win"}, "100"}, {{"1500", "1500", "lose"}, "-100"}, {{"1500", "30000", "win"}, "1000"},
      {{"1500", "10", "win"}, "1"},     {{"0", "1500", "win"}, "1"},        {{"1000", "1005", "win"}, "100"},
  };
  for (const auto& [args, expected] : cases) {
    std::vector<std::string> full = {"rate"};
    full.insert(full.end(), args.begin(), args.end());
    LabRun r = Lab(full);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so nothing but the number and one newline may be printed.
    EXPECT_EQ(r.out, expected + "\n");
  }
  EXPECT_EQ(Lab({"rate", "1500", "1500", "draw"}).exitCode, 1);
  EXPECT_EQ(Lab({"rate", "x", "1500", "win"}).exitCode, 1);
}

TEST_F(LabTest, SamplesWritesPicturesAndRecords) {
  // SetUp does not create the "out" folder, so the command has to.
  LabRun r = Lab({"samples", "--out", (dir_ / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Kinds 7 and 8 lie on either side of the change in picture width from 32 to 50.
  for (int kind : {0, 7, 8, 34}) {
    char stem[32];
    // The number is padded to two digits, so kind 7 is read from sample-07.
    std::snprintf(stem, sizeof stem, "sample-%02d", kind);
    // Slurp gives an empty string for a file it cannot open, so a missing sample surfaces in the
    // checks below.
    const std::string png = testing::LabProcess::Slurp(dir_ / "out" / (std::string(stem) + ".png"));
    auto size = platform::ReadPngSize(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(size.ok()) << kind;
    EXPECT_EQ(size->width, kind < 8 ? 32 : 50);
    auto record =
        platform::JsonDocument::Parse(testing::LabProcess::Slurp(dir_ / "out" / (std::string(stem) + ".json")));
    ASSERT_TRUE(record.ok()) << kind;
    EXPECT_TRUE(record->Root().StringAt("name").ok());
  }
}

}  // namespace
}  // namespace doodle::lab
