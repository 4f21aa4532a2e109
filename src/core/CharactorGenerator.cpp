/*
 * Turns a finished drawing into a character. Seed condenses the pixels into one integer,
 * getRandomName seeds the global random generator with it and draws the name, and DrawStatistics
 * continues the same sequence for the numbers. Generate then adds a new id, the PNG text and the
 * clock's ticks, and hands everything to the Charactor constructor. The order of the draws and of
 * the syllable tables is part of the result: changing either gives the same drawing a different
 * character.
 */
#include "core/CharactorGenerator.h"

#include <memory>

#include "core/ApplicationUtility.h"
#include "engine/Random.h"
#include "platform/Guid.h"

namespace doodle::core {
namespace {

// Entry 61 starts with U+0008: names keep it; drawing drops it (DisplayText).
constexpr std::array<std::string_view, 72> kJapaneseFirst = {
    "あ", "い", "う", "え", "お", "か", "き", "く",   "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち", "つ",
    "て", "と", "が", "ぎ", "ぐ", "げ", "ご", "ざ",   "じ", "ず", "ぜ", "ぞ", "だ", "ぢ", "づ", "で", "ど", "な",
    "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ",   "ほ", "ば", "び", "ぶ", "べ", "ぼ", "ぱ", "ぴ", "ぷ", "ぺ",
    "ぽ", "ま", "み", "む", "め", "も", "や", "\bゐ", "ゆ", "ゑ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "を"};
// The first-syllable table in the same order with "ん" added at the end, so a name can contain it
// but not begin with it.
constexpr std::array<std::string_view, 73> kJapaneseLater = {
    "あ", "い", "う", "え", "お",   "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て",
    "と", "が", "ぎ", "ぐ", "げ",   "ご", "ざ", "じ", "ず", "ぜ", "ぞ", "だ", "ぢ", "づ", "で", "ど", "な", "に", "ぬ",
    "ね", "の", "は", "ひ", "ふ",   "へ", "ほ", "ば", "び", "ぶ", "べ", "ぼ", "ぱ", "ぴ", "ぷ", "ぺ", "ぽ", "ま", "み",
    "む", "め", "も", "や", "\bゐ", "ゆ", "ゑ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "を", "ん"};
constexpr std::array<std::string_view, 72> kEnglishFirst = {
    "a",  "i",     "u",   "e",  "o",  "ca", "key", "cou", "ka", "co",  "sa", "shi", "su", "se", "sou",
    "ta", "thi",   "tu",  "te", "to", "ga", "ghy", "gu",  "ge", "go",  "za", "zi",  "zu", "ze", "zo",
    "da", "di",    "du",  "de", "do", "na", "ni",  "nu",  "ne", "no",  "ha", "hi",  "fu", "he", "ho",
    "pa", "pi",    "pu",  "pe", "po", "ba", "bi",  "bu",  "be", "bo",  "ma", "mi",  "mu", "me", "mo",
    "ya", "\byou", "yoh", "ye", "yo", "la", "li",  "ru",  "re", "low", "wa", "wo"};
// "key" stands here twice, which gives it two chances in a draw; removing the duplicate would also
// shift the index range and so change names.
constexpr std::array<std::string_view, 76> kEnglishLater = {
    "ah",  "i",  "un", "ee", "oh", "cal", "key", "cou", "ka", "co",  "sa", "sheets", "su", "se",    "sou", "ta",
    "thi", "tu", "te", "to", "ga", "ghy", "gu",  "ge",  "go", "za",  "zi", "zu",     "ze", "zo",    "da",  "di",
    "du",  "de", "do", "na", "ni", "nu",  "ne",  "no",  "ha", "hi",  "fu", "he",     "ho", "pa",    "pi",  "pu",
    "pe",  "po", "ba", "bi", "bu", "be",  "bo",  "ma",  "mi", "mu",  "me", "mo",     "ya", "\byou", "yoh", "ye",
    "yo",  "la", "li", "ru", "re", "low", "wa",  "wo",  "n",  "kel", "ty", "key"};

}  // namespace

// Any language other than JAPANESE gets the English table. The span views a constant with static
// lifetime, so callers may keep it.
std::span<const std::string_view> CharactorGenerator::FirstSyllables(LANGUAGE language) {
  if (language == LANGUAGE::JAPANESE) return kJapaneseFirst;
  return kEnglishFirst;
}

std::span<const std::string_view> CharactorGenerator::LaterSyllables(LANGUAGE language) {
  if (language == LANGUAGE::JAPANESE) return kJapaneseLater;
  return kEnglishLater;
}

// Takes the pixels four at a time in storage order and counts which channel dominates each group.
// With 3 red, 2 green and 1 blue groups the seed is 3 + 2000 + 1000000 = 1002003. A picture
// without pixels passes the size test and gives 0.
Result<int32_t> CharactorGenerator::Seed(const engine::Picture& picture) {
  const auto& pixels = picture.pixels();
  if (pixels.size() % 4 != 0)
    return Error{"picture has " + std::to_string(pixels.size()) +
                 " pixels, which is out of range: a character needs a multiple of 4"};
  uint32_t redGroups = 0, greenGroups = 0, blueGroups = 0;
  for (size_t group = 0; group < pixels.size(); group += 4) {
    int r = 0, g = 0, b = 0;
    for (size_t i = group; i < group + 4; ++i) {
      const engine::Rgba8 p = pixels[i];
      if (p.a == 0) continue;
      // The added 1 lets visible black pixels count: four of them give sums of 4, 4 and 4, while a
      // fully transparent group stays at 0 and is left out.
      r += p.r + 1;
      g += p.g + 1;
      b += p.b + 1;
    }
    // Ties go to red, then to green, so white, grey and black groups count as red. Blue must be
    // strictly the largest.
    if (r >= g && r >= b) {
      if (r > 0) ++redGroups;
    } else if (g >= b && g >= r) {
      if (g > 0) ++greenGroups;
    } else if (b > 0) {
      ++blueGroups;
    }
  }
  // Unsigned arithmetic wraps like the 32-bit signed sum it stands for.
  return static_cast<int32_t>(redGroups + greenGroups * 1000u + blueGroups * 1000000u);
}

// The number of later syllables is drawn before the first syllable, and that order must hold for a
// seed to keep its name. Using size() as the upper bound relies on Range excluding it; by the same
// rule the count is 0 to 4, so a name has one to five syllables.
std::string CharactorGenerator::getRandomName(int32_t randomseed, LANGUAGE language) {
  const auto first = FirstSyllables(language);
  const auto later = LaterSyllables(language);
  engine::Random& random = engine::Random::Global();
  random.InitState(randomseed);
  const int32_t laterCount = random.Range(0, 5);
  std::string name(first[static_cast<size_t>(random.Range(0, static_cast<int32_t>(first.size())))]);
  for (int32_t i = 0; i < laterCount; ++i)
    name += later[static_cast<size_t>(random.Range(0, static_cast<int32_t>(later.size())))];
  return name;
}

// Does not seed the generator, so the caller must have done so. Each draw advances the shared
// sequence, hence swapping two of these lines would alter the statistics of existing seeds.
CharactorGenerator::Statistics CharactorGenerator::DrawStatistics() {
  engine::Random& random = engine::Random::Global();
  Statistics s{};
  auto draw = [&random](DrawBounds b) { return random.Range(b.lower, b.upper); };
  s.hitPoint = draw(kHitPointDraw);
  s.attackPoint = draw(kAttackPointDraw);
  s.hissatsuAttackPoint = draw(kHissatsuAttackPointDraw);
  s.diffencePoint = draw(kDiffencePointDraw);
  s.speedPoint = draw(kSpeedPointDraw);
  s.hissatsuHatsudoRate = draw(kHissatsuHatsudoRateDraw);
  s.hitRate = draw(kHitRateDraw);
  s.dodgeRate = draw(kDodgeRateDraw);
  return s;
}

// Holds only what follows from the picture and the language; the id and the birthday are left to
// Generate.
Result<CharactorGenerator::Drawn> CharactorGenerator::Draw(const engine::Picture& picture, LANGUAGE language) {
  auto seed = Seed(picture);
  if (!seed) return seed.error();
  Drawn drawn;
  drawn.seed = *seed;
  drawn.name = getRandomName(*seed, language);  // reseeds; the statistics follow the name's draws
  drawn.statistics = DrawStatistics();
  return drawn;
}

Result<CharactorPtr> CharactorGenerator::Generate(const engine::Picture& picture, LANGUAGE language,
                                                  const engine::Clock& clock) {
  auto drawn = Draw(picture, language);
  if (!drawn) return drawn.error();
  const Statistics& s = drawn->statistics;
  // Moving the name out of drawn leaves s intact, as the statistics are a separate member. The
  // last argument is a present but empty special-move name, which the record keeps distinct from
  // none.
  auto charactor =
      std::make_shared<Charactor>(platform::NewGuid(), ApplicationUtility::ToBase64Png(picture), std::move(drawn->name),
                                  clock.NowTicks(), s.hitPoint, s.attackPoint, s.hissatsuAttackPoint, s.diffencePoint,
                                  s.speedPoint, s.hissatsuHatsudoRate, s.hitRate, s.dodgeRate, std::string());
  // The constructor only logs a picture that fails to decode, so the failure has to be picked up
  // here and turned into an error for the caller.
  if (!charactor->IsInited()) return Error{"the generated character's picture does not decode"};
  return charactor;
}

}  // namespace doodle::core
