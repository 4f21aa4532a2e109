#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
            int32_t hissatsuHatsudoRate, int32_t hitRate, int32_t dodgeRate, std::string hissatsuwazaName);
  // Copies the persisted fields, the pictures and GetShiki; heat-up back to 1; runs Init.
  Charactor(const Charactor& other);
  Charactor& operator=(const Charactor&) = delete;

  // Decodes the picture, builds the silhouette and votes the element; safe to call again.
  // Always refills hitPoint and speedPoint. Fails when the picture does not decode.
  Status Init();
  bool IsInited() const { return isInited_; }

  void DeleteHitPoint(int32_t value);
  void AddHitPoint(int32_t value);
  float GetRemainHitPointRate() const;

  float GetTotalPoint() const;
  TotalPoint GetTotalPointDetail() const;
  int GetRank() const;
  std::string GetCommentAndRank(int& rank, LANGUAGE language) const;
  engine::Color GetZokuseiColor();
  void HeatUp(float heatupRate);
  Zokusei MyZokusei() const { return myZokusei_; }
  Compatibility GetCompatibility(const Charactor& opponent);
  Compatibility GetCompatibility(Zokusei opponentZokusei);
  Zokusei GetHissatsuZokusei() const;
  int32_t GetCost() const;
  float GetWaitSecond() const;

  // Generation from a finished drawing; see CharactorGenerator.
  static Result<CharactorPtr> GenerateCharactor(const engine::Picture& picture, LANGUAGE language);

  // JSON with the sixteen persisted fields in their order.
  void WriteJson(platform::JsonWriter& writer) const;
  std::string ToJson() const;
  // Every field is type-checked; an error names the field.
  static Result<CharactorPtr> FromJson(const platform::JsonValue& value);
  static Result<CharactorPtr> FromJson(std::string_view text);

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
  std::string hissatsuwazaName;

  // The morale factor of the side fielding this character; the strategy battle replaces it.
  std::function<float()> GetShiki = [] { return 1.0f; };

 private:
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
