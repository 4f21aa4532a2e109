// Parse and write of a 1,000-character roster document (about 3 MB, mostly Base64 PNG text) with
// RapidJSON, simdjson, nlohmann and our own platform layer. Every parse reads all sixteen fields
// of every record, so lazy parsers pay for what they skip.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/Picture.h"
#include "engine/Random.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Png.h"

namespace {

using doodle::core::Charactor;

// Number of records in the roster; the parse and write cases all work on this one size.
constexpr int kCharacters = 1000;
// The four string fields. With the ten integers below, birthDay and hissatsuwazaColor they make up
// the sixteen fields a parse has to read.
constexpr const char* kStringKeys[] = {"id", "base64image", "name", "hissatsuwazaName"};
// The order matters: the writers pair these names by index with an array of values, and the
// on-demand parser walks them in the order they are stored.
constexpr const char* kIntKeys[] = {"maxHitPoint",   "hitPoint",      "attackPoint", "hissatsuAttackPoint",
                                    "diffencePoint", "maxSpeedPoint", "speedPoint",  "hissatsuHatsudoRate",
                                    "hitRate",       "dodgeRate"};

// A drawing-like 50 × 50 picture: colour blobs with hand-drawn noise, a transparent margin.
doodle::engine::Picture Drawing(doodle::engine::Random& random) {
  doodle::engine::Picture p(50, 50);
  std::vector<doodle::engine::Rgba8> inks;
  // Opaque colours, 48 of them; the index computed for a pixel below has to stay under that
  // number.
  for (int i = 0; i < 48; ++i)
    inks.push_back({static_cast<uint8_t>(random.Range(0, 256)), static_cast<uint8_t>(random.Range(0, 256)),
                    static_cast<uint8_t>(random.Range(0, 256)), 255});
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      // Leaves everything outside a circle of radius 24 unpainted, which forms the margin. The
      // centre row is painted from x = 1 to 49.
      if ((x - 25) * (x - 25) + (y - 25) * (y - 25) > 24 * 24) continue;
      // Cuts the picture into 8 × 8 blocks, each with one ink. Pixel (20, 30) lies in block (2, 3)
      // and gets 2 + 3 * 7 = 23. The largest block number would be 6 + 6 * 7 = 48, which the
      // modulo folds back to 0 so that it cannot run past the inks.
      const int base = ((x / 8) + (y / 8) * 7) % 48;
      // About 8 pixels in 100 take a random ink instead of their block's. Without that noise the
      // flat blocks would compress far better and the Base64 text would be much shorter.
      p.Set(x, y, random.Range(0, 100) < 8 ? inks[random.Range(0, 48)] : inks[base]);
    }
  return p;
}

std::vector<Charactor> MakeRoster() {
  // The fixed seed repeats the pictures and the statistics from run to run. The ids come from
  // NewGuid and do not draw on this generator.
  doodle::engine::Random random(20240601);
  std::vector<Charactor> roster(kCharacters);
  for (int i = 0; i < kCharacters; ++i) {
    Charactor& c = roster[i];
    c.id = doodle::platform::NewGuid();
    // The picture is encoded as PNG and then as Base64, the form the record stores; this text
    // makes up most of the document.
    c.base64image = doodle::platform::EncodeBase64(doodle::platform::EncodePng(Drawing(random)));
    // The name is not ASCII, so writers and parsers also meet multi-byte UTF-8.
    c.name = "らくがき" + std::to_string(i);
    // Values this large lie above 2 to the power of 53, where a double can no longer hold every
    // integer. They have to be read and written as 64-bit integers, or neighbouring records would
    // get the same birthDay.
    c.birthDay = 638500000000000000LL + i;
    c.maxHitPoint = c.hitPoint = random.Range(100, 1000);
    c.attackPoint = random.Range(10, 100);
    c.hissatsuAttackPoint = random.Range(10, 200);
    c.diffencePoint = random.Range(10, 100);
    c.maxSpeedPoint = c.speedPoint = random.Range(10, 100);
    c.hissatsuHatsudoRate = random.Range(1, 50);
    c.hitRate = random.Range(50, 100);
    c.dodgeRate = random.Range(1, 50);
    c.hissatsuwazaColor = random.Value();
    // Set for every record. The writers below dereference this field without testing it and rely
    // on that.
    c.hissatsuwazaName = "ひっさつ" + std::to_string(i);
  }
  return roster;
}

