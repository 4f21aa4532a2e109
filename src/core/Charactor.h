#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Language.h"
#include "engine/Picture.h"
#include "engine/Result.h"
#include "engine/Sprite.h"

namespace doodle::platform {
class JsonValue;
class JsonWriter;
}  // namespace doodle::platform

namespace doodle::core {

class Charactor;
// Records are shared: a change through one holder is seen by all, unless a rule copies.
using CharactorPtr = std::shared_ptr<Charactor>;

// The one record every mode fights with. The first sixteen fields are persisted, in this order.
class Charactor {
 public:
  enum class StatusType {
    Invalid = 0,
    hitPoint = 1,
    attackPoint = 2,
    diffecePoint = 3,
    speedPoint = 4,
    hissatsuHatsudoRate = 5,
    hitRate = 6,
    dodgeRate = 7
  };
  enum class Compatibility { Invalid = 0, Strong = 1, Weak = 2, StrongAndWeak = 3 };
  enum class Zokusei { Invalid = 0, Red = 1, Green = 2, Blue = 3, White = 4, Black = 5 };

  struct TotalPoint {
    float max = 0;
    float sum = 0;
    StatusType maxStatusType = StatusType::Invalid;
  };

  // A record as read from storage: persisted fields only, not initialised.
  Charactor() = default;
  // The main constructor: hit points and speed fill both their max and current fields; runs Init.
  Charactor(std::string id, std::string base64image, std::string name, int64_t birthDay, int32_t hitPoint,
            int32_t attackPoint, int32_t hissatsuAttackPoint, int32_t diffencePoint, int32_t speedPoint,
            int32_t hissatsuHatsudoRate, int32_t hitRate, int32_t dodgeRate,
            std::optional<std::string> hissatsuwazaName);
  // Copies the persisted fields, the pictures and GetShiki; heat-up back to 1; runs Init.
  Charactor(const Charactor& other);
  Charactor& operator=(const Charactor&) = delete;

  // Decodes the picture, builds the silhouette and votes the element; safe to call again.
  // Always refills hitPoint and speedPoint. Fails when the picture does not decode; the
  // constructors log that failure and leave the record uninitialised.
  Status Init();
  bool IsInited() const { return isInited_; }

  void DeleteHitPoint(int32_t value);
  void AddHitPoint(int32_t value);
  // 0 for a record without maximum hit points (a meter never sees NaN).
  float GetRemainHitPointRate() const;

  float GetTotalPoint() const;
  TotalPoint GetTotalPointDetail() const;
  int GetRank() const;
  // The first line follows the display language, the rank line the given language.
  std::string GetCommentAndRank(int& rank, LANGUAGE language) const;
  // The element-dependent operations run Init first; a picture that does not decode throws PictureError.
  engine::Color GetZokuseiColor();
  void HeatUp(float heatupRate);
  float NowHeatUpRate() const { return nowheatuprate_; }
  Zokusei MyZokusei() const { return myZokusei_; }
  // Uses the opponent's element as it stands: an uninitialised opponent counts as Invalid.
  Compatibility GetCompatibility(const Charactor& opponent);
  Compatibility GetCompatibility(Zokusei opponentZokusei);
  Zokusei GetHissatsuZokusei() const;
  int32_t GetCost() const;
  float GetWaitSecond() const;

  // Generation from a finished drawing; see CharactorGenerator.
  static Result<CharactorPtr> GenerateCharactor(const engine::Picture& picture, LANGUAGE language);

  // The rank of a total: 0 (≤ 1.2) to 10 (above 6.9).
  static int RankOfSum(float sum);
  // The element of one pixel in the vote; Invalid for a transparent pixel.
  static Zokusei ZokuseiOfPixel(engine::Rgba8 pixel);
  // The vote over a picture's pixels: most votes, ties to the element seen first; Black without votes.
  static Zokusei VoteZokusei(const engine::Picture& picture);
  static Compatibility CompatibilityBetween(Zokusei own, Zokusei opponent);

  // JSON with the sixteen persisted fields in their order.
  void WriteJson(platform::JsonWriter& writer) const;
  std::string ToJson() const;
  // Every field is type-checked; an error names the field. hissatsuwazaName may be null or absent.
  static Result<CharactorPtr> FromJson(const platform::JsonValue& value);
  // FromJson of a record parsed in place inside `text`: the picture, nearly all of a stored record,
  // takes over the text's buffer instead of being copied out of it. `text` is spent either way.
  static Result<CharactorPtr> FromJson(const platform::JsonValue& value, std::string& text);
  static Result<CharactorPtr> FromJson(std::string_view text);
  // The record when `text` is exactly what WriteJson writes (no spacing, the members in their order,
  // strings without escapes), read straight out of the text with no parse tree. nullopt for any
  // other text, which FromJson then reads or refuses; for every text read here both give the same.
  static std::optional<CharactorPtr> FromWrittenJson(std::string_view text);

  const engine::PicturePtr& OmoteTexture() const { return omoteTexture_; }
  const engine::PicturePtr& UraTexture() const { return uraTexture_; }
  const engine::Sprite& GetSprite() const { return sprite_; }

  // Persisted fields (their names are the stored keys).
  std::string id;
  std::string base64image;
  std::string name;
  int64_t birthDay = 0;
  int32_t maxHitPoint = 0;
  int32_t hitPoint = 0;
  int32_t attackPoint = 0;
  int32_t hissatsuAttackPoint = 0;
  int32_t diffencePoint = 0;
  int32_t maxSpeedPoint = 0;
  int32_t speedPoint = 0;
  int32_t hissatsuHatsudoRate = 0;
  int32_t hitRate = 0;
  int32_t dodgeRate = 0;
  float hissatsuwazaColor = 0;
  // None (stored as null) is distinct from the empty name: none shows the default special-move name.
  std::optional<std::string> hissatsuwazaName;

  // The morale factor of the side fielding this character; the strategy battle replaces it.
  std::function<float()> GetShiki = [] { return 1.0f; };

 private:
  void EnsureInited();
  static Result<CharactorPtr> FromJson(const platform::JsonValue& value, std::string* text);

  engine::PicturePtr omoteTexture_;
  engine::PicturePtr uraTexture_;
  engine::Sprite sprite_;
  bool isInited_ = false;
  float nowheatuprate_ = 1;
  Zokusei myZokusei_ = Zokusei::Invalid;
};

std::string_view ToString(Charactor::StatusType type);
std::string_view ToString(Charactor::Zokusei zokusei);
std::string_view ToString(Charactor::Compatibility compatibility);

}  // namespace doodle::core
