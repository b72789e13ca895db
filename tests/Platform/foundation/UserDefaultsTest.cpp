/*
 * Exercises the stored preferences against real property list files under the test's home folder.
 * The usual path is to set values, call reopenApp, fetch the suite again and compare what was read
 * from disk with what was set. Other tests change the file behind the suite's back, make saving
 * fail, or kill a writer midway, to pin down which state survives. Registered defaults and suites
 * whose names cannot be file names are the cases that must not reach the disk.
 */
#include "AppHome.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"
#include "SharedContainer.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <thread>

using nlohmann::json;
using platform::FileSystem;
using platform::PropertyList;
using platform::UserDefaults;

class UserDefaultsTest : public AppHomeTest {
protected:
    // Follows home() and the bundle id, so tests can read or damage the very file the standard
    // suite uses.
    std::string standardFile() const {
        return home() + "/Library/Preferences/" + platform::AppInfo::bundleIdentifier() + ".plist";
    }
};

TEST_F(UserDefaultsTest, ValuesOfEveryTypeSurviveReopening) {
    const json dict = {{"uid", "10042"}, {"nested", {{"a", {1, 2, 3}}}}, {"名字", "张三"}};
    const json list = {"a", 1, 2.5, true, {{"k", "v"}}};
    // Zero bytes at both ends and 0xff in between would be lost or altered if the data were
    // handled as a C string or as text.
    const std::vector<uint8_t> bytes = {0x00, 0xff, 0x10, 0x00};
    {
        auto& d = UserDefaults::standard();
        d.set("string", "hello");
        d.set("chinese", std::string("中文 ✓"));
        d.set("int", 42);
        d.set("bigInt", std::numeric_limits<int64_t>::max());
        d.set("negative", int64_t{-7});
        d.set("double", 3.25);
        d.set("yes", true);
        d.set("no", false);
        d.set("array", list);
        d.set("dict", dict);
        d.set("data", bytes);
        d.set("gone", "soon");
        d.remove("gone");
    }
    reopenApp();
    auto& d = UserDefaults::standard();
    EXPECT_EQ(d.string("string"), "hello");
    EXPECT_EQ(d.string("chinese"), "中文 ✓");
    EXPECT_EQ(d.integer("int"), 42);
    EXPECT_EQ(d.integer("bigInt"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(d.integer("negative"), -7);
    EXPECT_DOUBLE_EQ(d.doubleValue("double"), 3.25);
    EXPECT_TRUE(d.boolValue("yes"));
    // boolValue gives false for a missing key too, so only contains shows that a false value was
    // really stored.
    EXPECT_TRUE(d.contains("no"));
    EXPECT_FALSE(d.boolValue("no"));
    EXPECT_EQ(d.array("array"), list);
    EXPECT_EQ(d.dictionary("dict"), dict);
    EXPECT_EQ(d.data("data"), bytes);
    EXPECT_FALSE(d.contains("gone"));
    EXPECT_EQ(d.object("gone"), nullptr);

    // The file is an ordinary property list named after the bundle id, and
    // holds exactly what the suite shows.
    EXPECT_EQ(d.filePath(), standardFile());
    auto onDisk = PropertyList::readFile(standardFile());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, d.dictionaryRepresentation());
    // Twelve keys were set and "gone" was removed, which leaves 11.
    EXPECT_EQ(onDisk->size(), 11u);
}

TEST_F(UserDefaultsTest, TypedGettersConvertLikeAPhonePlatform) {
    struct Case {
        json stored;
        int64_t integer;
        double real;
        bool boolean;
        std::optional<std::string> text;
    };
    // Strings are read as a leading number: " -7 apples" gives -7, and too many digits stop at the
    // int64 maximum. As booleans, "YES", "true" and numbers other than zero are true, but "abc"
    // and "-0" are false. Fractions are cut toward zero, so -0.5 is 0 as an integer yet true as a
    // boolean. Arrays, dictionaries and data give zero, false and no text.
    const Case cases[] = {
        {"42", 42, 42.0, true, "42"},
        {" -7 apples", -7, -7.0, true, " -7 apples"},
        {"-0", 0, 0.0, false, "-0"},
        {"3.9", 3, 3.9, true, "3.9"},
        {"+12", 12, 12.0, true, "+12"},
        {"YES", 0, 0.0, true, "YES"},
        {"true", 0, 0.0, true, "true"},
        {"NO", 0, 0.0, false, "NO"},
        {"false", 0, 0.0, false, "false"},
        {"0", 0, 0.0, false, "0"},
        {"007", 7, 7.0, true, "007"},
        {"", 0, 0.0, false, ""},
        {"abc", 0, 0.0, false, "abc"},
        {"99999999999999999999", std::numeric_limits<int64_t>::max(), 1e20, true,
         "99999999999999999999"},
        {true, 1, 1.0, true, "1"},
        {false, 0, 0.0, false, "0"},
        {3.7, 3, 3.7, true, "3.7"},
        {-0.5, 0, -0.5, true, "-0.5"},
        {2.0, 2, 2.0, true, "2"},
        {0, 0, 0.0, false, "0"},
        {-12, -12, -12.0, true, "-12"},
        {json::array({1}), 0, 0.0, false, std::nullopt},
        {json::object({{"a", 1}}), 0, 0.0, false, std::nullopt},
        {json::binary({1}), 0, 0.0, false, std::nullopt},
    };
    auto& d = UserDefaults::standard();
    for (const auto& c : cases) {
        // One key is reused on purpose, so each row also replaces a value that may have had
        // another type.
        d.set("k", c.stored);
        EXPECT_EQ(d.integer("k"), c.integer) << c.stored.dump();
        EXPECT_DOUBLE_EQ(d.doubleValue("k"), c.real) << c.stored.dump();
        EXPECT_EQ(d.boolValue("k"), c.boolean) << c.stored.dump();
        EXPECT_EQ(d.string("k"), c.text) << c.stored.dump();
    }
    // Missing keys and the container getters only answer for their own type.
    EXPECT_EQ(d.integer("missing"), 0);
    EXPECT_FALSE(d.boolValue("missing"));
    EXPECT_EQ(d.string("missing"), std::nullopt);
    d.set("text", "x");
    EXPECT_EQ(d.dictionary("text"), std::nullopt);
    EXPECT_EQ(d.array("text"), std::nullopt);
    EXPECT_EQ(d.data("text"), std::nullopt);
    // stringArray is all or nothing: a single number among the strings refuses the whole array.
    d.set("mixed", json::array({"a", 1}));
    EXPECT_EQ(d.stringArray("mixed"), std::nullopt);
    d.set("names", json::array({"a", "b"}));
    EXPECT_EQ(d.stringArray("names"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(UserDefaultsTest, NullRemovesAndUnrepresentableValuesAreNormalised) {
    auto& d = UserDefaults::standard();
    d.set("a", "1");
    d.set("a", nullptr);
    d.set("b", "1");
    // The cast passes a null C string instead of a bare nullptr; both forms must remove the key.
    d.set("b", static_cast<const char*>(nullptr));
    EXPECT_FALSE(d.contains("a"));
    EXPECT_FALSE(d.contains("b"));
    // What is in memory is what a new process reads back.
    d.set("list", json::array({1, nullptr, 2}));
    d.set("big", std::numeric_limits<uint64_t>::max());
    // Taken before reopening, so any change made only while saving would show up as a difference.
    // The null inside "list" must already be gone here, not just on disk.
    const json shown = d.dictionaryRepresentation();
    reopenApp();
    EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation(), shown);
    EXPECT_EQ(shown["list"], json::array({1, 2}));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsFillInButAreNeverWritten) {
    auto& d = UserDefaults::standard();
    d.registerDefaults({{"sound", true}, {"fontSize", 16}});
    EXPECT_TRUE(d.boolValue("sound"));
    EXPECT_EQ(d.integer("fontSize"), 16);
    EXPECT_TRUE(d.contains("sound"));
    d.set("fontSize", 18);
    EXPECT_EQ(d.integer("fontSize"), 18);
    // A set value hides the registered one, and the merged view shows 18 beside the registered
    // "sound". Removing the key below uncovers 16 again.
    EXPECT_EQ(d.dictionaryRepresentation(), json({{"sound", true}, {"fontSize", 18}}));
    d.remove("fontSize");
    EXPECT_EQ(d.integer("fontSize"), 16);

    d.set("other", 1);
    auto onDisk = PropertyList::readFile(standardFile());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, json({{"other", 1}}));
    // Registrations live in memory only, so they have to be made again after each start.
    reopenApp();
    EXPECT_FALSE(UserDefaults::standard().contains("sound"));
}

TEST_F(UserDefaultsTest, SuitesAreSeparateFilesAndTheGroupSuiteLivesInTheSharedContainer) {
    UserDefaults::standard().set("who", "standard");
    UserDefaults::suite("com.zpchat.settings").set("who", "named");
    platform::SharedContainer::defaults().set("who", "group");
    reopenApp();
    EXPECT_EQ(UserDefaults::standard().string("who"), "standard");
    EXPECT_EQ(UserDefaults::suite("com.zpchat.settings").string("who"), "named");
    EXPECT_EQ(platform::SharedContainer::defaults().string("who"), "group");

    const std::string group = platform::AppInfo::appGroupIdentifier();
    EXPECT_EQ(platform::SharedContainer::defaults().filePath(),
              home() + "/AppGroup/" + group + "/Library/Preferences/" + group + ".plist");
    EXPECT_EQ(UserDefaults::suite("com.zpchat.settings").filePath(),
              home() + "/Library/Preferences/com.zpchat.settings.plist");
    // Comparing addresses proves that both routes lead to one object, and so to one in-memory
    // state for the group's file.
    EXPECT_EQ(&UserDefaults::suite(group), &platform::SharedContainer::defaults());
}

TEST_F(UserDefaultsTest, SuiteNamesThatCannotNameAFileStayInMemory) {
    // The last name holds a NUL, which the explicit length of 5 keeps inside the string.
    for (const std::string& name : std::vector<std::string>{"../../escape", "a/b", "", ".hidden", std::string("nul\0x", 5)}) {
        auto& d = UserDefaults::suite(name);
        d.set("k", "v");
        EXPECT_EQ(d.string("k"), "v") << name;
        EXPECT_EQ(d.filePath(), "") << name;
        // With no file to write, synchronizing still reports success.
        EXPECT_TRUE(d.synchronize());
    }
    // Nothing but the standard folders was written anywhere.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home()))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(UserDefaultsTest, ACorruptFileIsKeptAsideAndTheSuiteStartsEmpty) {
    const std::string valid = *PropertyList::serialize({{"keep", "me"}});
    // The rows are plain text, a property list cut in half, a valid list whose root is an array
    // rather than a dictionary, and a file with no content.
    const std::string cases[] = {
        "this is not a property list",
        valid.substr(0, valid.size() / 2),
        *PropertyList::serialize(json::array({"not", "a", "dictionary"})),
        "",
    };
    for (const auto& bad : cases) {
        ASSERT_TRUE(FileSystem::createDirectories(home() + "/Library/Preferences"));
        ASSERT_TRUE(FileSystem::writeAtomically(standardFile(), bad));
        // Frees the ".corrupt" name for this round; otherwise the bad file would be kept under a
        // numbered name, as the end of the test shows.
        FileSystem::removeItem(standardFile() + ".corrupt");
        reopenApp();
        platform::setLogCapture(true);
        // Capture starts after reopenApp and is emptied here, so the "unreadable" message can only
        // come from opening and reading the suite below.
        platform::clearCapturedLog();

        auto& d = UserDefaults::standard();
        EXPECT_EQ(d.dictionaryRepresentation(), json::object());
        EXPECT_NE(platform::capturedLog().find("unreadable"), std::string::npos);
        EXPECT_EQ(FileSystem::readFile(standardFile() + ".corrupt"), bad);

        // Saving writes a new standard file and must leave the copy kept aside untouched, even
        // across another reopening.
        d.set("fresh", 1);
        reopenApp();
        EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation(), json({{"fresh", 1}}));
        EXPECT_EQ(FileSystem::readFile(standardFile() + ".corrupt"), bad);
        platform::setLogCapture(false);
    }
    // A second corrupt file does not replace the first one kept aside.
    ASSERT_TRUE(FileSystem::writeAtomically(standardFile(), "again garbage"));
    reopenApp();
    EXPECT_FALSE(UserDefaults::standard().contains("fresh"));
    EXPECT_EQ(FileSystem::readFile(standardFile() + ".corrupt"), cases[3]);
    EXPECT_EQ(FileSystem::readFile(standardFile() + ".corrupt-1"), "again garbage");
}

TEST_F(UserDefaultsTest, SynchronizeSeesAFileReplacedByAnotherProcess) {
    auto& shared = platform::SharedContainer::defaults();
    shared.set("count", 1);
    shared.set("mine", "x");
    // An extension rewrites the suite's file.
    ASSERT_TRUE(PropertyList::writeFile(shared.filePath(), {{"count", 2}, {"theirs", "y"}}));
    // The earlier sets are already saved, so nothing is pending and the file wins as a whole. The
    // contents are not merged, which is why "mine" disappears.
    EXPECT_TRUE(shared.synchronize());
    EXPECT_EQ(shared.integer("count"), 2);
    EXPECT_EQ(shared.string("theirs"), "y");
    EXPECT_FALSE(shared.contains("mine"));
}

TEST_F(UserDefaultsTest, AFailedSaveIsRetriedBySynchronize) {
    auto& d = UserDefaults::standard();
    d.set("before", 1);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error the code can handle.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered, so the process may raise it back to the saved value without
    // special rights. 64 bytes is far too little for the 1000-character value.
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    d.set("large", std::string(1000, 'x'));
    // The failed save does not undo the change in memory; this is the state that the later
    // synchronize writes out.
    EXPECT_EQ(d.string("large"), std::string(1000, 'x'));
    EXPECT_FALSE(d.synchronize());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    // The file still holds the last good state until the retry succeeds.
    EXPECT_EQ(*PropertyList::readFile(standardFile()), json({{"before", 1}}));
    EXPECT_TRUE(d.synchronize());
    reopenApp();
    EXPECT_EQ(UserDefaults::standard().string("large"), std::string(1000, 'x'));
}

TEST_F(UserDefaultsTest, AWriterKilledAtAnyMomentNeverLeavesATornFile) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The child never leaves the loop below, so it cannot run on into the checks or the test's
        // clean-up; only the kill ends it.
        auto& d = UserDefaults::standard();
        for (int i = 1;; ++i) {
            d.set("payload", std::string(20000 + i, static_cast<char>('a' + i % 26)));
            d.set("counter", i);
            // Sent after step 20 has set both keys, which is why the parent may expect a counter
            // of at least 20.
            if (i == 20) (void)!::write(ready[1], "r", 1);
        }
    }
    ::close(ready[1]);
    char c;
    // Blocks until the child is well into its writes. The parent has closed its own write end, so
    // a child that died early would make this return 0 instead of hanging.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    // The wait guarantees that the child is gone before the file is opened again, so the checks
    // see a state that no longer changes.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);

    reopenApp();
    auto onDisk = PropertyList::readFile(standardFile());
    ASSERT_TRUE(onDisk) << "the file is torn";
    auto& d = UserDefaults::standard();
    int64_t counter = d.integer("counter");
    std::string payload = d.string("payload").value_or("");
    EXPECT_GE(counter, 20);
    // "payload" is written before "counter": the file holds the pair of
    // one step, or the next payload with the previous counter.
    ASSERT_FALSE(payload.empty());
    // The length encodes the step: 20021 characters mean step 21. With the counter at 20 the kill
    // fell between the two sets, with 21 it came after both.
    int64_t step = static_cast<int64_t>(payload.size()) - 20000;
    EXPECT_TRUE(step == counter || step == counter + 1) << step << " " << counter;
    // The letter must fit the length, 'v' for step 21, so a mixture of two payloads would be
    // noticed.
    EXPECT_EQ(payload, std::string(payload.size(), static_cast<char>('a' + step % 26)));
    EXPECT_FALSE(FileSystem::exists(standardFile() + ".corrupt"));
    // A temporary file the writer may have left behind is gone after loading.
    EXPECT_EQ(FileSystem::contentsOfDirectory(home() + "/Library/Preferences"),
              std::vector<std::string>{platform::AppInfo::bundleIdentifier() + ".plist"});
}

TEST_F(UserDefaultsTest, ChangesFromManyThreadsAreAllKept) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Every thread fetches the suite itself, so the lookup is tested under contention as
            // well as the writes. Keys carry the thread and step numbers and never collide.
            for (int i = 0; i < 25; ++i)
                UserDefaults::standard().set("t" + std::to_string(t) + "-" + std::to_string(i), i);
        });
    for (auto& th : threads) th.join();
    reopenApp();
    auto all = UserDefaults::standard().dictionaryRepresentation();
    // Four threads times 25 keys; an update lost between threads would leave fewer.
    EXPECT_EQ(all.size(), 100u);
    EXPECT_EQ(all["t3-24"], 24);
}
