/*
 * Turns a Base64 picture and a set of numbers into a fighting record, then derives element,
 * totals, rank, comment and cost from it. Both constructors end in Init, which decodes the picture
 * and fills the textures, the sprite and the element; operations that need the element go through
 * EnsureInited, so they also work on a record read from storage. The totals come from
 * GetTotalPointDetail, and rank, comment, cost and waiting time all build on its sum. HeatUp
 * rewrites the status fields in place, so totals taken afterwards reflect the heated values.
 */
#include "core/Charactor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "core/ApplicationUtility.h"
#include "core/Arithmetic.h"
#include "core/CharactorGenerator.h"
#include "core/ConsistencyError.h"
#include "core/Translation.h"
#include "engine/Log.h"
#include "platform/Ticks.h"

namespace doodle::core {
namespace {

// Character pictures are 50 × 50 (samples 32 × 32); anything far larger is not a character's.
constexpr platform::PngLimits kCharactorPictureLimits{256, 256};

// Text for the error message in ZokuseiOfPixel, such as "RGBA(1.000, 0.500, 0.000, 1.000)".
// snprintf cuts text that would not fit in the buffer instead of writing past it.
std::string ColorText(const engine::Color& c) {
  char text[64];
  std::snprintf(text, sizeof text, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
  return text;
}

}  // namespace

Charactor::Charactor(std::string id_, std::string base64image_, std::string name_, int64_t birthDay_, int32_t hitPoint_,
                     int32_t attackPoint_, int32_t hissatsuAttackPoint_, int32_t diffencePoint_, int32_t speedPoint_,
                     int32_t hissatsuHatsudoRate_, int32_t hitRate_, int32_t dodgeRate_,
                     std::optional<std::string> hissatsuwazaName_)
    : id(std::move(id_)),
      base64image(std::move(base64image_)),
      name(std::move(name_)),
      birthDay(birthDay_),
      maxHitPoint(hitPoint_),
      hitPoint(hitPoint_),
      attackPoint(attackPoint_),
      hissatsuAttackPoint(hissatsuAttackPoint_),
      diffencePoint(diffencePoint_),
      maxSpeedPoint(speedPoint_),
      speedPoint(speedPoint_),
      hissatsuHatsudoRate(hissatsuHatsudoRate_),
      hitRate(hitRate_),
      dodgeRate(dodgeRate_),
      hissatsuwazaColor(0),
      hissatsuwazaName(std::move(hissatsuwazaName_)) {
  // By now id_ has been moved from, so the message has to read the member id.
  if (Status s = Init(); !s) engine::Log::Warning("character " + id + ": " + s.message());
}

// isInited_, nowheatuprate_ and myZokusei_ are absent from the list on purpose of the rule below:
// they take their defaults, and isInited_ being false is what makes Init decode again. Init also
// sets hitPoint and speedPoint to their maxima, so a copy of a wounded character starts at full
// strength.
Charactor::Charactor(const Charactor& other)
    : id(other.id),
      base64image(other.base64image),
      name(other.name),
      birthDay(other.birthDay),
      maxHitPoint(other.maxHitPoint),
      hitPoint(other.hitPoint),
      attackPoint(other.attackPoint),
      hissatsuAttackPoint(other.hissatsuAttackPoint),
      diffencePoint(other.diffencePoint),
      maxSpeedPoint(other.maxSpeedPoint),
      speedPoint(other.speedPoint),
      hissatsuHatsudoRate(other.hissatsuHatsudoRate),
      hitRate(other.hitRate),
      dodgeRate(other.dodgeRate),
      hissatsuwazaColor(other.hissatsuwazaColor),
      hissatsuwazaName(other.hissatsuwazaName),
      GetShiki(other.GetShiki),
      omoteTexture_(other.omoteTexture_),
      uraTexture_(other.uraTexture_),
      sprite_(other.sprite_) {
  // The copy decodes its own pictures, so it shares nothing mutable with its source.
  if (Status s = Init(); !s) engine::Log::Warning("character " + id + ": " + s.message());
}

// The refill stands before the isInited_ test so that a repeated call still restores both points
// while skipping the decoding. The pictures and the element are built in locals and stored only
// after decoding has succeeded, so a failed call leaves those members as they were; the points are
// refilled even then.
Status Charactor::Init() {
  hitPoint = maxHitPoint;
  speedPoint = maxSpeedPoint;
  if (isInited_) return {};

  auto front = ApplicationUtility::GetTexture2DFromBase64(base64image, kCharactorPictureLimits);
  if (!front) return Error{"picture of character \"" + id + "\": " + front.message()};
  const engine::Picture& picture = **front;

  engine::Picture back = picture;
  // The silhouette takes the first visible pixel in storage order. Without one, the value stays
  // transparent and the loop below changes nothing.
  engine::Rgba8 silhouette{0, 0, 0, 0};
  for (const engine::Rgba8& p : picture.pixels()) {
    if (p.a > 0) {
      silhouette = p;
      break;
    }
  }
  // The whole pixel is replaced, alpha included: if the first visible pixel is (200, 10, 10, 128),
  // an opaque blue one also becomes (200, 10, 10, 128). Fully transparent pixels stay untouched,
  // which keeps the outline.
  for (engine::Rgba8& p : back.pixels())
    if (p.a > 0) p = silhouette;
  back.pointFilter = true;

  const Zokusei zokusei = VoteZokusei(picture);

  omoteTexture_ = std::move(*front);
  uraTexture_ = std::make_shared<engine::Picture>(std::move(back));
  sprite_ = ApplicationUtility::SpriteOver(omoteTexture_);
  myZokusei_ = zokusei;
  isInited_ = true;
  return {};
}

// The early return matters beyond speed: Init refills hitPoint, so calling it directly would heal
// a wounded character whenever its element is asked for.
void Charactor::EnsureInited() {
  if (isInited_) return;
  if (Status s = Init(); !s) throw PictureError(s.message());
}

// Nearly grey pixels are settled by brightness before the channels are compared. (0.60, 0.55,
// 0.52) has a spread of 0.08 and a maximum above 0.5, so it is White; (0.5, 0.5, 0.5) is Black
// because the test is strict. Equal channels go to the earlier test: yellow (1, 1, 0) counts as
// Red and cyan (0, 1, 1) as Green.
Charactor::Zokusei Charactor::ZokuseiOfPixel(engine::Rgba8 pixel) {
  const engine::Color c = engine::Color::FromRgba8(pixel);
  if (c.a <= 0) return Zokusei::Invalid;
  const float max = std::max({c.r, c.g, c.b});
  const float min = std::min({c.r, c.g, c.b});
  if (max - min < 0.1f) return max > 0.5f ? Zokusei::White : Zokusei::Black;
  if (c.r == max) return Zokusei::Red;
  if (c.g == max) return Zokusei::Green;
  if (c.b == max) return Zokusei::Blue;
  // The maximum is a copy of one of the three channels, so for ordinary numbers one of the tests
  // above has matched.
  throw ConsistencyError("なにかがおかしい" + ColorText(c));
}

// Each visible pixel has one full vote, however faint its alpha. Pixels voting Blue, Red, Red,
// Blue tie at two each, and Blue wins because it was seen first. The result is one of the five
// real elements and never Invalid, which GetZokuseiColor depends on after Init.
Charactor::Zokusei Charactor::VoteZokusei(const engine::Picture& picture) {
  struct Tally {
    Zokusei zokusei;
    int votes;
  };
  // Kept in order of first appearance, so a stable sort breaks ties toward the earliest.
  std::vector<Tally> tallies;
  for (const engine::Rgba8& p : picture.pixels()) {
    const Zokusei z = ZokuseiOfPixel(p);
    if (z == Zokusei::Invalid) continue;
    auto it = std::find_if(tallies.begin(), tallies.end(), [z](const Tally& t) { return t.zokusei == z; });
    if (it == tallies.end())
      tallies.push_back({z, 1});
    else
      ++it->votes;
  }
  if (tallies.empty()) return Zokusei::Black;
  std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) { return a.votes > b.votes; });
  return tallies.front().zokusei;
}

