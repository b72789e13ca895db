// Publishing a friend-circle post from the composer against the
// development server in this process: its object store (signed PUTs,
// switchable to refuse or stay silent) and its own upload service, the post
// read back through "b/circle/msg/get" and the server's tables; the upload
// service scripted on the loopback server where a reply must hold failed
// entries. The composer's state is set as its form and pickers leave it;
// the option rows' pickers are the real ones.

#include "FeedCellTestSupport.h"
#include "ChatUploadTestSupport.h"

#include "Button.h"
#include "CosServices.h"
#include "FileSystem.h"
#include "Image.h"
#include "Label.h"
#include "QCheckBox.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPSelector_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TextView.h"
#include "WhoCanSeeViewController.h"
#include "ZPLocationVC.h"
#include "ZPMapData.h"
#include "ZPMediaNotifications.h"
#include "addMsgVC.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Signs for the development server and the object storage helper. It calls `done` before
// returning, with a default signature and an empty second argument, so signing needs no extra turn
// of the run loop and brings no outcome of its own into a test.
struct ComposerPublishSigner : platform::CosSignatureProvider {
    void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                             const platform::CosUrlRequest&, const platform::CosSignatureCompletion& done) override {
        done(platform::CosSignature{}, std::nullopt);
    }
};

// Counts didSelect and whether the composer was still stacked then.
struct ComposerPublishTold : addMsgVCDelegate {
    // Has to be set before the composer reports, because the callback dereferences it without a
    // check.
    std::shared_ptr<ZPNavigation> navigation;
    int told = 0;
    bool stackedWhenTold = false;
    void addMsgVCDidPost(addMsgVC& composer) override {
        ++told;
        // The composer arrives as a reference, so it is matched by address against the stacked
        // screens. The flag is only ever raised; a fresh object is needed for each post that is
        // judged.
        for (const auto& screen : navigation->viewControllers())
            if (screen.get() == &composer) stackedWhenTold = true;
    }
};

// Fixture with a new server for each test. `open` builds a composer through the real navigation
// stack, `publish` presses save and turns the run loop until the composer is idle, and the outcome
// is then judged from two sides: `readBack` asks the client API, while `postCount`, `audienceOf`
// and `remindedOf` query the server's tables directly.
class ComposerPublishTest : public FeedCellTest {
public:
    // Friends the pickers list (ids of the 100xx form are system accounts).
    static constexpr const char* kBob = "20060";
    static constexpr const char* kCy = "20070";
    using Composer = std::shared_ptr<addMsgVC>;

    // The base set-up comes first because it provides `me()`. The three device values are the ones
    // the first test expects to find in each post. If the server fails to start, the fatal
    // assertion keeps GoogleTest from running the test body, but `TearDown` still runs.
    void SetUp() override {
        FeedCellTest::SetUp();
        me()->profile().model = "Phone 9";
        me()->profile().osVersion = "17.1";
        me()->profile().serialNumber = "SN-1";
        startPublishServer();
    }
    void TearDown() override {
        // `dev` is null when set-up failed before the server started. Silence is lifted before the
        // base class tears down, so requests the store still holds are let go while the fixture is
        // alive.
        if (dev) dev->setObjectStorageSilent(false);
        // The storage services are shared by the whole process, so a registration left here would
        // carry over into the next test.
        platform::CosServices::shared().resetForTesting();
        FeedCellTest::TearDown();
    }

