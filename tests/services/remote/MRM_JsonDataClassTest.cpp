// The remote settings document read with the runtime's lenient JSON reader: the
// backend's documents fill every member, absent members and blocks read as
// defaults, and the region key picks blocks by exact comparison.
#include "services/remote/MRM_JsonDataClass.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/services/JsonReader.h"

namespace {

// The documents the development backend serves, so a member renamed in them but not in the record,
// or the other way round, shows up here.
const std::filesystem::path kBackend = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend";

// A file that cannot be opened gives an empty string, which ReadJson refuses, so a missing
// document fails the test at the read.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Turns a record into JSON through its reflected fields, so records can be compared whole without
// an equality operator of their own.
template <typename R> rt::Json Written(const R& record) { return rt::WriteFields(R::StaticType(), &record); }

TEST(RemoteDocument, BackendDocumentsFillEveryMemberByItsExactName) {
    for (const char* file : {"settings.json", "promo/local.json", "promo/global.json", "promo/random.json"}) {
        SCOPED_TRACE(file);
        const std::string text = ReadFile(kBackend / file);
        MRM_JsonDataClass doc;
        const auto read = rt::ReadJson(text, doc, file);
        ASSERT_TRUE(read) << read.error;
        // The message after << is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
        // What was read, written back, is what the file holds, member for member.
        const auto original = rt::Json::parse(text);
        // Walks the file's members and not the record's, so a member that the record has no field
        // for is caught by the null check.
        for (const auto& [member, value] : original.items()) {
            if (member == "_") continue;
            const rt::FieldInfo* field = MRM_JsonDataClass::StaticType().FindField(member);
            ASSERT_NE(field, nullptr) << member;
            // A block is compared as a whole, so a key inside it that the record lacks, or a value
            // changed in reading, makes the two sides differ.
            EXPECT_EQ(field->write(&doc), value) << member;
        }
    }
}

TEST(RemoteDocument, RecordsStartEmptyAndAbsentMembersKeepThatDefault) {
    const rt::Json emptyValues = Written(MRM_Values{});
    // The 31 fields are the 30 settings that get stored plus DONTCHANCE, the permission to store
    // them. Adding a setting changes this count and the one in the manager's test.
    ASSERT_EQ(emptyValues.size(), 31u);
    for (const auto& [member, value] : emptyValues.items()) {
        EXPECT_TRUE(value == false || value == 0 || value == "") << member << " = " << value;
    }
    const rt::Json emptyPromo = Written(MRM_LocalPromo{});
    for (const auto& [member, value] : emptyPromo.items()) EXPECT_TRUE(value == false || value == "") << member;

    // A settings document read by the local promotion fetch: every slot off, no texts.
    MRM_JsonDataClass doc;
    // The settings blocks and the promotion blocks are different members of the same record type.
    // Reading the wrong document therefore succeeds and simply leaves the promotions at their
    // defaults.
    ASSERT_TRUE(rt::ReadJson(ReadFile(kBackend / "settings.json"), doc));
    for (const char* region : {"USA", "TR", "OTHER"}) {
        EXPECT_EQ(Written(doc.LocalPromoFor(region)), Written(MRM_LocalPromo{})) << region;
        EXPECT_TRUE(doc.RandomPoolFor(region).empty()) << region;
    }

    // A block without DONTCHANCE, a member of the wrong type, an unknown member,
    // an empty pool and an absent one.
    MRM_JsonDataClass partial;
    const auto read = rt::ReadJson(R"({"OTHER": {"AdmobActive": true, "AdmobShowBetweenAds": "soon", "Extra": 1},
                                      "MRMRNDMTR": [], "Unknown": {"x": 1}})",
                                   partial);
    ASSERT_TRUE(read) << read.error;
    EXPECT_TRUE(partial.OTHER.AdmobActive);
    EXPECT_FALSE(partial.OTHER.DONTCHANCE);
    EXPECT_EQ(partial.OTHER.AdmobShowBetweenAds, 0) << "a wrong type keeps the default";
    // The text holds one value of the wrong type and two unknown names, Extra and Unknown. A
    // single warning means that unknown names do not each raise one.
    EXPECT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(Written(partial.US), emptyValues) << "an absent block reads as defaults";
    EXPECT_TRUE(partial.MRMRNDMTR.empty());
    EXPECT_TRUE(partial.MRMRNDMUS.empty());
}

TEST(RemoteDocument, RegionKeyPicksBlocksByExactComparison) {
    MRM_JsonDataClass doc;
    doc.US.AdmobAppId = "us";
    doc.TR.AdmobAppId = "tr";
    doc.OTHER.AdmobAppId = "other";
    doc.MRMUS.AdsOneURL = "us";
    doc.MRMTR.AdsOneURL = "tr";
    doc.MRMOTHER.AdsOneURL = "other";
    // Each pool needs an entry, because the loop calls front() on whichever pool is picked.
    doc.MRMRNDMUS = {{"us", ""}};
    doc.MRMRNDMTR = {{"tr", ""}};
    doc.MRMRNDMOTHER = {{"other", ""}};
    // The key for the US block is "USA"; "US" is not a key and falls through to OTHER, like a
    // lower-case or empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"TR", "tr"}, {"USA", "us"}, {"OTHER", "other"}, {"US", "other"}, {"tr", "other"}, {"", "other"}, {"usa", "other"},
    };
    for (const auto& [key, picked] : cases) {
        EXPECT_EQ(doc.SettingsFor(key).AdmobAppId, picked) << key;
        EXPECT_EQ(doc.LocalPromoFor(key).AdsOneURL, picked) << key;
        EXPECT_EQ(doc.RandomPoolFor(key).front().image, picked) << key;
    }
}

TEST(RemoteDocument, TextThatIsNotADocumentLeavesTheRecordAsItWas) {
    // Being valid JSON is not enough: the array and null parse, but are refused because the top
    // level has to be an object. The second text breaks off in the middle of a block.
    for (const char* text : {"<!DOCTYPE html><html>Sign in</html>", R"({"US": {"AdmobActive": tr)", "[1, 2]", "",
                             "null"}) {
        MRM_JsonDataClass doc;
        doc.OTHER.AdmobAppId = "kept";
        EXPECT_FALSE(rt::ReadJson(text, doc)) << text;
        EXPECT_EQ(doc.OTHER.AdmobAppId, "kept") << text;
    }
}

}  // namespace
