// The name sort: keys as tables (both modes, the polyphone mapping), the key
// order, the initials table, and whole sorts of names, dictionaries and
// records delivered on the main run loop.

#include "BMChineseSort.h"
#include "BMChineseSortInitials.h"
#include "NSString+mySort.h"

#include "Log.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "ZPAddressBook.h"
#include "ZPDevice.h"
#include "memberData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string_view>
#include <thread>

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace bmsorttest {

using Elements = BMChineseSort::Elements;

// Leaving the remark out gives a contact without one, which differs from passing an empty remark.
// The sorts below use both.
std::shared_ptr<QV_ZPUserObject> contact(const std::string& nickname, std::optional<std::string> remark = {}) {
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userNickname = nickname;
    user->remarkName = std::move(remark);
    return user;
}

// What a test reads an element back as: a text for names, the value of
// "name" for dictionaries, the display name for records.
std::string label(const BMChineseSortElement& element) {
    // std::visit needs an overload for each kind the element can hold, so a new kind in the
    // variant does not compile until it is added here.
    struct Visitor {
        std::string operator()(const std::string& s) const { return s; }
        // Needs a JSON object whose name, if present, is a text. The default stands in for a
        // missing name, while value() throws for an array or for a name of another type.
        std::string operator()(const json& d) const { return d.value("name", std::string("<no name>")); }
        std::string operator()(const std::shared_ptr<QV_ZPUserObject>& u) const {
            // An empty remark counts as present here and gives an empty label, although the sort
            // itself then falls back to the nickname.
            return u ? u->remarkName.value_or(u->userNickname) : "<null>";
        }
        std::string operator()(const std::shared_ptr<ZPDevice>& d) const { return d ? d->userNickname : "<null>"; }
        std::string operator()(const std::shared_ptr<memberData>& m) const {
            return m ? m->userNickName.value_or("") : "<null>";
        }
        std::string operator()(const std::shared_ptr<ZPAddressBook>& a) const {
            return a ? a->addressBookName : "<null>";
        }
        std::string operator()(const std::shared_ptr<BMChineseSortRecord>& r) const {
            return r && r->valueForProperty ? r->valueForProperty("name").value_or("") : "<null>";
        }
    };
    return std::visit(Visitor{}, element);
}

std::vector<std::string> labels(const Elements& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(label(e));
    return out;
}

// What one sort reported. The three optionals keep a failure, where they are absent, apart from an
// empty result, where they are present and empty. calledDuringTheCall tells a completion run
// inside sortAndGroup from one delivered later by the main loop.
struct Outcome {
    bool inCall = false;
    bool called = false;
    bool calledDuringTheCall = false;
    std::thread::id thread;
    bool success = false;
    std::optional<Elements> all;
    std::optional<std::vector<std::string>> titles;
    std::optional<std::vector<Elements>> sections;

    // Absent sections read as none, so a failed sort gives an empty list here and no exception.
    std::vector<std::vector<std::string>> sectionLabels() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& s : sections.value_or(std::vector<Elements>{})) out.push_back(labels(s));
        return out;
    }
};

// Starts a sort and records how and where its completion arrives; the
// caller waits with waitFor().
std::shared_ptr<Outcome> startSort(Elements elements, const std::optional<std::string>& key) {
    // Shared with the completion, which may run after this function has returned. The caller's
    // pointer and the captured one keep the same object alive.
    auto outcome = std::make_shared<Outcome>();
    // Set just before the call and reset just after it, so the completion can copy the flag to
    // learn whether it runs inside the call.
    outcome->inCall = true;
    BMChineseSort::sortAndGroup(std::move(elements), key,
                                [outcome](bool success, std::optional<Elements> all,
                                                   std::optional<std::vector<std::string>> titles,
                                                   std::optional<std::vector<Elements>> sections) {
                                    // Checked before the flag is set, so a second run of the
                                    // completion fails the test wherever it happens.
                                    EXPECT_FALSE(outcome->called) << "the completion runs once";
                                    outcome->called = true;
                                    outcome->calledDuringTheCall = outcome->inCall;
                                    outcome->thread = std::this_thread::get_id();
                                    outcome->success = success;
                                    outcome->all = std::move(all);
                                    outcome->titles = std::move(titles);
                                    outcome->sections = std::move(sections);
                                });
    outcome->inCall = false;
    return outcome;
}