    // The server with Me (signed in), Bob and Cy, its object store on.
    void startPublishServer() {
        // The server has to be started before the database is opened: the inserts below need its
        // `users` table to exist in that file.
        dev = startChatUploadServer(kMe, kToken, signer);
        auto opened = platform::Database::open(platform::AppPaths::home() + "/devserver/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        // A second connection to the server's own file. The fixture adds users and counts posts
        // through it without going through the server's requests.
        devDb = std::move(opened.database);
        // The three placeholders take id, telephone and nickname in that order; the other five
        // columns are fixed. The ids are bound as integers, which is why `audienceOf` turns them
        // back into text before comparing with `kBob`.
        for (const auto& [id, phone, name] :
             {std::tuple{kBob, "8613700000602", "Bob"}, std::tuple{kCy, "8613700000603", "Cy"}})
            ASSERT_TRUE(devDb->executeUpdate(
                "INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, createTime, "
                "modifyTime) VALUES (?, 0, ?, '-', '-', ?, 0, 0)",
                {std::stoll(id), std::string(phone), std::string(name)}));
        // Sends the client's API calls to the development server, both the composer's publishing
        // and the reads in `readBack`.
        server().config->apiUrl = dev->baseUrl();
    }
    // Set-up leaves storage on, so a test that wants the upload service must call this with false.
    // Switching off takes both steps: the configuration flag is cleared and the shared services
    // are reset.
    void useObjectStorage(bool on) {
        if (on) {
            obsHanderToolUseLocalObjectStorage(*dev, signer);
        } else {
            server().config->isOpenOSStatus = 0;
            platform::CosServices::shared().resetForTesting();
        }
    }

    // The size also tells pictures apart: two gradients of different dimensions give different
    // JPEG bytes, which lets a test check that the upload kept their order.
    static platform::ImageRef picture(double width, double height) {
        return platform::Image::linearGradient({width, height},
                                               {platform::Color::rgba(0.9, 0.2, 0.1), platform::Color::rgba(0.1, 0.3, 0.9)},
                                               {0, 0}, {width, height});
    }
    // A file of the app's folders.
    static std::string mediaFile(const std::string& name, const std::string& bytes) {
        // Writing a name again replaces the file, so table cases repeated with and without storage
        // can reuse theirs. The checks are EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        const std::string folder = platform::AppPaths::home() + "/tmp/composer";
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, bytes));
        return path;
    }
    // A file served over loopback HTTP; its address.
    std::string webFile(const std::string& path, const std::string& bytes) {
        // Served by the scripted loopback server `http`, not by `dev`, so the composer is given a
        // web address where other cases give it a path.
        http.reply("GET", path, TestReply::text(bytes));
        return http.url(path);
    }
    // A picture as the camera or the photo picker leaves it: in the grid,
    // with its JPEG file for object storage.
    static void addPicked(addMsgVC& c, const std::string& name, double width, double height) {
        // `imageList` and `uploadFiles` run in parallel: entry n of one belongs to entry n of the
        // other, so both grow together. An empty path stands for a picture without a file.
        const auto image = picture(width, height);
        c.imageList.push_back(image);
        c.uploadFiles.push_back(mediaFile(name, image->jpegData(1.0)));
    }

    // A composer of that kind on the navigation stack: `opener` sets what
    // an opener sets before the form is built, `state` what the form and
    // its pickers leave afterwards; then the text is typed.
    Composer open(int kind, const std::function<void(addMsgVC&)>& opener, const std::string& text,
                  const std::function<void(addMsgVC&)>& state = {}) {
        // The order matters. The opener's values and the kind are in place before the push, and
        // `settle` lets the screen load, so `state` and the text find a built form. A missing text
        // view is reported as a failure instead of being dereferenced. The text is typed last and
        // replaces whatever `state` put there.
        auto c = std::make_shared<addMsgVC>();
        if (opener) opener(*c);
        c->setDataType(kind);
        navigation->pushViewController(c, false);
        settle();
        if (state) state(*c);
        EXPECT_NE(c->textView, nullptr);
        if (c->textView) c->textView->setText(text);
        return c;
    }
    bool onStack(const Composer& c) const {
        const auto& stack = navigation->viewControllers();
        return std::find(stack.begin(), stack.end(), c) != stack.end();
    }
    // Publishes and runs the loop until the composer is done: closed, or
    // no longer publishing.
    void publish(const Composer& c) {
        // The flag is awaited first, then `settle` runs what the composer left for a later turn,
        // such as telling its delegate. A time-out ends only this helper, not the test, so callers
        // still check the number of posts.
        c->actionSave();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !c->publishing; }, kPatienceSeconds));
        settle();
    }

    // The result is -1 if the query gives no row, which no real count can equal. Callers compare
    // with a count taken earlier, because one test publishes several posts.
    int64_t postCount() {
        auto rs = devDb->executeQuery("SELECT COUNT(*) FROM circle_posts");
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    // Takes the highest id as the newest post. `MAX` over an empty table still gives one row
    // holding NULL, hence the null check; the result is then an empty string, which `std::stoll`
    // in the helpers below would reject by throwing. Most tests therefore check the count first.
    std::string lastPostId() {
        auto rs = devDb->executeQuery("SELECT MAX(msgId) FROM circle_posts");
        return rs.next() && !rs.columnIsNull(0) ? std::to_string(rs.int64ForColumn(0)) : std::string();
    }
    // The post object "b/circle/msg/get" gives me.
    nlohmann::json readBack(const std::string& msgId) {
        // Reads through the client's own API, so the post is seen as a client gets it and not as
        // the table holds it. Without a result the JSON is null.
        auto caller = std::make_shared<RecordingCaller>();
        ZPServer::sharedServer().blog().QV_getMessageWithMsgIdToView(msgId, caller);
        EXPECT_TRUE(caller->waitForResults(1));
        return caller->results().empty() ? nlohmann::json() : caller->results().front().dict;
    }
    // Who the post names: its audience and the reminded, as the server
    // keeps them.
    std::set<std::string> audienceOf(const std::string& msgId) {
        // A set, so neither the order of the rows nor a repeated row affects the comparison.
        std::set<std::string> ids;
        auto rs = devDb->executeQuery("SELECT userId FROM circle_audience WHERE msgId = ?", std::stoll(msgId));
        while (rs.next()) ids.insert(std::to_string(rs.int64ForColumn(0)));
        return ids;
    }
    std::string remindedOf(const std::string& msgId) {
        // "?" means the post has no details row, while an empty string means the row exists and
        // names nobody. A check for "nobody reminded" would otherwise pass on a post that was
        // never stored.
        auto rs = devDb->executeQuery("SELECT remind FROM circle_post_details WHERE msgId = ?", std::stoll(msgId));
        return rs.next() ? rs.stringForColumn(0) : std::string("?");
    }
    static std::shared_ptr<QV_ZPUserObject> user(const std::string& id, const std::string& nickname) {
        auto u = std::make_shared<QV_ZPUserObject>();
        u->userId = id;
        u->userNickname = nickname;
        return u;
    }
    bool hasTip(const std::string& key) const {
        // Tips are compared as whole localized texts, so a key matches only if its translation is
        // exactly what was shown.
        const auto shown = tips();
        return std::find(shown.begin(), shown.end(), localized(key)) != shown.end();
    }
    // `rfind` from position 0 can match only at the start, so the rest of the text is not
    // searched.
    static bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

    // Kept as a member so that starting the server and switching storage back on later use the
    // same provider. It is built before `SetUp` runs.
    std::shared_ptr<ComposerPublishSigner> signer = std::make_shared<ComposerPublishSigner>();
};

