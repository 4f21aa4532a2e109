/*
 * Builds the sample characters once per process and hands out shared pointers to them.
 * GetSampleEntry gives a kind's texts and hue, and GetSampleCharas joins them with a picture, a
 * new id, the current time and drawn statistics. The list is filled in kind order, so an index is
 * a kind. Building advances the global generator, so the first call shifts whatever is drawn from
 * it afterwards.
 */
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/CharactorGenerator.h"
#include "core/Const.h"
#include "core/SamplePictures.h"
#include "engine/Random.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Ticks.h"

namespace doodle::core {
namespace {

constexpr float kDrawnHue = -1;

constexpr std::array<Const::SampleEntry, 16> kNamedSamples = {{
    {"👄OTOKO男", "おとこ破", 0.2f},
    {"タンバリンリンリンリンリンリン", "ガ", 0.3f},
    {"ミスタースリー", "33333333", 0.4f},
    {"よん", "Yo-nnFour", 0.5f},
    {"ごごごごごりら", "ごりMax", 0.6f},
    {"ろくろーっくび", "ロックンローーーーる", 0.7f},
    {"ななし", "せぶせぶー", 0.8f},
    {"はっさん", "政権好き", 0.9f},
    {"きゅー", "でびーる", 0.9f},
    {"はにー１０", "はにわー", 0.9f},
    {"11魔王", "魔王こうせん", kDrawnHue},
    {"12僧侶ー", "ほいみー", kDrawnHue},
    {"13盗賊", "ぬすむー", kDrawnHue},
    {"14人じゃ", "手裏剣ビーム", kDrawnHue},
    {"15ひどら", "かえん", kDrawnHue},
    {"16アイスマン", "こおりー", kDrawnHue},
}};

// Kinds 16–34 are "17man"/"17beam" … "35man"/"35beam"; the views point into these.
const std::array<std::string, 2 * 19>& NumberedTexts() {
  // Constant and kept until exit, because entries hold views into these strings rather than
  // copies.
  static const std::array<std::string, 2 * 19> texts = [] {
    std::array<std::string, 2 * 19> t;
    for (int i = 0; i < 19; ++i) {
      t[2 * i] = std::to_string(i + 17) + "man";
      t[2 * i + 1] = std::to_string(i + 17) + "beam";
    }
    return t;
  }();
  return texts;
}

void CheckKind(int kind) {
  if (kind < 0 || kind >= Const::SampleCharaCount)
    throw std::out_of_range("sample character kind " + std::to_string(kind) + " is outside 0-34");
}

}  // namespace

Const::SampleEntry Const::GetSampleEntry(int kind) {
  // Must come before the casts below, which would turn a negative kind into a huge index.
  CheckKind(kind);
  if (kind < static_cast<int>(kNamedSamples.size())) return kNamedSamples[static_cast<size_t>(kind)];
  const auto& texts = NumberedTexts();
  // Kind 20 gives i = 4, so slots 8 and 9: "21man" and "21beam".
  const size_t i = static_cast<size_t>(kind) - kNamedSamples.size();
  return {texts[2 * i], texts[2 * i + 1], kDrawnHue};
}

const std::vector<CharactorPtr>& Const::GetSampleCharas() {
  static const std::vector<CharactorPtr> samples = [] {
    std::vector<CharactorPtr> built;
    const platform::SystemClock clock;
    for (int kind = 0; kind < SampleCharaCount; ++kind) {
      const SampleEntry entry = GetSampleEntry(kind);
      std::string id = platform::NewGuid();
      const int64_t birthDay = clock.NowTicks();
      // Drawn without reseeding: the samples' statistics differ from run to run.
      const auto s = CharactorGenerator::DrawStatistics();
      auto chara = std::make_shared<Charactor>(
          std::move(id), platform::EncodeBase64(SamplePicturePng(kind)), std::string(entry.name), birthDay, s.hitPoint,
          s.attackPoint, s.hissatsuAttackPoint, s.diffencePoint, s.speedPoint, s.hissatsuHatsudoRate, s.hitRate,
          s.dodgeRate, std::string(entry.hissatsuwazaName));
      // Throwing leaves the static uninitialised, so no partial list is kept and the next call
      // builds from the start.
      if (!chara->IsInited()) throw std::runtime_error("sample picture " + std::to_string(kind) + " does not decode");
      // Zero counts as a fixed hue. Kinds 0 to 9 draw nothing here.
      chara->hissatsuwazaColor = entry.hue >= 0 ? entry.hue : engine::Random::Global().Range(0.0f, 1.0f);
      built.push_back(std::move(chara));
    }
    return built;
  }();
  return samples;
}

CharactorPtr Const::GetSampleChara(int kind) {
  CheckKind(kind);
  // The caller shares this object with the list, so a change made through the pointer lasts for
  // the rest of the process.
  return GetSampleCharas()[static_cast<size_t>(kind)];
}

}  // namespace doodle::core