// The difference is taken in 64 bits, so even the smallest 32-bit value cannot overflow it. With
// 10 points left, a value of 25 gives -15, which is clamped to 0. The inner max keeps the upper
// bound from falling below the lower one, which std::clamp requires. A negative value adds points,
// up to the maximum.
void Charactor::DeleteHitPoint(int32_t value) {
  const int64_t next = static_cast<int64_t>(hitPoint) - value;
  hitPoint = static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::max(maxHitPoint, 0)));
}

void Charactor::AddHitPoint(int32_t value) {
  const int64_t next = static_cast<int64_t>(hitPoint) + value;
  hitPoint = static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::max(maxHitPoint, 0)));
}

// Both sides are converted before dividing, since integer division would give 0 for anything below
// full: 250 of 1000 must give 0.25.
float Charactor::GetRemainHitPointRate() const {
  if (maxHitPoint <= 0) return 0;
  return static_cast<float>(hitPoint) / static_cast<float>(maxHitPoint);
}

// Works from maxHitPoint and maxSpeedPoint, so damage does not lower the total;
// hissatsuAttackPoint has no share in it.
Charactor::TotalPoint Charactor::GetTotalPointDetail() const {
  // The order must match the numbering of StatusType, because the search below turns index i into
  // the enumerator with value i + 1.
  const std::array<float, 7> normalised = {
      static_cast<float>(maxHitPoint) / 999.0f,        static_cast<float>(attackPoint) / 100.0f,
      static_cast<float>(diffencePoint) / 100.0f,      static_cast<float>(maxSpeedPoint) / 100.0f,
      static_cast<float>(hissatsuHatsudoRate) / 30.0f, static_cast<float>(hitRate) / 99.0f,
      static_cast<float>(dodgeRate) / 50.0f,
  };
  TotalPoint total;
  total.max = *std::max_element(normalised.begin(), normalised.end());
  double sum = 0;
  for (float v : normalised) sum += v;
  total.sum = static_cast<float>(sum);
  // Exact comparison is sound here because total.max was copied from this array. The first match
  // wins: 999 hit points and 100 attack points both normalise to 1, and hitPoint is reported.
  for (size_t i = 0; i < normalised.size(); ++i) {
    if (normalised[i] == total.max) {
      total.maxStatusType = static_cast<StatusType>(i + 1);
      return total;
    }
  }
  throw ConsistencyError("maxStatusTypeがないなんてことはありえないはず！");
}