// Eleven cases run twice, first through the upload service and then with object storage, all
// against one server. Posts and upload requests pile up over the 22 rounds, so each round measures
// differences from its own starting values.
TEST_F(ComposerPublishTest, EveryKindAndOptionIsPublishedAndReadBackWithAndWithoutObjectStorage) {
    struct Case {
        const char* name;
        int kind;
        std::string text;
        // Set by the opener, before the form.
        std::function<void(ComposerPublishTest&, addMsgVC&)> opener;
        // Left by the form and its pickers.
        std::function<void(ComposerPublishTest&, addMsgVC&)> inputs;
        // The type expected in the body, which is not the composer's kind: "two pictures" opens as
        // `kDataText` and comes back as type 2, while the same kind without pictures comes back as
        // type 1.
        int type;
        // Body lists the post carries; the others are empty.
        std::set<std::string> lists;
        // Goes through the upload service even with object storage.
        bool alwaysService = false;
        // Extra expectations of a single case, run after the common ones. It gets the post and its
        // id, the latter for looking into the server's tables.
        std::function<void(ComposerPublishTest&, const nlohmann::json&, const std::string&)> check;
    };
    // Filler bytes of 6 KiB and 40 KiB. The case lambdas capture both strings by reference, so
    // they must live as long as `cases`.
    const std::string voice(6 * 1024, 'a');
    const std::string video(40 * 1024, 'v');
    const std::vector<Case> cases = {
        {"text only", addMsgVC::kDataText, "Just words", nullptr, nullptr, 1, {}, false, nullptr},
        {"two pictures", addMsgVC::kDataText, "Two shots", nullptr,
         [](auto& t, addMsgVC& c) {
             t.addPicked(c, "wide.jpg", 320, 200);
             t.addPicked(c, "tall.jpg", 200, 320);
         },
         2, {"images"}, false, nullptr},
        {"a 12-s voice", addMsgVC::kDataAudio, "", nullptr,
         [&voice](auto& t, addMsgVC& c) {
             // Hands the clip over through the recorder's own callback, with its path and length.
             // The 12 must come back as the `length` of the audio entry.
             c.QV_AudioRecorderDidFinish(t.mediaFile("note.amr", voice), 12);
         },
         3, {"audios"}, false,
         [](auto&, const nlohmann::json& post, const std::string&) {
             EXPECT_EQ(post["body"]["audios"][0].value("length", 0), 12);
         }},
        {"a recorded video", addMsgVC::kDataVideo, "Clip",
         [&video](auto& t, addMsgVC& c) {
             // The video is set by the opener, before the form exists, while its frame is added
             // afterwards like a picked picture. The post therefore carries two lists, `videos`
             // and `images`.
             c.qv_videoFile = t.mediaFile("clip.mp4", video);
             c.qv_isShortVideo = true;
         },
         [](auto& t, addMsgVC& c) { t.addPicked(c, "frame.jpg", 160, 90); },
         4, {"videos", "images"}, false,
         [](auto&, const nlohmann::json& post, const std::string&) {
             EXPECT_EQ(post.value("lable", std::string()), "8");
         }},
        {"a video handed over by its address", addMsgVC::kDataVideo, "From the web",
         [&video](auto& t, addMsgVC& c) { c.qv_videoFile = t.webFile("/shared/clip.mp4", video); }, nullptr, 4,
         {"videos"}, true, nullptr},
        {"a file", addMsgVC::kDataFile, "Notes", nullptr,
         [](auto& t, addMsgVC& c) { c.onSelFile(t.mediaFile("doc.pdf", "%PDF-1.4 notes")); }, 5, {"files"}, true,
         nullptr},
        {"a link", addMsgVC::kDataLink, "",
         [](auto&, addMsgVC& c) {
             // A link needs no upload: address and title come back as plain body fields and the
             // four media lists stay empty.
             c.qv_shareUr = "https://page.example.test/a";
             c.qv_shareTitle = "A page";
             c.qv_shareIcon = "https://page.example.test/a.png";
         },
         nullptr, 6, {}, false,
         [](auto&, const nlohmann::json& post, const std::string&) {
             EXPECT_EQ(post["body"].value("sdkUrl", std::string()), "https://page.example.test/a");
             EXPECT_EQ(post["body"].value("sdkTitle", std::string()), "A page");
             // The default "?" makes an absent text fail. With an empty default, a missing field
             // and an empty one would look the same.
             EXPECT_EQ(post["body"].value("text", std::string("?")), "");
         }},
        {"only Bob sees it, Cy reminded", addMsgVC::kDataText, "For Bob", nullptr,
         [](auto& t, addMsgVC& c) {
             // The choice is numbered from 0 and the post's `visible` from 1: choice 2 is
             // published as 3, choice 3 as 4 and choice 0 as 1.
             c.seeVisibel(2, {t.user(kBob, "Bob")}, {}, {t.user(kBob, "Bob")});
             // Set after the audience, since choosing an audience resets the reminding. Cy is not
             // among those who can see the post, and the server keeps the two lists apart:
             // audience Bob, reminded Cy.
             c.remindArray = {kCy};
             c.remindNameArray = {"Cy"};
         },
         1, {}, false,
         [](auto& t, const nlohmann::json& post, const std::string& msgId) {
             EXPECT_EQ(post.value("visible", 0), 3);
             EXPECT_EQ(t.audienceOf(msgId), (std::set<std::string>{kBob}));
             EXPECT_EQ(t.remindedOf(msgId), kCy);
         }},
        {"all but Bob, chosen after public", addMsgVC::kDataText, "Not for Bob", nullptr,
         [](auto& t, addMsgVC& c) {
             // The same list is chosen, dropped for public and chosen again. The last choice has
             // to decide alone, so the post ends as `visible` 4 with Bob in its audience.
             c.seeVisibel(3, {t.user(kBob, "Bob")}, {}, {});
             c.seeVisibel(0, {}, {}, {});
             c.seeVisibel(3, {t.user(kBob, "Bob")}, {}, {});
         },
         1, {}, false,
         [](auto& t, const nlohmann::json& post, const std::string& msgId) {
             EXPECT_EQ(post.value("visible", 0), 4);
             EXPECT_EQ(t.audienceOf(msgId), (std::set<std::string>{kBob}));
             EXPECT_EQ(t.remindedOf(msgId), "");
         }},
        {"public after a list, a coordinate without a place", addMsgVC::kDataText, "Nowhere", nullptr,
         [](auto& t, addMsgVC& c) {
             // Going back to public must also empty the list chosen before, otherwise Bob would
             // still be stored as audience of a public post.
             c.seeVisibel(3, {t.user(kBob, "Bob")}, {}, {});
             c.seeVisibel(0, {}, {}, {});
             // Coordinates without a place text are left out: `latitude` is absent and `location`
             // is empty.
             c.coor = {31.25, 121.5};
         },
         1, {}, false,
         [](auto& t, const nlohmann::json& post, const std::string& msgId) {
             EXPECT_EQ(post.value("visible", 0), 1);
             EXPECT_TRUE(t.audienceOf(msgId).empty());
             EXPECT_FALSE(post.contains("latitude"));
             EXPECT_EQ(post.value("location", std::string("?")), "");
         }},
        {"a place, comments closed", addMsgVC::kDataText, "Here", nullptr,
         [](auto&, addMsgVC& c) {
             // Title and address are joined with a space, giving "Lakeside Road 1", and the
             // coordinate texts come back as numbers.
             c.onSelLocation(ZPMapData{"31.25", "121.5", "Lakeside", "Road 1", ""});
             c.clickReplyBanBtn();
         },
         1, {}, false,
         [](auto&, const nlohmann::json& post, const std::string&) {
             EXPECT_EQ(post.value("location", std::string()), "Lakeside Road 1");
             EXPECT_DOUBLE_EQ(post.value("latitude", 0.0), 31.25);
             EXPECT_DOUBLE_EQ(post.value("longitude", 0.0), 121.5);
             // The value reads the other way round from its name: 1 is what a post with closed
             // comments carries.
             EXPECT_EQ(post.value("isAllowComment", -1), 1);
         }},
    };
    for (const bool storage : {false, true}) {
        useObjectStorage(storage);
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (storage ? ", object storage" : ", upload service"));
            // The server's request counter runs on through the test, so it is noted here and only
            // the difference is judged below.
            const int servletBefore = dev->uploadServletRequests();
            const int64_t before = postCount();
            int blocks = 0;
            const auto c = open(
                k.kind,
                [&](addMsgVC& composer) {
                    if (k.opener) k.opener(*this, composer);
                    composer.block = [&blocks] { ++blocks; };
                },
                k.text, [&](addMsgVC& composer) {
                    if (k.inputs) k.inputs(*this, composer);
                });
            publish(c);
            // Fatal on purpose: without a new post, `lastPostId` would return the post of the
            // round before and the checks below would judge the wrong one.
            ASSERT_EQ(postCount(), before + 1) << tips().size();
            const std::string msgId = lastPostId();
            const auto post = readBack(msgId);
            const auto& body = post["body"];
            EXPECT_EQ(body.value("type", 0), k.type);
            EXPECT_EQ(body.value("text", std::string("?")), k.text);
            // Checks both directions. For the recorded video, `videos` and `images` must hold
            // something while `audios` and `files` must be empty.
            for (const char* list : {"images", "audios", "videos", "files"})
                EXPECT_EQ(body[list].empty(), !k.lists.count(list)) << list;
            EXPECT_EQ(post.value("flag", 0), 3);
            EXPECT_EQ(post.value("cityId", 0), 1);
            EXPECT_EQ(post.value("model", std::string()), "Phone 9");
            EXPECT_EQ(post.value("osVersion", std::string()), "17.1");
            EXPECT_EQ(post.value("serialNumber", std::string()), "SN-1");
            // Video posts are left out because they carry a category: the recorded one is checked
            // for "8" in its own case.
            if (k.type != 4) {
                EXPECT_EQ(post.value("lable", std::string("?")), "");
            }
            if (k.check) k.check(*this, post, msgId);
            // The media went where the switch says, each address on that
            // road.
            const bool uploads = !k.lists.empty();
            // With storage on, two pictures need no service request, but the file still makes one
            // because of `alwaysService`. With storage off, two pictures share one request, so the
            // expected difference is 1 and not 2.
            const bool viaStorage = storage && !k.alwaysService;
            EXPECT_EQ(dev->uploadServletRequests() - servletBefore, uploads && !viaStorage ? 1 : 0);
            for (const char* list : {"images", "audios", "videos", "files"})
                for (const auto& entry : body[list]) {
                    const std::string url = entry.value("oUrl", std::string());
                    EXPECT_TRUE(startsWith(url, viaStorage ? dev->objectStorageUrl() : dev->baseUrl() + "files/"))
                        << list << " " << url;
                }
            if (k.type == 2) {
                ASSERT_EQ(body["images"].size(), 2u);
                if (!viaStorage) {
                    // The service's names: the pictures' places in the grid.
                    EXPECT_TRUE(body["images"][0].value("oUrl", std::string()).ends_with("/file1.jpg"));
                    EXPECT_TRUE(body["images"][1].value("oUrl", std::string()).ends_with("/file2.jpg"));
                }
            }
            // Done: the opener told, the screen closed, nothing waiting.
            EXPECT_EQ(blocks, 1);
            EXPECT_FALSE(onStack(c));
            EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
            EXPECT_TRUE(hasTip("ZPAlert_SendOK"));
        }
    }
}