// Runs the main loop, since that is where a background sort delivers its completion, and fails
// once the patience limit is over. An outcome that has already arrived passes at once.
void waitFor(const Outcome& outcome) {
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return outcome.called; }, kPatienceSeconds));
}

// A sort that runs in the background: its completion must come later, on
// the main loop (this thread), with success.
Outcome sortInBackground(Elements elements, const std::optional<std::string>& key) {
    auto outcome = startSort(std::move(elements), key);
    // The main loop has not run since the start, so a completion posted to it cannot have arrived.
    // One seen here would have been called inside the call or from another thread.
    EXPECT_FALSE(outcome->called) << "a real sort completes from the main loop, not inside the call";
    waitFor(*outcome);
    EXPECT_EQ(outcome->thread, std::this_thread::get_id());
    EXPECT_TRUE(outcome->success);
    // Returned as a copy, so the test can read it without holding the pointer shared with the
    // completion.
    return *outcome;
}

// The sort's options and the logger are shared by the whole process. The options are reset before
// and after each test, and the log level is put back, so no test depends on what ran before it.
class BMChineseSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        BMChineseSortSetting::resetForTesting();
        // Remembered because captureDebugLog lowers it for the tests that read the log.
        logLevel_ = platform::logger().level();
    }
    void TearDown() override {
        BMChineseSortSetting::resetForTesting();
        platform::logger().set_level(logLevel_);
        platform::setLogCapture(false);
    }
    spdlog::level::level_enum logLevel_ = spdlog::level::info;
    // Both steps are needed: the level lets debug messages through, and the capture keeps them for
    // capturedLog. TearDown undoes both.
    static void captureDebugLog() {
        platform::logger().set_level(spdlog::level::debug);
        platform::setLogCapture(true);
    }
};

// ---- keys -------------------------------------------------------------------------------------

TEST_F(BMChineseSortTest, KeysOfNamesInBothModes) {
    struct Case {
        long mode;
        std::string name, key;
    };
    // Mode 2 works character by character and puts # for what is no letter, so "Bob Lee" gives
    // BOB#LEE and "李A1" gives LA#, while a key that would begin with # shrinks to # alone. Mode 1
    // drops the space instead and gives BOBLEE. Latin letters come out in upper case in both
    // modes, and names with broken UTF-8 get the special key.
    const std::vector<Case> cases = {
        {2, "张三", "ZS"},
        {2, "Tom", "TOM"},
        {2, "长安", "CA"},          // the mapping, before the table (长 z)
        {2, "重庆火锅", "CQHG"},    // a mapped word
        {2, "厦门大学", "XMDX"},
        {2, "沈阳", "SY"},
        {2, "哦", "O"},
        {2, "3D", "#"},             // not beginning with a letter
        {2, "", "#"},
        {2, "Bob Lee", "BOB#LEE"},  // a space is no letter
        {2, "李A1", "LA#"},
        {2, "😀Ann", "#"},          // each half of a surrogate pair
        {2, "Ｑ", "#"},             // full-width letters are not Latin letters
        {2, "\xff张", "#"},        // broken UTF-8
        {1, "张三", "ZS"},
        {1, "张三丰", "ZSF"},
        {1, "Bob Lee", "BOBLEE"},
        {1, "重庆火锅", "CQHG"},
        {1, "长安", "CA"},
        {1, "王Tom", "WTOM"},
        {1, "123", "#"},
        {1, "\xff张", "#"},
    };
    for (const auto& c : cases) {
        // getFirstLetter takes no mode and reads the shared setting, so it is set ahead of each
        // call.
        BMChineseSortSetting::share().sortMode = c.mode;
        EXPECT_EQ(BMChineseSort::getFirstLetter(c.name), c.key) << "mode " << c.mode << ": " << c.name;
    }
}

