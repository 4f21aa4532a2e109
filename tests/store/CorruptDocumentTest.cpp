/*
 * Stores text that is broken, of the wrong shape or holding a few bad records, and checks what the
 * repository then serves, keeps and writes back. A test puts raw text in through store_, reads it
 * through Repository or UserInfo, and only then looks at the corrupt folder and the stored text,
 * because it is the read that moves damaged text aside. Wherever a copy can be made, it must equal
 * the original bytes. Where none can be made, the read has to fail and the stored text has to
 * stay.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "platform/Json.h"
#include "platform/MemoryPreferenceStore.h"
#include "store/Repository.h"
#include "store/RepositoryCharactor.h"
#include "store/StoreFixture.h"
#include "store/UserInfo.h"

namespace doodle::store {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Ids;
using testing::MakeCharactor;

// Opened in binary so the comparison is byte for byte. A file that cannot be opened gives an empty
// string, so the expected text must never be empty.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CorruptDocumentTest : public testing::StoreTest {
 protected:
  // Reads every document the way the game does; true when all reads succeeded and were empty.
  bool AllReadEmpty() {
    // All four reads run before any result is judged, so a failing one does not stop the others
    // from dealing with their own document.
    auto c = Repository::GetCharactors();
    auto r = Repository::GetRates();
    auto ch = Repository::GetChallangerIds();
    auto rel = Repository::GetCharaReleased();
    return c.ok() && r.ok() && ch.ok() && rel.ok() && c->empty() && r->empty() && ch->empty() && rel->list.empty();
  }
};

TEST_F(CorruptDocumentTest, TextThatIsNotJsonIsKeptAsideAndReadsAsAbsent) {
  const char* keys[] = {Repository::KEY_CHARACTOR, Repository::KEY_RATE, Repository::KEY_CHARACTOR_ISONLIECHALLANGER,
                        Repository::KEY_CHARARELEASED};
  // Each text carries its own key, so a copy filed under another document's name would show.
  for (const char* key : keys) ASSERT_TRUE(store_->Set(key, std::string("{\"broken\": ") + key).ok());

  EXPECT_TRUE(AllReadEmpty());

  auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 4u);
  const std::string stamp = "-20220928T";  // the test clock's day
  for (const char* key : keys) {
    // The stamp follows the key directly, so a key that is merely the beginning of another key
    // does not match that other key's copy.
    auto it = std::find_if(copies.begin(), copies.end(),
                           [&](const auto& p) { return p.filename().string().starts_with(std::string(key) + stamp); });
    ASSERT_NE(it, copies.end()) << key;
    EXPECT_EQ(ReadFile(*it), std::string("{\"broken\": ") + key);
    EXPECT_EQ(Stored(key), "<absent>");
  }
  EXPECT_TRUE(log_.Contains("\"charactor\" is damaged (JSON parse error"));
  // The next write rebuilds the document.
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("a"));
}

TEST_F(CorruptDocumentTest, ASecondCopyInTheSameSecondNeverReplacesTheFirst) {
  ASSERT_TRUE(store_->Set(Repository::KEY_RATE, "first").ok());
  // This read is what moves "first" out of the store. Without it the next Set would overwrite the
  // text before any copy existed.
  ASSERT_TRUE(Repository::GetRates().ok());
  ASSERT_TRUE(store_->Set(Repository::KEY_RATE, "second").ok());
  ASSERT_TRUE(Repository::GetRates().ok());

  auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 2u);
  // The test clock is not moved between the two reads, so both copies want the same name and the
  // later one gets a -1. In byte order '-' comes before '.', which puts the later copy first in
  // the list.
  EXPECT_THAT(copies[0].filename().string(), ::testing::EndsWith("-1.json"));
  EXPECT_EQ(ReadFile(copies[0]), "second");
  EXPECT_EQ(ReadFile(copies[1]), "first");
}

TEST_F(CorruptDocumentTest, ADocumentOfTheWrongShapeIsKeptAsideToo) {
  ASSERT_TRUE(store_->Set(Repository::KEY_CHARACTOR, "[1, 2, 3]").ok());
  ASSERT_TRUE(store_->Set(Repository::KEY_CHARARELEASED, "\"text\"").ok());
  EXPECT_TRUE(AllReadEmpty());
  // Two documents were written and two are absent. An absent one reads as empty without leaving a
  // copy.
  EXPECT_EQ(CorruptCopies().size(), 2u);
}

// Moving a whole list document into rows rewrites it; whatever the rows cannot hold goes aside first.
TEST_F(CorruptDocumentTest, AListDocumentOfAnotherShapeIsKeptAsideBeforeItBecomesRows) {
  // A well-formed record, so that the cases using it go wrong only by where it stands: as an
  // object in place of the array, or in a document that also has the other lists' members.
  const std::string rate = "{\"id\":\"a\",\"rate\":1600,\"lastupdatedTicks\":1}";
  const struct {
    const char* key;
    std::string text;
  } cases[] = {
      {Repository::KEY_CHARACTOR, "{\"id\":\"x\"}"},
      {Repository::KEY_RATE, "{\"id\":\"x\"}"},
      {Repository::KEY_CHARACTOR, "{\"charactors\":{\"id\":\"x\"}}"},
      {Repository::KEY_RATE, "{\"rates\":" + rate + "}"},
      {Repository::KEY_CHARACTOR, "{\"charactors\":[7,\"a\",null]}"},
      // Members the other list owns would be dropped by the rows.
      {Repository::KEY_CHARACTOR, "{\"charactors\":[],\"rates\":[" + rate + "],\"IsOnlineChallanger\":[\"a\"]}"},
      {Repository::KEY_RATE, "{\"charactors\":[],\"rates\":[" + rate + "], \"IsOnlineChallanger\":[]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    // Each case gets an empty folder and a new store, so the single copy counted below is its own.
    std::filesystem::remove_all(folder_ / "corrupt");
    Install(std::make_shared<platform::MemoryPreferenceStore>());
    ASSERT_TRUE(store_->Set(c.key, c.text).ok());

    // Both lists are read whichever key the case wrote, so the one copy also shows that reading
    // the absent list keeps nothing aside.
    ASSERT_TRUE(Repository::GetCharactors().ok() && Repository::GetRates().ok());
    auto copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies[0]), c.text);
    const std::string repaired = Stored(c.key);
    EXPECT_NE(repaired, c.text);
    ASSERT_TRUE(platform::JsonDocument::Parse(repaired).ok());

    // The rows are clean now: reading again and writing keep nothing more aside.
    Install(store_);
    ASSERT_TRUE(Repository::GetCharactors().ok() && Repository::GetRates().ok());
    EXPECT_EQ(Stored(c.key), repaired);
    ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("b")).ok());
    EXPECT_EQ(CorruptCopies().size(), 1u);
  }
}

TEST_F(CorruptDocumentTest, BadRecordsAreSkippedAndTheRestIsKept) {
  auto wrongType = MakeCharactor("wrong")->ToJson();
  // The 14 characters are "hitPoint":900 with its quotes, and only the number turns into a string.
  // If MakeCharactor used another value, find would return npos and replace would throw.
  wrongType.replace(wrongType.find("\"hitPoint\":900"), 14, "\"hitPoint\":\"900\"");
  const std::string hugeName = MakeCharactor("name", std::string(1025, 'n'))->ToJson();
  auto hugePicture = MakeCharactor("picture");
  // 1048580 characters, still a multiple of four, so the text stays well-formed base64 and its
  // length is what is wrong.
  hugePicture->base64image = std::string((1u << 20) + 4, 'A');
  const std::string original = "{\"charactors\":[" + MakeCharactor("good1")->ToJson() + "," + wrongType + "," +
                               hugeName + "," + hugePicture->ToJson() + ",7," + MakeCharactor("good2")->ToJson() +
                               "],\"rates\":[],\"IsOnlineChallanger\":[]}";
  ASSERT_TRUE(store_->Set(Repository::KEY_CHARACTOR, original).ok());

  auto charactors = Repository::GetCharactors();
  ASSERT_TRUE(charactors.ok());
  EXPECT_THAT(Ids(*charactors), ElementsAre("good1", "good2"));
  // The logged index is the position in the original array: good1 is 0, the wrong type 1, the long
  // name 2, the large picture 3, the bare 7 is 4 and good2 is 5.
  EXPECT_TRUE(log_.Contains("\"charactors\"[1] skipped: character record: field \"hitPoint\""));
  EXPECT_TRUE(log_.Contains("\"charactors\"[2] skipped: character record: field \"name\" is 1025 bytes"));
  EXPECT_TRUE(log_.Contains("\"charactors\"[3] skipped: character record: field \"base64image\""));
  // The original is kept whole; the store now holds the readable part, so later reads are clean.
  auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFile(copies[0]), original);
  RepositoryCharactor clean;
  clean.charactors = *charactors;
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR), clean.ToJson());
}

// The document is parsed in place, which rewrites its text: the copy kept aside must still be the
// stored bytes, escapes included.
TEST_F(CorruptDocumentTest, TheCopyKeptAsideIsTheStoredTextByteForByte) {
  auto escaped = MakeCharactor("escaped", "\"quoted\"\tand \u00e9");
  const std::string original =
      " {\"charactors\":[" + escaped->ToJson() + ",\"\\u3093\"],\"rates\":[],\"IsOnlineChallanger\":[\"a\\nb\"]} ";
  ASSERT_TRUE(store_->Set(Repository::KEY_CHARACTOR, original).ok());
  auto charactors = Repository::GetCharactors();
  ASSERT_TRUE(charactors.ok());
  ASSERT_THAT(Ids(*charactors), ElementsAre("escaped"));
  EXPECT_EQ((*charactors)[0]->name, "\"quoted\"\tand \u00e9");
  auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFile(copies[0]), original);

  // The escapes come before the point where the text breaks off, so a parser working in place has
  // already passed them when it fails.
  const std::string broken = "{\"coinCount\": 12, \"name\": \"\\u00e9\\\"\",";
  ASSERT_TRUE(store_->Set(Repository::KEY_USERINFO, broken).ok());
  EXPECT_EQ(UserInfo::Instance().coinCount, 0);
  ASSERT_EQ(CorruptCopies().size(), 2u);
  // Index 1 is the profile, since its name sorts after that of the character copy.
  EXPECT_EQ(ReadFile(CorruptCopies()[1]), broken);
}

TEST_F(CorruptDocumentTest, BadRatesChallengersAndRevealedEntriesAreSkipped) {
  ASSERT_TRUE(store_
                  ->Set(Repository::KEY_RATE,
                        "{\"rates\":[{\"id\":\"a\",\"rate\":1600,\"lastupdatedTicks\":1},{\"id\":\"b\",\"rate\":1.5,"
                        "\"lastupdatedTicks\":1}]}")
                  .ok());
  ASSERT_TRUE(
      store_->Set(Repository::KEY_CHARACTOR_ISONLIECHALLANGER, "{\"IsOnlineChallanger\":[\"a\",3,\"b\"]}").ok());
  ASSERT_TRUE(
      store_->Set(Repository::KEY_CHARARELEASED, "{\"list\":[{\"id\":\"a\",\"rareReleased\":1},{\"id\":\"b\"}]}").ok());

  // 1600 is not the 1500 an unknown id gets, so the good record was really read although its
  // neighbour has a fractional rate.
  EXPECT_EQ(*Repository::GetRate("a"), 1600);
  EXPECT_EQ(Repository::GetRates()->size(), 1u);
  EXPECT_THAT(*Repository::GetChallangerIds(), ElementsAre("a", "b"));
  auto released = Repository::GetCharaReleased();
  ASSERT_EQ(released->list.size(), 1u);
  // A missing rareReleased is accepted, while the number 1 in its place costs entry "a" its place
  // in the list.
  EXPECT_EQ(released->list[0].id, "b");
  EXPECT_EQ(CorruptCopies().size(), 3u);
}

TEST_F(CorruptDocumentTest, ACorruptProfileStartsANewOneAndKeepsTheOldText) {
  ASSERT_TRUE(store_->Set(Repository::KEY_USERINFO, "{\"coinCount\": 12,").ok());
  EXPECT_EQ(UserInfo::Instance().coinCount, 0);
  // The new profile takes its time from the clock, and the 12 coins in the broken text are not
  // salvaged.
  EXPECT_EQ(UserInfo::Instance().tresureBoxOpendTicks, clock_->NowTicks());
  auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_THAT(copies[0].filename().string(), ::testing::StartsWith("userinfo-"));
  EXPECT_EQ(ReadFile(copies[0]), "{\"coinCount\": 12,");
}

TEST_F(CorruptDocumentTest, WithoutAPlaceForTheCopyNothingIsOverwritten) {
  Repository::Install({store_, clock_, "", nullptr});
  ASSERT_TRUE(store_->Set(Repository::KEY_CHARACTOR, "not json").ok());
  auto read = Repository::GetCharactors();
  // An error and not an empty list: a caller who saw an empty list could go on to write over text
  // that has no copy.
  ASSERT_FALSE(read.ok());
  EXPECT_THAT(read.message(), HasSubstr("could not be kept aside"));
  EXPECT_FALSE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR), "not json");
}

}  // namespace
}  // namespace doodle::store