// The three media cases have text typed in, which shows that words alone do not make up for a
// missing clip, video or file.
TEST_F(ComposerPublishTest, NothingToPublishIsToldAndTheFormStays) {
    struct Case {
        const char* name;
        int kind;
        std::string text;
        const char* tip;
    };
    const Case cases[] = {
        {"no text, no picture", addMsgVC::kDataText, "", "ZPAlert_InputSomething"},
        {"a voice post without a clip", addMsgVC::kDataAudio, "words", "ZP_AddFile"},
        {"a video post without a video", addMsgVC::kDataVideo, "words", "ZP_AddFile"},
        {"a file post without a file", addMsgVC::kDataFile, "words", "ZP_AddFile"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int64_t before = postCount();
        const auto c = open(k.kind, nullptr, k.text);
        // `actionSave` is called directly because there is nothing to wait for: the refusal has to
        // be complete after `settle`, with `publishing` false.
        c->actionSave();
        settle();
        EXPECT_FALSE(c->publishing);
        EXPECT_EQ(postCount(), before);
        // An absolute zero works here because the server is new for this test and no case gets as
        // far as an upload.
        EXPECT_EQ(dev->uploadServletRequests(), 0);
        EXPECT_TRUE(onStack(c));
        EXPECT_TRUE(hasTip(k.tip));
        // Back discards the post.
        c->actionQuit();
        settle();
        EXPECT_EQ(postCount(), before);
    }
}

// The upload service's answer holds failed entries: they are dropped, and
// a post of which nothing was stored is not sent at all.
TEST_F(ComposerPublishTest, FailedPicturesAreDroppedAndAPostWithNothingStoredIsNotSent) {
    useObjectStorage(false);
    // Only uploads go to the scripted server. `apiUrl` still points at `dev`, so a post that is
    // sent is stored there and `postCount` sees it.
    server().config->uploadUrl = http.url("/");
    // One picture in the service's answer. Status 1 means stored and 0 failed; the name carries
    // the picture's place, so n = 1 gives file1.jpg with o1.jpg and t1.jpg.
    const auto entry = [](int n, int status) {
        return nlohmann::json{{"oFileName", "file" + std::to_string(n) + ".jpg"},
                              {"oUrl", "http://media.example.test/o" + std::to_string(n) + ".jpg"},
                              {"tUrl", "http://media.example.test/t" + std::to_string(n) + ".jpg"},
                              {"status", status}};
    };
    struct Case {
        const char* name;
        // The second picture's status is declared before the first one's, and the cases are filled
        // in that order: {"one of two failing", 0, 1} means the second failed and the first was
        // stored.
        int secondStatus;
        int firstStatus;
    };
    for (const auto& k : {Case{"one of two failing", 0, 1}, Case{"both failing", 0, 0}}) {
        SCOPED_TRACE(k.name);
        // Drops the requests of the case before, so that the single upload expected below belongs
        // to this case.
        http.clearRequests();
        const nlohmann::json reply = {
            {"resultCode", 1}, {"data", {{"images", {entry(1, k.firstStatus), entry(2, k.secondStatus)}}}}};
        http.reply("POST", "/upload/UploadServlet", TestReply::json(reply.dump()));
        const int64_t before = postCount();
        const auto c = open(addMsgVC::kDataText, nullptr, "Shots", [&](addMsgVC& composer) {
            composer.imageList = {picture(120, 80), picture(80, 120)};
            // Two empty paths keep `uploadFiles` as long as `imageList`. These pictures have no
            // files, so what is uploaded must be encoded from the pictures themselves.
            composer.uploadFiles.assign(2, "");
        });
        // A copy taken before publishing, so the expected JPEG bytes can be worked out later
        // whatever the composer does with its own list.
        const auto images = c->imageList;
        c->actionSave();
        // The upload is under way: the wait says so, and publish waits too.
        EXPECT_EQ(QV_ZPProgressIndicator::sharedInstance()->caption(), localized("ZP_SendNow"));
        // Pressed again while the first run is under way. The check for exactly one upload and the
        // post count below show that this press starts nothing.
        c->actionSave();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !c->publishing; }, kPatienceSeconds));
        settle();

        // One request of upload type 3, the pictures as file1.jpg and
        // file2.jpg at JPEG quality 0.5.
        const auto uploads = http.requestsTo("/upload/UploadServlet");
        ASSERT_EQ(uploads.size(), 1u);
        const auto& r = uploads.front();
        ASSERT_NE(r.part("type"), nullptr);
        EXPECT_EQ(r.part("type")->data, "3");
        std::vector<std::pair<std::string, std::string>> files;
        // Only parts with a file name are pictures; plain form fields such as `type` have none and
        // are skipped.
        for (const auto& p : r.parts)
            if (!p.fileName.empty()) files.emplace_back(p.fileName, p.data);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], std::make_pair(std::string("file1.jpg"), images[0]->jpegData(0.5)));
        EXPECT_EQ(files[1], std::make_pair(std::string("file2.jpg"), images[1]->jpegData(0.5)));

        // With statuses 1 and 0 the post goes out with the first picture alone. With 0 and 0 no
        // post is made, and the form must still hold both pictures and the text so that the user
        // can try again.
        if (k.firstStatus == 1) {
            ASSERT_EQ(postCount(), before + 1);
            const auto post = readBack(lastPostId());
            ASSERT_EQ(post["body"]["images"].size(), 1u);
            EXPECT_EQ(post["body"]["images"][0].value("oUrl", std::string()), "http://media.example.test/o1.jpg");
            EXPECT_FALSE(onStack(c));
            continue;
        }
        EXPECT_EQ(postCount(), before);
        EXPECT_TRUE(onStack(c));
        EXPECT_EQ(c->imageList.size(), 2u);
        EXPECT_EQ(c->textView->text(), "Shots");
        EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
        EXPECT_TRUE(hasTip("addMsgVC_MediaUploadFailed"));
    }
}