TEST_F(BMChineseSortTest, PolyphoneMappingAddsEntriesAndLongerTextsWin) {
    auto& setting = BMChineseSortSetting::share();
    EXPECT_EQ(setting.polyphoneMapping.size(), 5u);
    setting.setPolyphoneMapping({{"单", "S"}, {"长", "Z"}, {"重", "C"}});
    // Setting a mapping merges it into the present one. Of the three entries two are new and 长
    // replaces an existing value, so 5 becomes 7 and not 8.
    EXPECT_EQ(setting.polyphoneMapping.size(), 7u);
    EXPECT_EQ(setting.polyphoneMapping.at("重庆"), "CQ");
    EXPECT_EQ(BMChineseSort::getFirstLetter("单田芳"), "STF");
    EXPECT_EQ(BMChineseSort::getFirstLetter("长江"), "ZJ");   // replaced value
    EXPECT_EQ(BMChineseSort::getFirstLetter("重阳"), "CY");
    // "重庆" is replaced before its first character alone.
    setting.setPolyphoneMapping({{"重", "Z"}});
    // If the single character went first, 重庆 would turn into Z and 庆 and give ZQ. CQ shows that
    // the longer text is still replaced ahead of it, although the shorter entry was set later.
    EXPECT_EQ(BMChineseSort::getFirstLetter("重庆"), "CQ");
}

TEST_F(BMChineseSortTest, TransformChineseGivesSyllablesWithoutMarks) {
    EXPECT_EQ(BMChineseSort::transformChinese("张三"), "zhang san");
    // The accent goes but the case stays. Making the letters upper case belongs to the key, not to
    // this step.
    EXPECT_EQ(BMChineseSort::transformChinese("Café"), "Cafe");
    EXPECT_EQ(BMChineseSort::transformChinese("123"), "123");
}

TEST_F(BMChineseSortTest, SpecialTitleNamesItsSection) {
    BMChineseSortSetting::share().specialCharSectionTitle = "☆";
    EXPECT_EQ(BMChineseSort::getFirstLetter("123"), "☆");
    // The title set above has to reach the section list of a whole sort too, not just the key of a
    // single name.
    auto outcome = sortInBackground({std::string("Ann"), std::string("123")}, std::nullopt);
    EXPECT_THAT(outcome.titles.value(), ElementsAre("A", "☆"));
    BMChineseSortSetting::share().specialCharSectionTitle = "";
    EXPECT_EQ(BMChineseSort::getFirstLetter("123"), "#");
}

// ---- key order --------------------------------------------------------------------------------

TEST_F(BMChineseSortTest, KeyOrder) {
    struct Case {
        std::string left, right;
        bool specialFirst;
        std::weak_ordering expected;
    };
    const auto less = std::weak_ordering::less;
    const auto same = std::weak_ordering::equivalent;
    const auto greater = std::weak_ordering::greater;
    // A key that is the beginning of another comes first, and case makes no difference. Digits
    // compare as numbers, so Z2 precedes Z10 and Z10 follows Z9, which plain character order would
    // turn round. The special key goes behind or ahead of the letters by the setting and equals
    // itself either way.
    const std::vector<Case> cases = {
        {"ZS", "ZSA", false, less},    {"ZSA", "ZS", false, greater}, {"Z2", "Z10", false, less},
        {"Z10", "Z9", false, greater}, {"zs", "ZS", false, same},     {"A", "B", false, less},
        {"#", "A", false, greater},    {"A", "#", false, less},       {"#", "#", false, same},
        {"#", "A", true, less},        {"Z", "#", true, greater},     {"#", "#", true, same},
    };
    for (const auto& c : cases) {
        // mySort is given no setting and takes this one from the shared options, whereas sortKey
        // below gets it as an argument.
        BMChineseSortSetting::share().specialCharPositionIsFront = c.specialFirst;
        EXPECT_TRUE(NSString_mySort::mySort(c.left, c.right) == c.expected)
            << c.left << " vs " << c.right << (c.specialFirst ? " (special first)" : "");
        const auto& setting = BMChineseSortSetting::share();
        // The prepared sort keys must order exactly as the direct comparison does, so every pair
        // is checked both ways. The conversion to weak_ordering lets the result be compared with
        // the expected value even if the keys yield a stronger ordering.
        EXPECT_TRUE(std::weak_ordering(NSString_mySort::sortKey(c.left, setting) <=>
                                       NSString_mySort::sortKey(c.right, setting)) == c.expected)
            << "the sort keys of " << c.left << " vs " << c.right << (c.specialFirst ? " (special first)" : "");
    }
}

// ---- the initials table -------------------------------------------------------------------------