// Produces the text that the parse cases read. The two empty arrays after the roster belong to the
// document's shape, and the other writers that start from records repeat them so that their
// outputs can be compared.
std::string WriteWithOurs(const std::vector<Charactor>& roster) {
  doodle::platform::JsonWriter w;
  w.StartObject().Key("charactors").StartArray();
  for (const Charactor& c : roster) c.WriteJson(w);
  w.EndArray().Key("rates").StartArray().EndArray().Key("IsOnlineChallanger").StartArray().EndArray().EndObject();
  return w.Take();
}

// Built on the first call and then shared by all cases, so they work on identical records and the
// cost of making 1,000 pictures is paid once.
const std::vector<Charactor>& Roster() {
  static const std::vector<Charactor> roster = MakeRoster();
  return roster;
}
// Depends on Roster and is likewise built once. Callers get a reference that stays valid until the
// program ends.
const std::string& Document() {
  static const std::string text = WriteWithOurs(Roster());
  return text;
}

// Call it after the loop, when the iteration count is final. Throughput is iterations times
// document size, and doc_MB uses a million bytes to the megabyte: 3,000,000 bytes show as 3.
void Report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["doc_MB"] = static_cast<double>(bytes) / 1e6;
}

// Parses from a const buffer, so the text stays intact for the next iteration, and builds a new
// Document each time. The fields are added into one sum that is handed to DoNotOptimize, which
// keeps the compiler from dropping the reads.
void BM_Parse_RapidJson(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) state.SkipWithError("parse failed");
    uint64_t sum = 0;
    for (const auto& c : doc["charactors"].GetArray()) {
      for (const char* k : kStringKeys) sum += c[k].GetStringLength();
      for (const char* k : kIntKeys) sum += static_cast<uint64_t>(c[k].GetInt());
      sum += static_cast<uint64_t>(c["birthDay"].GetInt64());
      // Scaled before the cast so that a fraction still counts: 0.25 adds 250, where a plain cast
      // would add 0.
      sum += static_cast<uint64_t>(c["hissatsuwazaColor"].GetFloat() * 1000);
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, text.size());
}

void BM_Parse_SimdjsonDom(benchmark::State& state) {
  // simdjson may read a little past the end of its input, so it needs a copy with padding. The
  // copy is made once, outside the timing.
  const simdjson::padded_string text(Document());
  // Reused across iterations so that its buffers are kept. The elements of a parse point into the
  // parser and become invalid at the next parse, which is why doc lives inside the loop.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element doc;
    if (parser.parse(text).get(doc)) state.SkipWithError("parse failed");
    uint64_t sum = 0;
    for (simdjson::dom::element c : doc["charactors"].get_array()) {
      // The conversions throw if a field is missing or has another type, so a malformed record
      // cannot go unnoticed.
      for (const char* k : kStringKeys) sum += std::string_view(c[k]).size();
      for (const char* k : kIntKeys) sum += static_cast<uint64_t>(int64_t(c[k]));
      sum += static_cast<uint64_t>(int64_t(c["birthDay"]));
      sum += static_cast<uint64_t>(double(c["hissatsuwazaColor"]) * 1000);
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, text.size());
}

void BM_Parse_SimdjsonOnDemand(benchmark::State& state) {
  const simdjson::padded_string text(Document());
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    // This only indexes the structure; the values are parsed when they are touched below. Errors
    // therefore show up as exceptions during the field reads and not here.
    simdjson::ondemand::document doc = parser.iterate(text);
    uint64_t sum = 0;
    // Fields are read in their stored order, which on-demand rewards.
    for (simdjson::ondemand::object c : doc["charactors"].get_array()) {
      sum += std::string_view(c["id"]).size();
      sum += std::string_view(c["base64image"]).size();
      sum += std::string_view(c["name"]).size();
      sum += static_cast<uint64_t>(int64_t(c["birthDay"]));
      // The integers sit between birthDay and hissatsuwazaColor in the record. A lookup out of
      // order would still succeed, but it would have to scan on and wrap round the object.
      for (const char* k : kIntKeys) sum += static_cast<uint64_t>(int64_t(c[k]));
      sum += static_cast<uint64_t>(double(c["hissatsuwazaColor"]) * 1000);
      sum += std::string_view(c["hissatsuwazaName"]).size();
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, text.size());
}