// With object storage the store refusing, or silent past the batch's time-
// out on the run loop's clock, goes to the upload service; when that
// refuses too the screen stops waiting, says so and keeps the form, and
// publish works again.
TEST_F(ComposerPublishTest, AStoreRefusingOrSilentEndsTheWaitWithinTheTimeOut) {
    useObjectStorage(true);
    struct Case {
        const char* name;
        bool silent;
        bool serviceRefuses;
    };
    for (const auto& k : {Case{"the store refusing, the service too", false, true},
                          Case{"the store silent, the service refusing", true, true},
                          Case{"the store silent, the service taking it", true, false}}) {
        SCOPED_TRACE(k.name);
        // Lifts the silence left by the previous case and waits until the store holds no request.
        // Otherwise the wait for exactly one held request below could count an old one.
        dev->setObjectStorageSilent(false);
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return dev->objectStorageHeld() == 0; },
                                                       kPatienceSeconds));
        // The two faults exclude each other: a refusing store answers with a failure at once, a
        // silent one gives no answer and only the time-out ends the wait.
        dev->setObjectStorageFailing(!k.silent);
        dev->setObjectStorageSilent(k.silent);
        dev->setUploadServletRefusing(k.serviceRefuses);
        const int64_t before = postCount();
        const auto c =
            open(addMsgVC::kDataText, nullptr, "Shot", [&](addMsgVC& composer) { addPicked(composer, "shot.jpg", 200, 120); });
        c->actionSave();
        if (k.silent) {
            // The clock may move only once the store holds the upload. Advancing earlier could use
            // up the time before the batch has begun to wait.
            ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return dev->objectStorageHeld() == 1; },
                                                           kPatienceSeconds));
            // Stops one second short of the limit and turns the loop once, so a time-out that
            // fires too early would show as `publishing` already false. The next step of 1.5
            // seconds lands half a second past the limit.
            clock->advance(OBSHanderTool::kBatchStorageTimeoutSeconds - 1);
            platform::RunLoop::main().runOnce(0.05);
            EXPECT_TRUE(c->publishing);
            clock->advance(1.5);
        }
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !c->publishing; }, kPatienceSeconds));
        settle();
        EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
        // Only the third case has a service that accepts. The time-out must then lead to a normal
        // post with its one picture, and the retry below does not apply.
        if (!k.serviceRefuses) {
            ASSERT_EQ(postCount(), before + 1);
            EXPECT_EQ(readBack(lastPostId())["body"]["images"].size(), 1u);
            EXPECT_FALSE(onStack(c));
            continue;
        }
        EXPECT_EQ(postCount(), before);
        EXPECT_TRUE(onStack(c));
        EXPECT_TRUE(hasTip("addMsgVC_MediaUploadFailed"));
        // Publish works again: with the store back the post goes out.
        dev->setObjectStorageSilent(false);
        dev->setObjectStorageFailing(false);
        dev->setUploadServletRefusing(false);
        // The same composer is published again without refilling it, so this also shows that the
        // failed attempt kept its picture and text.
        publish(c);
        EXPECT_EQ(postCount(), before + 1);
        EXPECT_FALSE(onStack(c));
    }
}

