/*
 * Fills an online database with generated characters and a random rating for each, blocking the
 * caller until the database has answered. SeedIfEmpty counts the stored characters first and calls
 * Seed only when there are none. Seed builds all records in memory, alternating sample pictures
 * with sprites from DrawSprite, and then hands them over in a single SetMany, so a failure while
 * generating writes nothing.
 */
#include "store/RemoteSeeder.h"

#include <chrono>
#include <future>

#include "core/Charactor.h"
#include "core/SamplePictures.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "store/Rate.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::store {

namespace {

constexpr int kSide = 50;

// Turns a callback-style call into a blocking one. The callback must arrive on another thread, or
// get() waits forever. The promise is shared because std::function needs a copyable callable and a
// promise can only be moved.
template <class T, class Start>
Result<T> Wait(Start start) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto future = promise->get_future();
  start([promise](Result<T> value) { promise->set_value(std::move(value)); });
  return future.get();
}

// Nearest-pixel scaling in integers: from a 25-pixel-wide picture, column 49 reads 49 * 25 / 50 =
// 24, the last one, so the source is never overrun.
engine::Picture Enlarge(const engine::Picture& small) {
  engine::Picture big(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) big.Set(x, y, small.At(x * small.width() / kSide, y * small.height() / kSide));
  return big;
}

Result<engine::Picture> SamplePicture(int kind) {
  auto picture = platform::DecodePng(core::SamplePicturePng(kind));
  if (!picture) return picture.error();
  if (picture->width() == kSide && picture->height() == kSide) return picture;
  return Enlarge(*picture);
}

engine::Rgba8 RandomColour(engine::Random& random) {
  return {static_cast<uint8_t>(random.Range(0, 256)), static_cast<uint8_t>(random.Range(0, 256)),
          static_cast<uint8_t>(random.Range(0, 256)), 255};
}

}  // namespace

// Works on a 10 by 10 grid of 5-pixel cells. Only columns 1 to 4 are drawn at random and mirrored
// to 8 to 5, leaving the outer ring of cells empty.
engine::Picture RemoteSeeder::DrawSprite(engine::Random& random) {
  constexpr int kCells = 10, kCell = kSide / kCells;
  engine::Picture picture(kSide, kSide);
  engine::Rgba8 body = RandomColour(random), detail = RandomColour(random);
  bool cells[kCells][kCells] = {};
  for (int y = 1; y < kCells - 1; ++y)
    for (int x = 1; x < kCells / 2; ++x) {
      // Denser near the middle, so the blob holds together.
      int density = 35 + 12 * x - 4 * std::abs(y - kCells / 2);
      // The chance in percent runs from 31 at x 1, y 1 (35 + 12 - 16) to 83 at x 4, y 5 (35 + 48 -
      // 0).
      cells[y][x] = cells[y][kCells - 1 - x] = random.Range(0, 100) < density;
    }
  for (int y = 0; y < kCells; ++y)
    for (int x = 0; x < kCells; ++x) {
      if (!cells[y][x]) continue;
      engine::Rgba8 colour = random.Range(0, 6) == 0 ? detail : body;
      for (int py = 0; py < kCell; ++py)
        for (int px = 0; px < kCell; ++px) picture.Set(x * kCell + px, y * kCell + py, colour);
    }
  // Two eyes, mirrored.
  int eyeY = random.Range(5, 7) * kCell, eyeX = random.Range(2, 4) * kCell;
  for (int py = 0; py < kCell; ++py)
    for (int px = 1; px < kCell - 1; ++px) {
      picture.Set(eyeX + px, eyeY + py, {20, 20, 20, 255});
      picture.Set(kSide - 1 - eyeX - px, eyeY + py, {20, 20, 20, 255});
    }
  return picture;
}

Result<int> RemoteSeeder::Seed(RealtimeDatabase& database, int count, int32_t seed, const engine::Clock& clock) {
  engine::Random random(seed);
  // Generation reseeds the global generator; the game's own sequence is left as it was.
  engine::Random saved = engine::Random::Global();
  std::vector<std::pair<DatabasePath, std::string>> values;
  for (int i = 0; i < count; ++i) {
    Result<engine::Picture> picture = i % 2 == 0 ? SamplePicture(random.Range(0, core::kSamplePictureCount))
                                                 : Result<engine::Picture>(DrawSprite(random));
    if (!picture) {
      // Every way out after the copy was taken has to put the global generator back, early returns
      // included.
      engine::Random::Global() = saved;
      return Error{"seeding the online pool: " + picture.message()};
    }
    auto charactor =
        core::Charactor::GenerateCharactor(*picture, i % 3 == 0 ? core::LANGUAGE::JAPANESE : core::LANGUAGE::ENGLISH);
    if (!charactor) {
      engine::Random::Global() = saved;
      return Error{"seeding the online pool: " + charactor.message()};
    }
    // Done before the id is used, because the rating and both paths are built from it and must
    // agree.
    if (!platform::IsGuid((*charactor)->id)) (*charactor)->id = platform::NewGuid();
    const std::string& id = (*charactor)->id;
    Rate rate(id, random.Range(kLowestRate, kHighestRate + 1), clock.NowTicks());
    platform::JsonWriter w;
    rate.WriteJson(w);
    values.emplace_back(*DatabasePath::Of({RemoteTreeLayout::kCharactors, id}), (*charactor)->ToJson());
    values.emplace_back(*DatabasePath::Of({RemoteTreeLayout::kRates, id}), w.Take());
  }
  engine::Random::Global() = saved;
  auto written = Wait<void>([&](auto done) { database.SetMany(std::move(values), done); });
  if (!written) return Error{"seeding the online pool: " + written.message()};
  return count;
}

Result<int> RemoteSeeder::SeedIfEmpty(RealtimeDatabase& database, int count, int32_t seed, const engine::Clock& clock) {
  auto stored = Wait<int64_t>([&](auto done) {
    database.Count(*DatabasePath::Of({RemoteTreeLayout::kCharactors}), DatabaseQuery::OrderByKey(), done);
  });
  if (!stored) return stored.error();
  // Zero here means that nothing was added because characters already exist, not that seeding
  // failed.
  if (*stored > 0) return 0;
  return Seed(database, count, seed, clock);
}

}  // namespace doodle::store
