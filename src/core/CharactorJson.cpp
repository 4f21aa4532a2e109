#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Charactor.h"
#include "platform/Json.h"

namespace doodle::core {
namespace {

// One record holds one small picture; far larger text is not a character record.
constexpr size_t kMaxRecordBytes = 8u << 20;

// Steps through text in the one shape WriteJson writes. Each step takes what the JSON reader
// would read the same way, and fails on anything it might read differently (or refuse), so the
// caller can fall back to the reader.
class WrittenJson {
 public:
  explicit WrittenJson(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool AtEnd() const { return at_ == end_; }

  bool Literal(std::string_view literal) {
    if (static_cast<size_t>(end_ - at_) < literal.size() || std::memcmp(at_, literal.data(), literal.size()) != 0)
      return false;
    at_ += literal.size();
    return true;
  }

  // A string whose bytes are its value: no escape, no control character.
  bool String(std::string_view& value) {
    if (at_ == end_ || *at_ != '"') return false;
    const char* start = ++at_;
#if defined(__SSE2__)
    // A picture is thousands of bytes: four blocks a step, then the block that stops it.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    auto stops = [&](const char* p) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                          _mm_cmpeq_epi8(_mm_min_epu8(bytes, control), bytes));
    };
    for (; end_ - at_ >= 64; at_ += 64) {
      const __m128i any =
          _mm_or_si128(_mm_or_si128(stops(at_), stops(at_ + 16)), _mm_or_si128(stops(at_ + 32), stops(at_ + 48)));
      if (_mm_movemask_epi8(any)) break;
    }
    for (; end_ - at_ >= 16; at_ += 16) {
      if (const int mask = _mm_movemask_epi8(stops(at_))) {
        at_ += __builtin_ctz(static_cast<unsigned>(mask));
        break;
      }
    }
#endif
    for (; at_ != end_; ++at_) {
      const auto byte = static_cast<unsigned char>(*at_);
      if (byte == '"' || byte == '\\' || byte < 0x20) break;
    }
    if (at_ == end_ || *at_ != '"') return false;
    value = {start, static_cast<size_t>(at_ - start)};
    ++at_;
    return true;
  }

  // An integer literal that fits `Int`; no fraction, exponent, leading zero or minus zero.
  template <class Int>
  bool Integer(Int& value) {
    const char* start = at_;
    const char* digits = at_ != end_ && *at_ == '-' ? at_ + 1 : at_;
    const char* stop = Digits(digits);
    if (stop == digits || (*digits == '0' && (stop - digits > 1 || digits != start))) return false;
    if (stop != end_ && (*stop == '.' || *stop == 'e' || *stop == 'E')) return false;
    auto [next, ec] = std::from_chars(start, stop, value);
    if (ec != std::errc() || next != stop) return false;
    at_ = stop;
    return true;
  }

  // A number whose digits fit 53 bits and whose decimal exponent is at most 22 either way: the JSON
  // reader then multiplies or divides two exact doubles once, which rounds exactly as from_chars.
  bool Number(double& value) {
    const char* start = at_;
    const char* p = at_ != end_ && *at_ == '-' ? at_ + 1 : at_;
    const char* intEnd = Digits(p);
    if (intEnd == p || (*p == '0' && intEnd - p > 1)) return false;
    uint64_t significand = 0;
    int exponent = 0;
    if (!Accumulate(p, intEnd, significand)) return false;
    p = intEnd;
    if (p != end_ && *p == '.') {
      const char* fracEnd = Digits(++p);
      if (fracEnd == p || !Accumulate(p, fracEnd, significand)) return false;
      exponent -= static_cast<int>(fracEnd - p);
      p = fracEnd;
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      const bool negative = p != end_ && *p == '-';
      if (p != end_ && (*p == '-' || *p == '+')) ++p;
      const char* expEnd = Digits(p);
      if (expEnd == p || expEnd - p > 3) return false;
      int written = 0;
      for (; p != expEnd; ++p) written = written * 10 + (*p - '0');
      exponent += negative ? -written : written;
    }
    // The reader reads "-0" as the integer 0, not as minus zero.
    if (std::abs(exponent) > 22 || (significand == 0 && *start == '-')) return false;
    auto [next, ec] = std::from_chars(start, p, value);
    if (ec != std::errc() || next != p) return false;
    at_ = p;
    return true;
  }