TEST_F(ComposerPublishTest, ASharedImageGoesToObjectStorageAndIsPostedAsPictures) {
    useObjectStorage(true);
    // As an opener's prepared picture can stand in the grid: without a file.
    const auto c = open(addMsgVC::kDataText, nullptr, "Shared", [&](addMsgVC& composer) {
        // The empty path leaves only the picture in memory as a source. It must still reach object
        // storage; the zero upload requests at the end rule out a detour through the service.
        composer.imageList = {picture(240, 160)};
        composer.uploadFiles = {""};
    });
    publish(c);
    const auto post = readBack(lastPostId());
    EXPECT_EQ(post["body"].value("type", 0), 2);
    ASSERT_EQ(post["body"]["images"].size(), 1u);
    EXPECT_TRUE(startsWith(post["body"]["images"][0].value("oUrl", std::string()), dev->objectStorageUrl()));
    EXPECT_EQ(dev->uploadServletRequests(), 0);
}

TEST_F(ComposerPublishTest, AfterAPostTheOpenerIsToldOnTheNextTurnAndAVideoPostIsAnnounced) {
    useObjectStorage(false);
    struct Case {
        const char* name;
        int kind;
        std::string urlShare;
        bool announced;
    };
    // Three outcomes: a text post tells the opener only, a video post is also announced by
    // notification, and a post with `qv_urlShare` set does neither.
    for (const auto& k : {Case{"a text", addMsgVC::kDataText, "", false},
                          Case{"a video", addMsgVC::kDataVideo, "", true},
                          Case{"a page's address laid over it", addMsgVC::kDataText, "https://page.example.test/", false}}) {
        SCOPED_TRACE(k.name);
        auto told = std::make_shared<ComposerPublishTold>();
        told->navigation = navigation;
        // Created before the composer and anew for each case, so its count covers just this one
        // post.
        NotificationRecorder<> videos(zpmedia::kPostVideoSuccess);
        const auto c = open(k.kind,
                            [&](addMsgVC& composer) {
                                composer.delegate = told;
                                composer.qv_urlShare = k.urlShare;
                                // The video kind needs a file, otherwise publishing would stop
                                // with the tip to add one and no post would be made.
                                if (k.kind == addMsgVC::kDataVideo)
                                    composer.qv_videoFile = mediaFile("clip.mp4", std::string(2048, 'v'));
                            },
                            "Look");
        // A screen it presented goes with the post.
        c->presentViewController(std::make_shared<platform::ViewController>(), false);
        // `publish` is avoided here because it settles at the end. The checks up to the next
        // `settle` must see the state at the moment publishing ends, before the turn in which the
        // delegate is told.
        c->actionSave();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !c->publishing; }, kPatienceSeconds));
        EXPECT_EQ(c->presentedViewController(), nullptr);
        EXPECT_EQ(videos.count, k.announced ? 1 : 0);
        if (!k.urlShare.empty()) {
            // Laid over a page: its view goes, nobody else is told.
            EXPECT_EQ(c->view()->superview(), nullptr);
            // Gives a late callback its chance to arrive, without which the expected count of 0
            // would prove nothing.
            settle();
            EXPECT_EQ(told->told, 0);
            continue;
        }
        // The screen is off the stack before the loop turns again, and the delegate hears of it
        // afterwards. That is why `stackedWhenTold` has to stay false.
        EXPECT_FALSE(onStack(c));
        settle();
        EXPECT_EQ(told->told, 1);
        EXPECT_FALSE(told->stackedWhenTold);
    }
}