float Charactor::GetTotalPoint() const { return GetTotalPointDetail().sum; }

// Upper bounds are inclusive and the index is the rank: 3.0 gives 3, 3.5 gives 4, and a sum above
// the last bound gives 10. The bounds must stay ascending, as the first one that fits decides.
int Charactor::RankOfSum(float sum) {
  static constexpr std::array<float, 10> kBounds = {1.2f, 1.8f, 2.4f, 3.0f, 3.6f, 4.2f, 4.8f, 5.6f, 6.3f, 6.9f};
  for (size_t rank = 0; rank < kBounds.size(); ++rank)
    if (sum <= kBounds[rank]) return static_cast<int>(rank);
  return 10;
}

int Charactor::GetRank() const { return RankOfSum(GetTotalPointDetail().sum); }

// The strongest status picks the first line; a second is added only for a sum up to 1.5 or from
// 6.3 upward. The rank is written last, so it stays unchanged if an exception is thrown.
std::string Charactor::GetCommentAndRank(int& rank, LANGUAGE language) const {
  const TotalPoint total = GetTotalPointDetail();
  const bool displayJapanese = translation::SelectLang() == LANGUAGE::JAPANESE;
  std::string text;
  switch (total.maxStatusType) {
    case StatusType::hitPoint: text = displayJapanese ? "たいりょく じまん だね" : "Boasting physical strength"; break;
    case StatusType::attackPoint: text = displayJapanese ? "ちから じまん だね" : "Bragging power"; break;
    case StatusType::diffecePoint: text = displayJapanese ? "からだ が カチコチ だね" : "The body is very stiff"; break;
    case StatusType::speedPoint: text = displayJapanese ? "はやく うごける みたい" : "Can move fast"; break;
    case StatusType::hissatsuHatsudoRate:
      text = displayJapanese ? "ひっさつわざ たくさん うてる みたい" : "You can hit a lot of special attack";
      break;
    case StatusType::hitRate:
      text = displayJapanese ? "こうげき を あてるの が とくい みたい" : "High batting average";
      break;
    case StatusType::dodgeRate:
      text = displayJapanese ? "こうげき を かわすの が とくい みたい" : "Good at dodging";
      break;
    default: throw ConsistencyError("そんなmaxStatusTypeないよ：" + std::string(ToString(total.maxStatusType)));
  }
  const bool japanese = language == LANGUAGE::JAPANESE;
  if (total.sum <= 1.5f) {
    text += "\n";
    text += japanese ? "ありんこ なみの つよさ だね" : "As strong as an ant";
  } else if (total.sum >= 6.3f) {
    text += "\n";
    text += japanese ? "とてつもない ぱうわを かんじるよ" : "It \u2019s ridiculous potential";
  }
  rank = RankOfSum(total.sum);
  return text;
}

