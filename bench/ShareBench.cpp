// What a player waits for when sharing: a code made and read, a card drawn and written, an
// import checked against the stored characters. The bare PNG encode and decode of the same
// picture are the yardstick.
#include <benchmark/benchmark.h>

#include "core/ApplicationUtility.h"
#include "core/CharactorGenerator.h"
#include "platform/Png.h"
#include "share/CardChunk.h"
#include "share/CharacterCard.h"
#include "share/CharacterImport.h"
#include "share/ShareCode.h"
#include "share/ShareInput.h"

namespace {

using namespace doodle;

engine::Picture Drawing(int variant = 0) {
  engine::Picture p(50, 50);
  for (int y = 4; y < 46; ++y)
    for (int x = 4; x < 46; ++x)
      p.Set(x, y,
            {static_cast<uint8_t>(40 + (x / 6) * 20), static_cast<uint8_t>(30 + y * 3), static_cast<uint8_t>(variant),
             255});
  return p;
}

core::CharactorPtr Drawn(int variant = 0) {
  engine::TestClock clock;
  return *core::CharactorGenerator::Generate(Drawing(variant), core::LANGUAGE::ENGLISH, clock);
}

void BM_BarePngEncodeDecode(benchmark::State& state) {
  const engine::Picture picture = Drawing();
  for (auto _ : state) benchmark::DoNotOptimize(platform::DecodePng(platform::EncodePng(picture)));
}
BENCHMARK(BM_BarePngEncodeDecode);

void BM_ShareCodeEncode(benchmark::State& state) {
  const core::CharactorPtr c = Drawn();
  for (auto _ : state) benchmark::DoNotOptimize(share::ShareCode::Encode(*c));
}
BENCHMARK(BM_ShareCodeEncode);

void BM_ShareCodeDecode(benchmark::State& state) {
  const std::string code = *share::ShareCode::Encode(*Drawn());
  for (auto _ : state) benchmark::DoNotOptimize(share::ShareCode::Decode(code));
}
BENCHMARK(BM_ShareCodeDecode);

void BM_CardPng(benchmark::State& state) {
  const core::CharactorPtr c = Drawn();
  share::CardFont font;
  for (auto _ : state) benchmark::DoNotOptimize(share::CharacterCard::Png(*c, core::LANGUAGE::JAPANESE, font));
}
BENCHMARK(BM_CardPng);

void BM_CardRead(benchmark::State& state) {
  share::CardFont font;
  const auto card = *share::CharacterCard::Png(*Drawn(), core::LANGUAGE::JAPANESE, font);
  for (auto _ : state) benchmark::DoNotOptimize(share::ShareInput::Read(card));
}
BENCHMARK(BM_CardRead);

// An import checked against N stored characters, none with the same picture.
void BM_ImportPreview(benchmark::State& state) {
  std::vector<core::CharactorPtr> stored;
  for (int i = 1; i <= state.range(0); ++i) stored.push_back(Drawn(i));
  const share::SharedCharacter shared = *share::SharedCharacter::FromRecord(*Drawn(0));
  engine::TestClock clock;
  for (auto _ : state) benchmark::DoNotOptimize(share::CharacterImport::Preview(shared, clock, stored));
}
BENCHMARK(BM_ImportPreview)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