TEST_F(ComposerPublishTest, WithTheLocationSwitchOffThereIsNoPlaceRowNorPlaceFields) {
    // The value 1 is what switches the location off here. It is set before `open` because the rows
    // are built together with the form.
    server().config->isOpenPositionService = 1;
    const auto c = open(addMsgVC::kDataText, nullptr, "No place", [](addMsgVC& composer) {
        composer.coor = {31.25, 121.5};
    });
    // Accepts either way of having no row: never created, or created but not attached to a view.
    EXPECT_TRUE(!c->locationRow || !c->locationRow->superview());
    publish(c);
    const auto post = readBack(lastPostId());
    EXPECT_EQ(post["body"].value("text", std::string()), "No place");
    EXPECT_FALSE(post.contains("latitude"));
    EXPECT_EQ(post.value("location", std::string("?")), "");
}

// Walks one composer through its pickers in turn. Each step closes its picker and settles before
// the next, because `top` has to find the composer or the newly opened picker on the stack.
TEST_F(ComposerPublishTest, TheOptionRowsFollowThePickers) {
    // The stored friends fill the pickers' list. Cy's stored nickname is needed again further
    // down, where an audience entry arrives without a name.
    storeFriend(kBob, "Bob", "");
    storeFriend(kCy, "Cy", "");
    // A recorder's video: every row is there.
    const auto c = open(addMsgVC::kDataVideo, [](addMsgVC& composer) { composer.qv_isShortVideo = true; }, "");
    for (const auto* row : {&c->visibleLabel, &c->remindLabel, &c->lableLabel}) ASSERT_NE(*row, nullptr);
    ASSERT_NE(c->remindRow, nullptr);
    ASSERT_NE(c->locationRow, nullptr);
    // Looks at the stack anew at each call, so it returns the picker just opened and not the
    // screen that was on top when the lambda was made.
    const auto top = [&] { return navigation->topViewController(); };

    // Who can see: the picker opens on the composer's lists.
    c->whoCanSeeBtnAction();
    settle();
    const auto who = std::dynamic_pointer_cast<WhoCanSeeViewController>(top());
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(who->type, 1);
    EXPECT_EQ(who->qv_selLabelsArray, c->selLabelsArray);
    EXPECT_EQ(who->qv_mailListUserArray, c->mailListUserArray);
    // Leaves without an answer, so the audience lists stay as they were for the steps that follow.
    who->actionQuit();
    settle();

    // Reminding under public: all friends; the picks come back as records.
    const auto remindPicker = [&]() -> std::shared_ptr<QV_ZPSelectFriends_QVVC> {
        // Returns null when the top screen is no friend picker. The private case relies on this:
        // its disabled row opens nothing, the composer stays on top and the cast fails.
        c->remindWhoBtnAction();
        settle();
        return std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(top());
    };
    // The picker sorts its list off the main loop.
    const auto rowOf = [&](QV_ZPSelectFriends_QVVC& picker, const std::string& id) {
        // Asking for the row too early would find nothing, so the loop runs until the sorted list
        // knows the user. The layout pass follows so that `boxAt` has a laid-out row to look in.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return picker.indexPathOfUser(id).has_value(); },
                                                       kPatienceSeconds));
        window->layoutIfNeeded();
        return picker.indexPathOfUser(id);
    };
    const auto pick = [&](QV_ZPSelectFriends_QVVC& picker, const std::string& id) {
        const auto at = rowOf(picker, id);
        // An ASSERT in this lambda leaves only the lambda. The test goes on after a failed pick,
        // which then also shows in the reminded list.
        ASSERT_TRUE(at) << id;
        const auto box = picker.boxAt(*at);
        ASSERT_NE(box, nullptr);
        box->checkboxBtnChecked();
    };
    auto picker = remindPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->type, QV_ZPSelectFriends_QVVC::kTypeFriends);
    pick(*picker, kCy);
    picker->onAdd();
    settle();
    EXPECT_EQ(c->remindArray, (std::vector<std::string>{kCy}));
    EXPECT_EQ(c->remindNameArray, (std::vector<std::string>{"Cy"}));
    EXPECT_EQ(c->remindLabel->text(), "Cy");

    // Any choice empties the remind label; private disables the row and
    // clears the reminded.
    c->seeVisibel(1, {}, {}, {});
    // The same shift by one as in the published post: choice 1 is kept as `visible` 2.
    EXPECT_EQ(c->visible, 2);
    EXPECT_EQ(c->visibleLabel->text(), localized("ZPBlogVisibel_private"));
    EXPECT_FALSE(c->remindRow->isEnabled());
    EXPECT_TRUE(c->remindArray.empty());
    EXPECT_EQ(c->remindLabel->text(), "");
    EXPECT_EQ(remindPicker(), nullptr);

    // Only these: only they are offered, by their names (the one without
    // a name by its stored nickname).
    c->seeVisibel(2, {user(kBob, "Bob"), user(kCy, "")}, {}, {});
    EXPECT_TRUE(c->remindRow->isEnabled());
    // Ids are kept in the order they were chosen, including the entry whose nickname is empty.
    EXPECT_EQ(c->userIdArray, (std::vector<std::string>{kBob, kCy}));
    picker = remindPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->type, QV_ZPSelectFriends_QVVC::kTypeGiven);
    std::vector<std::pair<std::string, std::string>> offered;
    // Compares ids and names together: Bob keeps the name he was handed over with, and Cy's empty
    // one is filled with "Cy" from the stored friend.
    for (const auto& entry : picker->array) offered.emplace_back(entry->userId, entry->userNickname);
    EXPECT_EQ(offered, (std::vector<std::pair<std::string, std::string>>{{kBob, "Bob"}, {kCy, "Cy"}}));
    pick(*picker, kBob);
    picker->onAdd();
    settle();
    EXPECT_EQ(c->remindArray, (std::vector<std::string>{kBob}));

    // All but these: the excluded are shown but cannot be picked.
    c->seeVisibel(3, {user(kBob, "Bob")}, {}, {});
    picker = remindPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->type, QV_ZPSelectFriends_QVVC::kTypeDisabledBoxes);
    EXPECT_EQ(picker->disableSet, (std::set<std::string>{kBob}));
    // Bob must still have a row with a box, only a disabled one. A missing row would mean he was
    // filtered out instead of shown as excluded.
    const auto bobAt = rowOf(*picker, kBob);
    ASSERT_TRUE(bobAt);
    ASSERT_NE(picker->boxAt(*bobAt), nullptr);
    EXPECT_FALSE(picker->boxAt(*bobAt)->isEnabled());
    picker->actionQuit();
    settle();

    // The category: the selector opens on the current one.
    c->lableBtnAction();
    settle();
    const auto selector = std::dynamic_pointer_cast<QV_ZPSelector_QVVC>(top());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->QV_selectIndex, addMsgVC::kDefaultLableIndex);
    // Calls the composer's selector callback directly, as the selector would with a choice. Index
    // 2 updates both the stored index and the label.
    c->selector(*selector, 2);
    EXPECT_EQ(c->currentLableIndex, 2);
    EXPECT_EQ(c->lableLabel->text(), localized("ZP_Culture"));
    // Index 8 is not taken over: the earlier choice of 2 stays.
    c->selector(*selector, 8);
    EXPECT_EQ(c->currentLableIndex, 2);
    selector->actionQuit();
    settle();

    // The place: the picker's answer, title and address.
    c->locBtnAction();
    settle();
    const auto map = std::dynamic_pointer_cast<ZPLocationVC>(top());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isSend);
    // Checked before the call because invoking an empty `std::function` throws.
    ASSERT_TRUE(map->didSelect);
    // With an empty title the place is the address alone, "Harbour Road", without the joining
    // space that "Lakeside Road 1" has in the publishing test.
    map->didSelect(ZPMapData{"22.5", "113.25", "", "Harbour Road", ""});
    EXPECT_EQ(c->locStr, "Harbour Road");
    EXPECT_DOUBLE_EQ(c->coor.latitude, 22.5);
    EXPECT_DOUBLE_EQ(c->coor.longitude, 113.25);
    // The row's selected state marks that a place is set, beside the text and the coordinates.
    EXPECT_TRUE(c->locationRow->isSelected());
    map->actionQuit();
    settle();
}

} // namespace
