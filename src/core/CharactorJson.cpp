#include <string>

#include "core/Charactor.h"
#include "platform/Json.h"

namespace doodle::core {
namespace {

// One record holds one small picture; far larger text is not a character record.
constexpr size_t kMaxRecordBytes = 8u << 20;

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

Result<CharactorPtr> Charactor::FromJson(std::string_view text) {
  auto doc = platform::JsonDocument::Parse(text, kMaxRecordBytes);
  if (!doc) return Error{"character record: " + doc.message()};
  return FromJson(doc->Root());
}

}  // namespace doodle::core