TEST_F(BMChineseSortTest, InitialsTable) {
    // The length is passed explicitly, so the view covers the whole table and would not stop early
    // at a zero byte. The terminator behind the last entry is checked separately.
    const std::string_view table(kBMChineseSortInitials, kBMChineseSortInitialCount);
    EXPECT_EQ(table.size(), 20902u);
    EXPECT_EQ(kBMChineseSortInitials[kBMChineseSortInitialCount], '\0');
    EXPECT_EQ(table.substr(0, 16), "ydkqsxnwzssxjbym");
    // The alphabet listed here leaves out i, u and v, with which no pinyin syllable begins.
    EXPECT_EQ(table.find_first_not_of("abcdefghjklmnopqrstwxyz"), std::string_view::npos)
        << "only lower-case letters, never i, u or v";
    struct Sample {
        char32_t character;
        char initial;
    };
    // The table holds one initial for each character, whatever the word. So 厦 has s and 长 has z
    // here, while the keys of 厦门大学 and 长安 start with X and C through the polyphone mapping.
    const Sample samples[] = {{U'一', 'y'}, {U'三', 's'}, {U'中', 'z'}, {U'国', 'g'}, {U'张', 'z'},
                              {U'王', 'w'}, {U'李', 'l'}, {U'阿', 'a'}, {U'长', 'z'}, {U'沈', 's'},
                              {U'重', 'z'}, {U'厦', 's'}, {U'哦', 'e'}};
    // A character's place in the table is its code point minus that of the first Han character
    // covered, so the samples must not lie below it.
    for (const auto& s : samples)
        EXPECT_EQ(table[s.character - kBMChineseSortFirstHan], s.initial) << std::hex << unsigned(s.character);
}

// ---- whole sorts ------------------------------------------------------------------------------

