/*
 * File, output and character helpers that the lab commands share. Errors all take one path: a
 * helper calls Fail, which throws, so callers get either a complete value or no return at all. The
 * character helpers append keys to an object the caller has already opened in a JsonWriter.
 */
#include "lab/LabIo.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "core/CharactorGenerator.h"
#include "core/Translation.h"
#include "platform/Json.h"
#include "platform/SystemLanguage.h"
#include "platform/Ticks.h"

namespace doodle::lab {

namespace fs = std::filesystem;
using core::Charactor;
using core::LANGUAGE;

// Throws instead of exiting, so destructors on the way out still run.
void Fail(const std::string& message) { throw std::runtime_error(message); }

std::string ReadInputFile(const std::string& path, std::uintmax_t maxBytes) {
  std::error_code ec;
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  const auto size = fs::file_size(path, ec);
  if (ec) Fail("cannot read " + path + ": " + ec.message());
  if (size > maxBytes) Fail(path + " is " + std::to_string(size) + " bytes, too large");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A read that comes up short, as when the file shrank after the size was taken, fails here too.
  // An empty file gives an empty string.
  if (!in) Fail("cannot read " + path);
  return bytes;
}

void WriteOutputFile(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so the one check after it covers a failed open, write or flush.
  out.close();
  if (!out) Fail("cannot write " + path.string());
}

LANGUAGE ParseLanguage(const std::string& text) {
  if (text.empty()) return platform::SystemLanguageIsJapanese() ? LANGUAGE::JAPANESE : LANGUAGE::ENGLISH;
  if (text == "ja") return LANGUAGE::JAPANESE;
  if (text == "en") return LANGUAGE::ENGLISH;
  Fail("--lang is \"" + text + "\", expected ja or en");
}

void PrintJson(std::string text) {
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void WriteDerivedValues(platform::JsonWriter& w, Charactor& c, LANGUAGE language) {
  const Charactor::TotalPoint total = c.GetTotalPointDetail();
  int rank = 0;
  // This call also fills rank, so it has to come before the rank is written.
  const std::string comment = c.GetCommentAndRank(rank, language);
  w.Key("element").String(core::ToString(c.MyZokusei()));
  w.Key("rank").Int(rank);
  w.Key("comment").String(comment);
  w.Key("cost").Int(c.GetCost());
  w.Key("waitSecond").Float(c.GetWaitSecond());
  w.Key("maxStatusType").String(core::ToString(total.maxStatusType));
  w.Key("total").Float(total.sum);
}

std::string GeneratedCharacterJson(const engine::Picture& picture, LANGUAGE language) {
  core::translation::SetSelectLang(language);
  auto seed = core::CharactorGenerator::Seed(picture);
  if (!seed) Fail(seed.message());
  auto chara = core::CharactorGenerator::Generate(picture, language, platform::SystemClock());
  if (!chara) Fail(chara.message());
  platform::JsonWriter w;
  w.StartObject();
  // ToJson already returns JSON text; Raw nests it as an object where String would quote it.
  w.Key("record").Raw((*chara)->ToJson());
  w.Key("seed").Int(*seed);
  WriteDerivedValues(w, **chara, language);
  w.EndObject();
  return w.Take();
}

}  // namespace doodle::lab
