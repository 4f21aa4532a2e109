/*
 * Parses arbitrary bytes as a character record and runs whatever is accepted through its derived
 * values, set-up, copying and writing back to JSON.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Charactor.h"
#include "core/Translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set on each call, so an input does not depend on the language an earlier one left.
  doodle::core::translation::SetSelectLang(doodle::core::LANGUAGE::ENGLISH);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = doodle::core::Charactor::FromJson(text);
  if (!record) return 0;
  doodle::core::Charactor& c = **record;
  // The pure derived values must never crash, whatever the statistics.
  int rank = 0;
  (void)c.GetCommentAndRank(rank, doodle::core::LANGUAGE::JAPANESE);
  (void)c.GetCost();
  (void)c.GetHissatsuZokusei();
  (void)c.GetRemainHitPointRate();
  if (c.Init()) {
    (void)c.GetZokuseiColor();
    // HeatUp works on a copy, so ToJson below writes the record without it.
    doodle::core::Charactor copy(c);
    copy.HeatUp(2.0f);
  }
  (void)c.ToJson();
  return 0;
}