TEST_F(BMChineseSortTest, ContactsGroupedByInitialWithTheSpecialSection) {
    struct Case {
        bool specialFirst;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {{false, {"A", "B", "C", "#"}}, {true, {"#", "A", "B", "C"}}};
    for (const auto& c : cases) {
        BMChineseSortSetting::share().specialCharPositionIsFront = c.specialFirst;
        // Both the digits and the empty nickname fall under the special title, which leaves four
        // sections for five contacts.
        const Elements contacts = {contact("Bob"), contact("123"), contact("阿明"), contact(""), contact("陈")};
        auto outcome = sortInBackground(contacts, "userNickname");
        EXPECT_THAT(outcome.titles.value(), ElementsAreArray(c.titles));
        const auto sections = outcome.sectionLabels();
        ASSERT_EQ(sections.size(), 4u);
        // With the special section in front the letter sections move up by one: A from 0 to 1 and
        // C from 2 to 3.
        const size_t special = c.specialFirst ? 0 : 3;
        // The two share the key #, so no order between them is expected.
        EXPECT_THAT(sections[special], UnorderedElementsAre("123", ""));
        EXPECT_THAT(sections[c.specialFirst ? 1 : 0], ElementsAre("阿明"));
        EXPECT_THAT(sections[c.specialFirst ? 3 : 2], ElementsAre("陈"));
        // The flat list holds the very records, in section order.
        ASSERT_EQ(outcome.all->size(), 5u);
        std::vector<std::string> flat;
        for (const auto& s : sections) flat.insert(flat.end(), s.begin(), s.end());
        EXPECT_EQ(labels(*outcome.all), flat);
        // Compares pointers, not names: the sort has to hand back the caller's own objects and no
        // copies of them.
        for (const auto& element : *outcome.all) {
            const auto& record = std::get<std::shared_ptr<QV_ZPUserObject>>(element);
            EXPECT_TRUE(std::any_of(contacts.begin(), contacts.end(), [&](const auto& e) {
                return std::get<std::shared_ptr<QV_ZPUserObject>>(e) == record;
            }));
        }
    }
}

TEST_F(BMChineseSortTest, NamesSortByKeyWithinSections) {
    auto outcome = sortInBackground({std::string("重庆火锅"), std::string("张三"), std::string("ZSA"),
                                     std::string("曹操"), std::string("张三"), std::string("Z2")},
                                    std::nullopt);
    // Within C the keys are CC and CQHG, so 曹操 comes first although it was given later. In Z the
    // key ZS precedes ZSA, and the name that occurs twice is kept twice.
    EXPECT_THAT(outcome.titles.value(), ElementsAre("C", "Z"));
    EXPECT_THAT(outcome.sectionLabels(),
                ElementsAre(ElementsAre("曹操", "重庆火锅"), ElementsAre("Z2", "张三", "张三", "ZSA")));
}

TEST_F(BMChineseSortTest, EachRecordKindByItsName) {
    auto member = std::make_shared<memberData>();
    member->userNickName = "王五";
    auto phoneContact = std::make_shared<ZPAddressBook>();
    phoneContact->addressBookName = "李四";
    auto device = std::make_shared<ZPDevice>();
    device->userNickname = "Mac";
    auto named = std::make_shared<BMChineseSortRecord>();
    // The properties are listed with a leading underscore, while the sort is asked for "name" and
    // the value is fetched under that plain name too. The underscore form must therefore count as
    // having the property.
    named->propertyNames = {"_name", "_age"};
    named->valueForProperty = [](const std::string& p) -> std::optional<std::string> {
        if (p == "name") return "Otto";
        return std::nullopt;
    };
    struct Case {
        BMChineseSortElement element;
        std::string key, title;
    };
    // A name that is the number 42 is present but no text, so the sort succeeds and files it under
    // #. For contacts a remark that is not empty wins over whatever key was passed, and an empty
    // one falls back to the nickname, so "Zed" is filed under Z.
    const std::vector<Case> cases = {
        {member, "userNickName", "W"},
        {phoneContact, "addressBookName", "L"},
        {device, "userNickname", "M"},
        {named, "name", "O"},
        {json{{"name", "Ivy"}}, "name", "I"},
        {json{{"name", 42}}, "name", "#"},
        // A remark name files a contact, whatever field was named.
        {contact("Zed", "阿花"), "userNickname", "A"},
        {contact("Zed", "阿花"), "userId", "A"},
        {contact("Zed", ""), "remarkName", "Z"},
    };
    for (const auto& c : cases) {
        // A single element for each sort, so the one title must be that element's own.
        auto outcome = sortInBackground({c.element}, c.key);
        EXPECT_THAT(outcome.titles.value(), ElementsAre(c.title)) << label(c.element) << " by " << c.key;
    }
}

TEST_F(BMChineseSortTest, EveryElementIsCheckedAndKept) {
    // Later elements lacking the field, with no name, or of another kind
    // (a null record among them) go under the special title.
    auto outcome = sortInBackground({json{{"name", "Amy"}}, json{{"nickname", "Bob"}}, json{{"name", ""}},
                                     json{{"name", nullptr}}, json::array(), std::string("Carl"),
                                     std::shared_ptr<QV_ZPUserObject>(), json{{"name", "Dan"}}},
                                    "name");
    EXPECT_THAT(outcome.titles.value(), ElementsAre("A", "D", "#"));
    // Amy and Dan have sections of their own. The other six of the eight, the null record
    // included, share the special one, so nothing is dropped.
    EXPECT_EQ(outcome.sections->at(2).size(), 6u);
    EXPECT_EQ(outcome.all->size(), 8u);

    // Without a key, elements that are no names likewise.
    outcome = sortInBackground({std::string("Eve"), json{{"name", "Fay"}}}, std::nullopt);
    EXPECT_THAT(outcome.titles.value(), ElementsAre("E", "#"));
}

TEST_F(BMChineseSortTest, IgnoredPrefixesLeaveElementsOut) {
    // Each character is a prefix of its own, not the text as a whole: a name that starts with @,
    // with 张 or with the emoji is left out. The emoji is one character here although it takes two
    // UTF-16 units.
    BMChineseSortSetting::share().ignoreModelWithPrefix = "@张😀";
    auto outcome = sortInBackground({std::string("@bot"), std::string("张三"), std::string("Ann"),
                                     std::string("😀x"), std::string("")},
                                    std::nullopt);
    // The empty name starts with none of the prefixes, so it stays and goes to the special
    // section.
    EXPECT_THAT(outcome.sectionLabels(), ElementsAre(ElementsAre("Ann"), ElementsAre("")));
    // An ignored element has no model at all. This is the same rule for a single element, without
    // the sort around it.
    EXPECT_FALSE(BMChineseSort::getModelWithObj(std::string("张三"), std::nullopt).has_value());
    const auto model = BMChineseSort::getModelWithObj(std::string("李四"), std::nullopt);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->string, "李四");
    EXPECT_EQ(model->pinYin, "LS");
}