engine::Color Charactor::GetZokuseiColor() {
  EnsureInited();
  switch (myZokusei_) {
    case Zokusei::Red: return {1, 0, 0, 1};
    case Zokusei::Green: return {0, 1, 0, 1};
    case Zokusei::Blue: return {0, 0, 1, 1};
    case Zokusei::White: return {1, 1, 1, 1};
    case Zokusei::Black: return {0, 0, 0, 1};
    default: throw ConsistencyError("そんな属性ない:" + std::string(ToString(myZokusei_)));
  }
}

namespace {

// The quotient is computed in 32-bit floats and widened only for rounding, with halves going to
// the even neighbour: 101 / 2 = 50.5 gives 50, while 51 / 2 = 25.5 gives 26.
int32_t Divided(int32_t value, float ratio) {
  return RoundHalfEvenToInt32(static_cast<double>(static_cast<float>(value) / ratio));
}
int32_t Multiplied(int32_t value, float ratio) {
  return RoundHalfEvenToInt32(static_cast<double>(ratio * static_cast<float>(value)));
}

}  // namespace

// The rate is absolute, not a further factor: going from 2 to 3 applies a ratio of 1.5. Each call
// rounds the stored integers, so small losses remain: 100 hit points become 33 at rate 3 and 99
// back at rate 1. nowheatuprate_ must be updated after the ratio is taken, or the next call starts
// from the wrong base.
void Charactor::HeatUp(float heatupRate) {
  const float ratio = heatupRate / nowheatuprate_;
  maxHitPoint = Divided(maxHitPoint, ratio);
  hitPoint = Divided(hitPoint, ratio);
  diffencePoint = Divided(diffencePoint, ratio);
  dodgeRate = Divided(dodgeRate, ratio);
  maxSpeedPoint = Multiplied(maxSpeedPoint, ratio);
  speedPoint = Multiplied(speedPoint, ratio);
  hitRate = Multiplied(hitRate, ratio);
  attackPoint = Multiplied(attackPoint, ratio);
  nowheatuprate_ = heatupRate;
}

