/*
 * Draws character cards and checks them from the outside, by decoding the PNG and by looking at
 * single pixels. A written card is read by the program's own decoder and by a separate Python
 * reader, and the two must agree on the pixels, compared by hash, and on the embedded record. The
 * layout tests skip the file and examine the drawn picture, either at computed positions or by
 * comparing it with a card that has less on it. Pictures here have row 0 at the bottom while the
 * card layout counts from the top, so most of the index arithmetic is a flip between the two.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/Const.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "share/CardChunk.h"
#include "share/CharacterCard.h"
#include "share/ShareFixtures.h"
#include "share/ShareInput.h"

namespace doodle::share {
namespace {

namespace fs = std::filesystem;

// Hashes the rows from the highest y down to 0, which is the top-down order a PNG stores them in,
// so the digest can be compared with the Python reader's. Each row adds width * 4 bytes, and the
// result is lower-case hex.
std::string Sha256OfRowsTopDown(const engine::Picture& picture) {
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  for (int y = picture.height() - 1; y >= 0; --y)
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(&picture.pixels()[y * picture.width()]),
                              static_cast<unsigned long long>(picture.width()) * 4);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  // Two digits for each of the 32 digest bytes and the closing zero that sodium_bin2hex writes: 65
  // characters.
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// What python's own zlib-based reader makes of the file.
std::string ReadWithPython(const fs::path& png) {
  const std::string command = "python3 " + std::string(DOODLE_PNG_READER) + " " + png.string();
  // Reads standard output only. If the process cannot be started the result stays empty, and the
  // caller's JSON parse reports it.
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  // Only the size of one piece: fgets returns a longer line in parts, which are joined again. That
  // matters because the output contains the whole record with its picture.
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) ::pclose(pipe);
  return out;
}

TEST(CharacterCard, AnotherDecoderSeesTheSamePictureAndTheCharacter) {
  // The process id keeps test processes running side by side from overwriting each other's
  // card.png.
  const fs::path dir = fs::temp_directory_path() / ("doodle-card-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  CardFont font;
  const std::vector<core::CharactorPtr> records = {testing::Record(testing::Drawing()), core::Const::GetSampleChara(2)};
  // One language each: the pure-python reader takes seconds per card.
  for (size_t i = 0; i < records.size(); ++i) {
    const core::CharactorPtr& record = records[i];
    const core::LANGUAGE language = i == 0 ? core::LANGUAGE::JAPANESE : core::LANGUAGE::ENGLISH;
    {
      SCOPED_TRACE(record->name);
      auto png = CharacterCard::Png(*record, language, font);
      ASSERT_TRUE(png) << png.message();
      const fs::path file = dir / "card.png";
      // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
      // the file before Python opens it.
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

      auto ours = platform::DecodePng(*png);
      ASSERT_TRUE(ours);
      auto theirs = platform::JsonDocument::Parse(ReadWithPython(file));
      ASSERT_TRUE(theirs) << theirs.message();
      const platform::JsonValue root = theirs->Root();
      EXPECT_EQ(*root.Int32At("width"), CharacterCard::kWidth);
      EXPECT_EQ(*root.Int32At("height"), CharacterCard::kHeight);
      EXPECT_EQ(*root.StringAt("rgbaSha256"), Sha256OfRowsTopDown(*ours));
      auto text = root.Find("texts")->StringAt(CardChunk::kKeyword);
      ASSERT_TRUE(text) << text.message();
      // Compared as exact text, so a change in escaping or field order on the way through the PNG
      // fails too.
      EXPECT_EQ(*text, record->ToJson());

      const ShareInput read = ShareInput::Read(*png);
      ASSERT_TRUE(read.shared) << read.detail;
      EXPECT_EQ(read.shared->name, record->name);
      // Compares the decoded pixels of the embedded record, not the enlarged drawing on the card.
      EXPECT_EQ(read.shared->picture, **core::ApplicationUtility::GetTexture2DFromBase64(record->base64image));
    }
  }
  fs::remove_all(dir);
}

TEST(CharacterCard, ThePictureIsDrawnAtAWholeScaleInTheMiddle) {
  CardFont font;
  // A 50-pixel drawing at ×8 and a 32-pixel sample at ×12, both in the 400-pixel box.
  for (const core::CharactorPtr& record : {testing::Record(testing::Drawing()), core::Const::GetSampleChara(1)}) {
    auto picture = *core::ApplicationUtility::GetTexture2DFromBase64(record->base64image);
    // Integer division gives the largest whole scale for the width: 400 / 50 = 8, and 400 / 32 =
    // 12.
    const int scale = 400 / picture->width();
    auto card = CharacterCard::Draw(*record, core::LANGUAGE::ENGLISH, font);
    ASSERT_TRUE(card);
    // The box starts at 40 from the left and 60 from the top. The 32-pixel sample covers 384 of
    // the 400 pixels, so it is moved in by 8 and starts at 48; the 50-pixel drawing fills the box
    // and starts at 40.
    const int left = 40 + (400 - picture->width() * scale) / 2;
    const int top = 60 + (400 - picture->height() * scale) / 2;
    int checked = 0;
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x) {
        const engine::Rgba8 p = picture->At(x, y);
        // Only a fully opaque pixel must appear on the card with exactly its own colour.
        if (p.a != 255) continue;
        // Flips twice: the picture's y to a row from its top, then the card row back to a y from
        // the bottom. For a 50-pixel picture at scale 8, y = 0 is row 49, which starts 60 + 392 =
        // 452 below the card's top edge.
        const int cardY = card->height() - 1 - (top + (picture->height() - 1 - y) * scale);
        // Tests the upper left and lower right corner of each enlarged pixel, where smoothing or a
        // shift by one would show first.
        for (int d : {0, scale - 1}) {
          EXPECT_EQ(card->At(left + x * scale + d, cardY - d), p) << x << "," << y;
          ++checked;
        }
      }
    // Each opaque pixel counts twice, so this needs at least 51 of them; a blank picture would
    // otherwise pass without one comparison.
    EXPECT_GT(checked, 100);
  }
}

// Finds each statistic by difference: a card showing one is compared with a card showing none, and
// the rows that differ are where it was drawn. The test therefore needs no knowledge of the fonts
// or positions.
TEST(CharacterCard, EachRevealedStatisticHasItsOwnRowAndAHiddenOneShowsNothing) {
  CardFont font;
  auto record = testing::Record(testing::Drawing());
  CardShown hidden;
  hidden.rank = false;
  hidden.statistics.fill(false);
  const auto base = CharacterCard::Draw(*record, core::LANGUAGE::ENGLISH, font, hidden);
  ASSERT_TRUE(base);
  int lastRow = -1;
  for (size_t i = 0; i < hidden.statistics.size(); ++i) {
    CardShown one = hidden;
    one.statistics[i] = true;
    const auto card = CharacterCard::Draw(*record, core::LANGUAGE::ENGLISH, font, one);
    ASSERT_TRUE(card);
    // Rows counted from the top, as the card is laid out.
    int first = CharacterCard::kHeight, last = -1;
    // `first` starts below the card and `last` above it, so if no pixel differs `last` stays -1
    // and the assertion after the loops names the missing statistic.
    for (int y = 0; y < CharacterCard::kHeight; ++y)
      for (int x = 0; x < CharacterCard::kWidth; ++x)
        if (card->At(x, CharacterCard::kHeight - 1 - y) != base->At(x, CharacterCard::kHeight - 1 - y))
          first = std::min(first, y), last = std::max(last, y);
    ASSERT_GE(last, 0) << "statistic " << i << " is not on the card";
    // lastRow starts at -1, so the first statistic may begin at any row; each later one must begin
    // below the last changed row of the one before.
    EXPECT_GT(first, lastRow) << "statistic " << i << " overlaps the one before";
    // Leaves at least 8 untouched rows under the text.
    EXPECT_LT(last, CharacterCard::kHeight - 8) << "statistic " << i << " runs into the bottom edge";
    lastRow = last;
  }
}

}  // namespace
}  // namespace doodle::share