TEST_F(BMChineseSortTest, EmptyListAndFailuresCompleteAtOnce) {
    // The completion gives no reason for a failure. The reason goes to the debug log, so the log
    // has to be captured.
    captureDebugLog();
    // Uses startSort, because sortInBackground would report a completion that comes inside the
    // call as an error.
    auto empty = startSort({}, "userNickname");
    EXPECT_TRUE(empty->calledDuringTheCall);
    EXPECT_TRUE(empty->success);
    // The lists are present and empty, unlike after a failure, where they are absent.
    EXPECT_TRUE(empty->all && empty->all->empty());
    EXPECT_TRUE(empty->titles && empty->titles->empty());
    EXPECT_TRUE(empty->sections && empty->sections->empty());

    auto plain = std::make_shared<BMChineseSortRecord>();
    plain->propertyNames = {"_title"};
    struct Case {
        Elements elements;
        std::optional<std::string> key;
        std::string logText;
    };
    const std::string missing = "an element of the array has no such property";
    // The first element decides. In the first case the second dictionary does have a name, yet the
    // sort fails because the one before it lacks the field. A null value, a plain text and a null
    // record count as lacking it too.
    const std::vector<Case> cases = {
        {{json{{"nickname", "Amy"}}, json{{"name", "Bob"}}}, "name", missing},
        {{json{{"name", nullptr}}}, "name", missing},
        {{plain}, "name", missing},
        {{contact("Amy")}, "telephone", missing},  // not a field of the base record
        {{std::string("Amy")}, "name", missing},
        {{std::shared_ptr<memberData>()}, "userNickName", missing},
        {{json{{"name", "Amy"}}}, std::nullopt, "an element of the array is no text; for objects, pass a key"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the message found below cannot come from the case before.
        platform::clearCapturedLog();
        auto outcome = startSort(c.elements, c.key);
        EXPECT_TRUE(outcome->calledDuringTheCall);
        EXPECT_FALSE(outcome->success);
        EXPECT_FALSE(outcome->all || outcome->titles || outcome->sections);
        EXPECT_THAT(platform::capturedLog(), HasSubstr(c.logText));
    }
}

TEST_F(BMChineseSortTest, PhaseTimingsGoToTheDebugLogWhenEnabled) {
    captureDebugLog();
    sortInBackground({std::string("张三"), std::string("Bob")}, std::nullopt);
    // Read after the sort has completed, when all four timings have been logged.
    const std::string log = platform::capturedLog();
    for (const char* text :
         {"pinyin keys took:\t ", "sorting took:\t ", "grouping took:\t ", "BMChineseSort took in all:\t "})
        EXPECT_THAT(log, HasSubstr(text));

    platform::clearCapturedLog();
    // Turns off the sort's own messages while the logger still lets debug messages through and
    // captures them, so the empty log is due to this setting.
    BMChineseSortSetting::share().logEable = false;
    sortInBackground({std::string("张三")}, std::nullopt);
    // Called directly as well, to show that the switch acts in logMsg itself and not only around
    // the timings.
    BMChineseSort::logMsg("not shown");
    EXPECT_EQ(platform::capturedLog(), "");
}

TEST_F(BMChineseSortTest, SortsRunSideBySideWithTheirOwnOptions) {
    // Started and not waited for, so the option changes while this sort's completion is still
    // outstanding.
    auto first = startSort({std::string("Ann"), std::string("1")}, std::nullopt);
    // Options changed after a sort started apply to the next one only.
    BMChineseSortSetting::share().specialCharPositionIsFront = true;
    auto second = startSort({std::string("Ann"), std::string("1")}, std::nullopt);
    // Both completions arrive on the same loop, so the second may already have come during this
    // wait, and the next wait then returns at once.
    waitFor(*first);
    waitFor(*second);
    // The same two names come out in opposite section order, which shows that each sort went by
    // the options in force when it was started.
    EXPECT_THAT(first->titles.value(), ElementsAre("A", "#"));
    EXPECT_THAT(second->titles.value(), ElementsAre("#", "A"));
}

} // namespace bmsorttest