 private:
  const char* Digits(const char* p) const {
    while (p != end_ && *p >= '0' && *p <= '9') ++p;
    return p;
  }
  static bool Accumulate(const char* p, const char* end, uint64_t& significand) {
    constexpr uint64_t kExact = (uint64_t{1} << 53) - 1;
    for (; p != end; ++p) {
      significand = significand * 10 + static_cast<uint64_t>(*p - '0');
      if (significand > kExact) return false;
    }
    return true;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

void Charactor::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("id").String(id);
  w.Key("base64image").String(base64image);
  w.Key("name").String(name);
  w.Key("birthDay").Int64(birthDay);
  w.Key("maxHitPoint").Int(maxHitPoint);
  w.Key("hitPoint").Int(hitPoint);
  w.Key("attackPoint").Int(attackPoint);
  w.Key("hissatsuAttackPoint").Int(hissatsuAttackPoint);
  w.Key("diffencePoint").Int(diffencePoint);
  w.Key("maxSpeedPoint").Int(maxSpeedPoint);
  w.Key("speedPoint").Int(speedPoint);
  w.Key("hissatsuHatsudoRate").Int(hissatsuHatsudoRate);
  w.Key("hitRate").Int(hitRate);
  w.Key("dodgeRate").Int(dodgeRate);
  w.Key("hissatsuwazaColor").Float(hissatsuwazaColor);
  w.Key("hissatsuwazaName");
  if (hissatsuwazaName)
    w.String(*hissatsuwazaName);
  else
    w.Null();
  w.EndObject();
}

std::string Charactor::ToJson() const {
  platform::JsonWriter w;
  WriteJson(w);
  return w.Take();
}

Result<CharactorPtr> Charactor::FromJson(const platform::JsonValue& v) { return FromJson(v, nullptr); }

Result<CharactorPtr> Charactor::FromJson(const platform::JsonValue& v, std::string& text) { return FromJson(v, &text); }

Result<CharactorPtr> Charactor::FromJson(const platform::JsonValue& v, std::string* text) {
  if (!v.IsObject()) return Error{"a character record should be an object, found " + std::string(v.TypeName())};
  auto c = std::make_shared<Charactor>();
  size_t order = 0;  // records are normally read back in the order WriteJson wrote them
  auto str = [&](std::string_view key, std::string& out) -> Status {
    auto r = v.StringAt(key, &order);
    if (!r) return r.error();
    out = std::move(*r);
    return {};
  };
  // Where the picture sits inside `text`, when it was parsed there.
  std::string_view picture;
  auto pictureStr = [&](std::string_view key, std::string& out) -> Status {
    if (!text) return str(key, out);
    auto member = v.Find(key, &order);
    if (!member || !member->IsString()) return str(key, out);
    const std::string_view view = member->GetString();
    if (view.data() < text->data() || view.data() + view.size() > text->data() + text->size()) return str(key, out);
    picture = view;
    return {};
  };
  auto i32 = [&](std::string_view key, int32_t& out) -> Status {
    auto r = v.Int32At(key, &order);
    if (!r) return r.error();
    out = *r;
    return {};
  };
  Status checks[] = {
      str("id", c->id),
      pictureStr("base64image", c->base64image),
      str("name", c->name),
      [&]() -> Status {
        auto r = v.Int64At("birthDay", &order);
        if (!r) return r.error();
        c->birthDay = *r;
        return {};
      }(),
      i32("maxHitPoint", c->maxHitPoint),
      i32("hitPoint", c->hitPoint),
      i32("attackPoint", c->attackPoint),
      i32("hissatsuAttackPoint", c->hissatsuAttackPoint),
      i32("diffencePoint", c->diffencePoint),
      i32("maxSpeedPoint", c->maxSpeedPoint),
      i32("speedPoint", c->speedPoint),
      i32("hissatsuHatsudoRate", c->hissatsuHatsudoRate),
      i32("hitRate", c->hitRate),
      i32("dodgeRate", c->dodgeRate),
      [&]() -> Status {
        auto r = v.FloatAt("hissatsuwazaColor", &order);
        if (!r) return r.error();
        c->hissatsuwazaColor = *r;
        return {};
      }(),
      [&]() -> Status {
        // No special-move name at all (null or absent) differs from an empty one.
        auto member = v.Find("hissatsuwazaName", &order);
        if (!member || member->IsNull()) return {};
        if (!member->IsString())
          return Error{"field \"hissatsuwazaName\" should be a string or null, found " +
                       std::string(member->TypeName())};
        c->hissatsuwazaName = std::string(member->GetString());
        return {};
      }(),
  };
  for (const Status& s : checks)
    if (!s) return Error{"character record: " + s.message()};
  if (!picture.data()) return c;
  // Every other string is copied out by now: the text may become the picture.
  const size_t start = static_cast<size_t>(picture.data() - text->data());
  text->resize(start + picture.size());
  text->erase(0, start);
  c->base64image = std::move(*text);
  return c;
}

std::optional<CharactorPtr> Charactor::FromWrittenJson(std::string_view text) {
  WrittenJson in(text);
  auto c = std::make_shared<Charactor>();
  std::string_view id, picture, name;
  auto str = [&](std::string_view key, std::string_view& out) { return in.Literal(key) && in.String(out); };
  auto i32 = [&](std::string_view key, int32_t& out) { return in.Literal(key) && in.Integer(out); };
  double color = 0;
  if (!(str("{\"id\":", id) && str(",\"base64image\":", picture) && str(",\"name\":", name) &&
        in.Literal(",\"birthDay\":") && in.Integer(c->birthDay) && i32(",\"maxHitPoint\":", c->maxHitPoint) &&
        i32(",\"hitPoint\":", c->hitPoint) && i32(",\"attackPoint\":", c->attackPoint) &&
        i32(",\"hissatsuAttackPoint\":", c->hissatsuAttackPoint) && i32(",\"diffencePoint\":", c->diffencePoint) &&
        i32(",\"maxSpeedPoint\":", c->maxSpeedPoint) && i32(",\"speedPoint\":", c->speedPoint) &&
        i32(",\"hissatsuHatsudoRate\":", c->hissatsuHatsudoRate) && i32(",\"hitRate\":", c->hitRate) &&
        i32(",\"dodgeRate\":", c->dodgeRate) && in.Literal(",\"hissatsuwazaColor\":") && in.Number(color) &&
        in.Literal(",\"hissatsuwazaName\":")))
    return std::nullopt;
  std::string_view special;
  if (in.Literal("null"))
    c->hissatsuwazaName.reset();
  else if (in.String(special))
    c->hissatsuwazaName = std::string(special);
  else
    return std::nullopt;
  if (!in.Literal("}") || !in.AtEnd()) return std::nullopt;
  // FromJson refuses what a float cannot hold; the reader then words why.
  if (!std::isfinite(color) || std::fabs(color) > std::numeric_limits<float>::max()) return std::nullopt;
  c->hissatsuwazaColor = static_cast<float>(color);
  c->id = id;
  c->base64image = picture;
  c->name = name;
  return c;
}

Result<CharactorPtr> Charactor::FromJson(std::string_view text) {
  auto doc = platform::JsonDocument::Parse(text, kMaxRecordBytes);
  if (!doc) return Error{"character record: " + doc.message()};
  return FromJson(doc->Root());
}

}  // namespace doodle::core