// Red beats Green, Green beats Blue and Blue beats Red. White and Black are each both strong and
// weak against the other. Equal elements, and pairs across the two groups, give Invalid, meaning
// no advantage.
Charactor::Compatibility Charactor::CompatibilityBetween(Zokusei own, Zokusei opponent) {
  using Z = Zokusei;
  switch (own) {
    case Z::Red:
      return opponent == Z::Green  ? Compatibility::Strong
             : opponent == Z::Blue ? Compatibility::Weak
                                   : Compatibility::Invalid;
    case Z::Green:
      return opponent == Z::Blue  ? Compatibility::Strong
             : opponent == Z::Red ? Compatibility::Weak
                                  : Compatibility::Invalid;
    case Z::Blue:
      return opponent == Z::Red     ? Compatibility::Strong
             : opponent == Z::Green ? Compatibility::Weak
                                    : Compatibility::Invalid;
    case Z::White: return opponent == Z::Black ? Compatibility::StrongAndWeak : Compatibility::Invalid;
    case Z::Black: return opponent == Z::White ? Compatibility::StrongAndWeak : Compatibility::Invalid;
    default: return Compatibility::Invalid;
  }
}

Charactor::Compatibility Charactor::GetCompatibility(const Charactor& opponent) {
  EnsureInited();
  return CompatibilityBetween(myZokusei_, opponent.MyZokusei());
}

Charactor::Compatibility Charactor::GetCompatibility(Zokusei opponentZokusei) {
  EnsureInited();
  return CompatibilityBetween(myZokusei_, opponentZokusei);
}

// The range wraps like a colour wheel, so Red holds both ends: 0.1 and 0.9 are both Red.
Charactor::Zokusei Charactor::GetHissatsuZokusei() const {
  const float h = hissatsuwazaColor;
  if (h >= 0 && h < 0.167f) return Zokusei::Red;
  if (h < 0.5f) return Zokusei::Green;
  // The comparison in double decides the border case: the float nearest 0.83 lies slightly below
  // the double 0.83, so it still counts as Blue. Comparing with 0.83f would make it Red.
  if (static_cast<double>(h) < 0.83) return Zokusei::Blue;
  return Zokusei::Red;
}

// Costs move in steps of 10 between 50 and 500. A total of 4.23 becomes 42.3, rounds to 42 and
// costs 42 * 10 - 200 = 220; a total of 2 would give 0 and is raised to 50.
int32_t Charactor::GetCost() const {
  const float t = GetTotalPoint() * 10.0f;
  const double r = RoundHalfEven(static_cast<double>(t));
  const double cost = std::max(std::min(r * 10 - 200, 500.0), 50.0);
  return static_cast<int32_t>(cost);
}

float Charactor::GetWaitSecond() const { return GetTotalPoint() * 0.5f; }

Result<CharactorPtr> Charactor::GenerateCharactor(const engine::Picture& picture, LANGUAGE language) {
  return CharactorGenerator::Generate(picture, language, platform::SystemClock());
}

// The returned views point at string literals, so they stay valid for the whole run. "?" is left
// for a number cast to the enum that matches no enumerator.
std::string_view ToString(Charactor::StatusType type) {
  using T = Charactor::StatusType;
  switch (type) {
    case T::Invalid: return "Invalid";
    case T::hitPoint: return "hitPoint";
    case T::attackPoint: return "attackPoint";
    case T::diffecePoint: return "diffecePoint";
    case T::speedPoint: return "speedPoint";
    case T::hissatsuHatsudoRate: return "hissatsuHatsudoRate";
    case T::hitRate: return "hitRate";
    case T::dodgeRate: return "dodgeRate";
  }
  return "?";
}

std::string_view ToString(Charactor::Zokusei zokusei) {
  using Z = Charactor::Zokusei;
  switch (zokusei) {
    case Z::Invalid: return "Invalid";
    case Z::Red: return "Red";
    case Z::Green: return "Green";
    case Z::Blue: return "Blue";
    case Z::White: return "White";
    case Z::Black: return "Black";
  }
  return "?";
}

std::string_view ToString(Charactor::Compatibility compatibility) {
  using C = Charactor::Compatibility;
  switch (compatibility) {
    case C::Invalid: return "Invalid";
    case C::Strong: return "Strong";
    case C::Weak: return "Weak";
    case C::StrongAndWeak: return "StrongAndWeak";
  }
  return "?";
}

}  // namespace doodle::core
