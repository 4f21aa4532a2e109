/*
 * Runs the lab program's paint replay command as a process and checks its exit code, its printed
 * text and the PNG it writes. Scripts and pictures live in a scratch folder that the fixture makes
 * before each test and removes after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lab/LabProcess.h"
#include "platform/Png.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct LabRun {
  int exitCode = -1;
  std::string out;  // stdout, then stderr
};

// Joins both streams, so a test can look for a message without knowing which stream it was printed
// to.
LabRun Lab(const fs::path& scratch, const std::string& args) {
  const auto run = doodle::lab::testing::LabProcess(scratch).Run(doodle::lab::testing::LabProcess::Words(args));
  return {run.exitCode, run.out + run.err};
}

class PaintLabTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  PaintLabTest() : dir(fs::temp_directory_path() / ("paint-lab-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~PaintLabTest() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is handed to the lab process.
    std::ofstream(path) << text;
    return path.string();
  }

  fs::path dir;
};

TEST_F(PaintLabTest, ReplayWritesThePictureAndPrintsTheCharacter) {
  const std::string script = Write("script.json", R"([{"tool": "bucket", "color": [255, 0, 0], "points": [[1, 1]]},
                               {"tool": "eraser", "points": [[0, 0]]}])");
  const std::string out = (dir / "out.png").string();
  const LabRun run = Lab(dir, "paint replay " + script + " --out " + out + " --generate --lang en");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("\"element\":\"Red\""));
  EXPECT_THAT(run.out, HasSubstr("\"record\":{\"id\":"));

  std::ifstream in(out, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto picture = doodle::platform::DecodePng(bytes);
  ASSERT_TRUE(picture.ok());
  // The eraser at (0, 0) clears columns and rows 0 and 1, so (0, 0) is empty while (2, 2), just
  // outside that block, keeps the bucket's red.
  EXPECT_EQ(picture->At(0, 0), (doodle::engine::Rgba8{}));
  EXPECT_EQ(picture->At(2, 2), (doodle::engine::Rgba8{255, 0, 0, 255}));
}

TEST_F(PaintLabTest, ABadScriptFailsWithAClearMessage) {
  const std::string script = Write("bad.json", R"([{"tool": "spray", "points": [[1, 1]]}])");
  const std::string out = (dir / "never.png").string();
  const LabRun run = Lab(dir, "paint replay " + script + " --out " + out);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.out, HasSubstr("event 1: unknown tool \"spray\""));
  // The script is refused at its first event, and no picture file is left behind.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