void BM_Parse_NlohmannOrdered(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    // ordered_json keeps the keys in insertion order and finds a key by searching through them one
    // after another, so the cost of these lookups depends on a field's position.
    const auto doc = nlohmann::ordered_json::parse(text);
    uint64_t sum = 0;
    for (const auto& c : doc["charactors"]) {
      // get_ref reads the stored string in place; get would copy the whole Base64 text just to
      // learn its length.
      for (const char* k : kStringKeys) sum += c[k].get_ref<const std::string&>().size();
      for (const char* k : kIntKeys) sum += static_cast<uint64_t>(c[k].get<int32_t>());
      sum += static_cast<uint64_t>(c["birthDay"].get<int64_t>());
      sum += static_cast<uint64_t>(c["hissatsuwazaColor"].get<float>() * 1000);
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, text.size());
}

// Our layer as the game uses it: checked reads into Charactor records.
void BM_Parse_OursToRecords(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    auto doc = doodle::platform::JsonDocument::Parse(text);
    if (!doc) state.SkipWithError("parse failed");
    const auto list = doc->Root().Find("charactors");
    // Unlike the cases above, which only add up the values, this one keeps a Charactor object for
    // every entry. Its time includes creating those objects and releasing them at the end of the
    // iteration.
    std::vector<doodle::core::CharactorPtr> out;
    out.reserve(list->Size());
    for (size_t i = 0; i < list->Size(); ++i) {
      auto c = Charactor::FromJson((*list)[i]);
      if (!c) state.SkipWithError("record rejected");
      // Moves the pointer out of the result, so the record itself is not copied.
      out.push_back(std::move(*c));
    }
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, text.size());
}

void BM_Write_RapidJsonWriter(benchmark::State& state) {
  const auto& roster = Roster();
  size_t bytes = 0;
  for (auto _ : state) {
    // A new buffer each time, so its growth while the document is written is part of the
    // measurement.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("charactors");
    w.StartArray();
    for (const Charactor& c : roster) {
      w.StartObject();
      // The length is passed along, which spares a search for the terminator through long text.
      w.Key("id"), w.String(c.id.data(), static_cast<rapidjson::SizeType>(c.id.size()));
      w.Key("base64image"), w.String(c.base64image.data(), static_cast<rapidjson::SizeType>(c.base64image.size()));
      w.Key("name"), w.String(c.name.data(), static_cast<rapidjson::SizeType>(c.name.size()));
      w.Key("birthDay"), w.Int64(c.birthDay);
      // Has to list the values in exactly the order of kIntKeys. A swap would still compile and
      // give valid JSON, with numbers under the wrong names.
      const int32_t ints[] = {c.maxHitPoint,   c.hitPoint,      c.attackPoint, c.hissatsuAttackPoint,
                              c.diffencePoint, c.maxSpeedPoint, c.speedPoint,  c.hissatsuHatsudoRate,
                              c.hitRate,       c.dodgeRate};
      for (size_t i = 0; i < std::size(kIntKeys); ++i) w.Key(kIntKeys[i]), w.Int(ints[i]);
      w.Key("hissatsuwazaColor"), w.Double(c.hissatsuwazaColor);
      w.Key("hissatsuwazaName"),
          w.String(c.hissatsuwazaName->data(), static_cast<rapidjson::SizeType>(c.hissatsuwazaName->size()));
      w.EndObject();
    }
    w.EndArray();
    w.Key("rates"), w.StartArray(), w.EndArray();
    w.Key("IsOnlineChallanger"), w.StartArray(), w.EndArray();
    w.EndObject();
    // Read inside the loop because the buffer is gone once the iteration ends.
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  Report(state, bytes);
}

// simdjson 3.0 has no document builder: its writing path serialises a parsed DOM (to_string).
void BM_Write_SimdjsonDomToString(benchmark::State& state) {
  const simdjson::padded_string text(Document());
  simdjson::dom::parser parser;
  // Parsed once before the timing, so only the serialising is measured. The parser has to stay
  // alive as long as doc, which points into its memory.
  simdjson::dom::element doc = parser.parse(text);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = simdjson::to_string(doc);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}

// A hand-rolled writer (what writing through simdjson would mean): appends with escapes, no DOM.
void AppendEscaped(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    // char may be signed. Without the cast, UTF-8 bytes from 0x80 up would be negative, count as
    // below 0x20 and be escaped one by one.
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void BM_Write_HandRolled(benchmark::State& state) {
  const auto& roster = Roster();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    // Reserves the size of the finished document plus some room, so that the appends do not have
    // to move megabytes of text again and again.
    out.reserve(Document().size() + 1024);
    out += "{\"charactors\":[";
    bool first = true;
    for (const Charactor& c : roster) {
      // The comma goes before each record but the first, which leaves none at the end of the
      // array; an empty roster would give [].
      if (!first) out += ',';
      first = false;
      out += "{\"id\":", AppendEscaped(out, c.id);
      out += ",\"base64image\":", AppendEscaped(out, c.base64image);
      out += ",\"name\":", AppendEscaped(out, c.name);
      out += ",\"birthDay\":" + std::to_string(c.birthDay);
      const int32_t ints[] = {c.maxHitPoint,   c.hitPoint,      c.attackPoint, c.hissatsuAttackPoint,
                              c.diffencePoint, c.maxSpeedPoint, c.speedPoint,  c.hissatsuHatsudoRate,
                              c.hitRate,       c.dodgeRate};
      for (size_t i = 0; i < std::size(kIntKeys); ++i)
        out += ",\"" + std::string(kIntKeys[i]) + "\":" + std::to_string(ints[i]);
      char num[32];
      // to_chars writes the shortest text that reads back as the same value, whatever the locale.
      // It adds no terminator, so r.ptr marks where the number ends.
      const auto r = std::to_chars(num, num + sizeof num, c.hissatsuwazaColor);
      out += ",\"hissatsuwazaColor\":", out.append(num, r.ptr);
      out += ",\"hissatsuwazaName\":", AppendEscaped(out, *c.hissatsuwazaName);
      out += '}';
    }
    out += "],\"rates\":[],\"IsOnlineChallanger\":[]}";
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}

// Builds the whole document as a tree, copying every string out of the roster. The keys are
// inserted in the stored order, and ordered_json dumps them in that order.
nlohmann::ordered_json BuildNlohmann(const std::vector<Charactor>& roster) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Charactor& c : roster) {
    nlohmann::ordered_json o;
    o["id"] = c.id;
    o["base64image"] = c.base64image;
    o["name"] = c.name;
    o["birthDay"] = c.birthDay;
    o["maxHitPoint"] = c.maxHitPoint;
    o["hitPoint"] = c.hitPoint;
    o["attackPoint"] = c.attackPoint;
    o["hissatsuAttackPoint"] = c.hissatsuAttackPoint;
    o["diffencePoint"] = c.diffencePoint;
    o["maxSpeedPoint"] = c.maxSpeedPoint;
    o["speedPoint"] = c.speedPoint;
    o["hissatsuHatsudoRate"] = c.hissatsuHatsudoRate;
    o["hitRate"] = c.hitRate;
    o["dodgeRate"] = c.dodgeRate;
    o["hissatsuwazaColor"] = c.hissatsuwazaColor;
    o["hissatsuwazaName"] = *c.hissatsuwazaName;
    // Moved, since a copy would duplicate the picture text a second time.
    list.push_back(std::move(o));
  }
  nlohmann::ordered_json doc;
  doc["charactors"] = std::move(list);
  doc["rates"] = nlohmann::ordered_json::array();
  doc["IsOnlineChallanger"] = nlohmann::ordered_json::array();
  return doc;
}

void BM_Write_NlohmannBuildAndDump(benchmark::State& state) {
  const auto& roster = Roster();
  size_t bytes = 0;
  for (auto _ : state) {
    // Building the tree is timed together with dumping it, which is the full price of getting from
    // records to text. The next case leaves the building out, so the difference between the two is
    // the cost of the tree.
    const std::string out = BuildNlohmann(roster).dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}

void BM_Write_NlohmannDumpOnly(benchmark::State& state) {
  const auto doc = BuildNlohmann(Roster());
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = doc.dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}

void BM_Write_OursJsonWriter(benchmark::State& state) {
  const auto& roster = Roster();
  size_t bytes = 0;
  for (auto _ : state) {
    // Includes allocating and releasing the output string, as in the other cases that return one.
    const std::string out = WriteWithOurs(roster);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}

// Milliseconds suit a document of this size; all parse and write cases use the same unit so that
// their rows can be read side by side.
BENCHMARK(BM_Parse_RapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_SimdjsonDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_SimdjsonOnDemand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_NlohmannOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_OursToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_RapidJsonWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_SimdjsonDomToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_HandRolled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_NlohmannBuildAndDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_NlohmannDumpOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_OursJsonWriter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
