// The QR reader: one grammar for its camera and album and the chat's codes
// in pictures; a card drawn by QV_QRImage read from a camera that films it
// and from an album picture; the scan line on the run loop's clock; what
// each kind of code opens.

#include "QrTestSupport.h"

#include "AppPaths.h"
#include "Canvas.h"
#include "CaptureDevices.h"
#include "CodeScanner.h"
#include "FileSystem.h"
#include "Image.h"
#include "MultiPhotoPicker.h"
#include "PhotoLibrary.h"
#include "QV_ContentModification_QVView.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_QRImage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPScanQR_QVViewController.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QrCodeReader.h"
#include "View.h"
#include "ZPScannedContent.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

namespace {

using Kind = ZPScannedContent::Kind;

// Reads each text twice, with the flag true for the camera and false for the album and chat, and
// compares both kinds with the table. The three login codes are usable through the camera alone;
// the other rows give the same kind on both ways.
TEST(ScannedContentTest, OneGrammarForCameraAlbumAndChat) {
    // The length is part of the grammar, so these literals must keep it; the assertions below
    // catch an edit that changes it. One more "x" makes 27 characters, and the table expects even
    // the camera to refuse that.
    const std::string pubAcc26 = "xxxxxxxxxxxxxxxxxxxpub&acc";     // 26 characters
    const std::string user30 = "xxxxxxxxxxxxxxxxxxxxuser&login"; // 30 characters
    ASSERT_EQ(pubAcc26.size(), 26u);
    ASSERT_EQ(user30.size(), 30u);
    // For a card the value is what follows zinId=, taken to the end: the page address keeps its
    // own "&c=2". For other kinds it is the whole text. A payment code is exactly 20 digits, so 19
    // digits, 21 digits, or 20 characters with a letter at the start or in the middle are all
    // refused.
    const struct {
        std::string text;
        Kind camera;
        Kind album; // and the chat's pictures
        std::string value;
    } cases[] = {
        {"a?pub&open&acc=1", Kind::OpenPlatformLogin, Kind::NothingUsable, "a?pub&open&acc=1"},
        {pubAcc26, Kind::PublicAccountLogin, Kind::NothingUsable, pubAcc26},
        {pubAcc26 + "x", Kind::NothingUsable, Kind::NothingUsable, pubAcc26 + "x"},
        {user30, Kind::ClientLogin, Kind::NothingUsable, user30},
        {"https://s.example/card?action=user&zinId=10051", Kind::UserCard, Kind::UserCard, "10051"},
        // A group card is no web page, https or not.
        {"https://s.example/card?action=group&zinId=5f1e", Kind::GroupCard, Kind::GroupCard, "5f1e"},
        {"x?action=open&zinId=https://page.example/a?b=1&c=2", Kind::OpenPage, Kind::OpenPage, "https://page.example/a?b=1&c=2"},
        {"x?action=open&zinId=ftp://page.example/a", Kind::BadPageAddress, Kind::BadPageAddress, "ftp://page.example/a"},
        {"x?action=dance&zinId=7", Kind::CardOfNoKind, Kind::CardOfNoKind, "7"},
        {"https://page.example/p", Kind::WebPage, Kind::WebPage, "https://page.example/p"},
        {"HTTP://page.example/p", Kind::WebPage, Kind::WebPage, "HTTP://page.example/p"},
        {"12345678901234567890", Kind::PaymentCode, Kind::PaymentCode, "12345678901234567890"},
        {"1234567890123456789", Kind::NothingUsable, Kind::NothingUsable, "1234567890123456789"},
        {"a2345678901234567890", Kind::NothingUsable, Kind::NothingUsable, "a2345678901234567890"},
        {"1234567890a234567890", Kind::NothingUsable, Kind::NothingUsable, "1234567890a234567890"},
        {"123456789012345678901", Kind::NothingUsable, Kind::NothingUsable, "123456789012345678901"},
        {R"({"userId":"10061","userName":"Bob","money":"5"})", Kind::ReceivingCode, Kind::ReceivingCode,
         R"({"userId":"10061","userName":"Bob","money":"5"})"},
        {R"({"userId":"10061"})", Kind::NothingUsable, Kind::NothingUsable, R"({"userId":"10061"})"},
        // Naming both is not enough: it must be a JSON object.
        {R"(userId userName)", Kind::NothingUsable, Kind::NothingUsable, "userId userName"},
        {R"(["userId","userName"])", Kind::NothingUsable, Kind::NothingUsable, R"(["userId","userName"])"},
        {"", Kind::NothingUsable, Kind::NothingUsable, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto camera = ZPScannedContent::ofText(c.text, true);
        EXPECT_EQ(camera.kind, c.camera);
        const auto album = ZPScannedContent::ofText(c.text, false);
        EXPECT_EQ(album.kind, c.album);
        EXPECT_EQ(album.value, c.value);
        // The parsed object is looked at for receiving codes alone, where the grammar has already
        // required a JSON object with both names.
        if (c.album == Kind::ReceivingCode) {
            EXPECT_EQ(album.object["userName"], "Bob");
        }
    }
    // A test on the characters and not a conversion: a leading zero is fine, while an empty text
    // or a space is not a number.
    EXPECT_TRUE(ZPScannedContent::isNumber("0123"));
    EXPECT_FALSE(ZPScannedContent::isNumber(""));
    EXPECT_FALSE(ZPScannedContent::isNumber("12 3"));
}

// Fixture that puts a scripted camera, photo library and album picker under the scanner. A test
// chooses what the camera films, or sets no camera and feeds the album, then waits for the screen
// that the code opens.
class ScanQrTest : public QrTest {
protected:
    void SetUp() override {
        QrTest::SetUp();
        auto& config = server().config;
        // A configuration that the base set-up already made is kept and only its website is
        // replaced. This happens before a test builds a card link.
        if (!config) config = std::make_shared<QV_VersionManageTool>();
        config->website = "https://zinchat.example.test/card";
        // The detector, the device state and the presenter are static or shared, so they outlast
        // this object; TearDown() puts them back for the next test.
        platform::QrCodeReader::setDetector(platform::CodeScanner::firstQrCode);
        auto& devices = platform::CaptureDevices::shared();
        devices.setAuthorizationStatus(platform::CaptureMediaType::Video, platform::CaptureAuthorization::Authorized);
        platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
        // No picker is really shown: it is kept for the test to inspect and to choose from. The
        // lambda holds this fixture's address, which is why TearDown() must clear the presenter
        // before the fixture is destroyed.
        platform::MultiPhotoPicker::setPresenter(
            [this](const std::shared_ptr<platform::MultiPhotoPicker>& picker) { shownPicker = picker; });
    }
    // The scripted parts go first and the base class last, the reverse of SetUp().
    void TearDown() override {
        platform::MultiPhotoPicker::setPresenter(nullptr);
        platform::QrCodeReader::resetForTesting();
        platform::CaptureDevices::resetForTesting();
        QrTest::TearDown();
    }
    // A back camera filming the picture.
    static void filmPicture(const std::string& path) {
        platform::CameraDevice back{"back", "Back", platform::CameraPosition::Back, false, path, 640, 480, 10};
        platform::CaptureDevices::shared().setCameras({back});
    }
    // A QR code of the text drawn as a card would, on white, as a PNG.
    static std::string pictureOf(const std::string& text, const std::string& name) {
        const auto code = QV_QRImage::qrImageForStringImageSize(text, 200);
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The
        // code after it still runs on a null image, hence the second check before drawing.
        EXPECT_TRUE(code);
        platform::Canvas canvas(platform::Size{320, 320}, 1);
        canvas.clear(platform::Color::whiteColor());
        // 60 points of white remain on each side, 60 + 200 + 60 = 320. QR readers rely on such a
        // quiet zone to find the code's edges.
        if (code) canvas.drawImage(*code, platform::Rect(60, 60, 200, 200));
        const std::string path = platform::AppPaths::home() + "/" + name;
        EXPECT_TRUE(canvas.writePng(path));
        return path;
    }
    // Pushed without animation. With no camera set, an alert is waiting when this returns, and the
    // caller has to answer it before going on.
    std::shared_ptr<QV_ZPScanQR_QVViewController> open() {
        auto scanner = std::make_shared<QV_ZPScanQR_QVViewController>();
        scanner->init();
        ZPNavigation::push(scanner, false);
        driver->settle();
        return scanner;
    }
    template <class T>
    static std::shared_ptr<T> top() {
        // Null when the top controller is of another class, which lets runUntil() poll it until
        // the expected screen arrives.
        return std::dynamic_pointer_cast<T>(AppDelegate::shared().navigation->topViewController());
    }
    // Answers every /user/get with my own profile, whichever user is asked for. The key is spelled
    // isAddFirend in this reply; its value 1 is what the profile test later finds in isAddFriend.
    void serveMyProfile() {
        http.reply("POST", "/user/get",
                   TestReply::json(nlohmann::json{{"resultCode", 1},
                                                  {"data", {{"userId", kMe}, {"nickname", "Me"}, {"isAddFirend", 1}}}}
                                       .dump()));
    }

    // Filled by the presenter. The album test empties it after each case, so a non-null value
    // proves that this case's tap opened a picker.
    std::shared_ptr<platform::MultiPhotoPicker> shownPicker;
};

TEST_F(ScanQrTest, TheFrameMaskAndLineMoveOnTheClock) {
    filmPicture("");
    auto scanner = open();
    const platform::Rect frame = scanner->scanFrame();
    // A 300-point square centred on a 375 by 812 screen: x is 37.5 and y is 256.
    EXPECT_EQ(frame, platform::Rect((375 - 300) / 2.0, (812 - 300) / 2.0, 300, 300));
    EXPECT_EQ(scanner->maskViews.size(), 4u);
    // x is 337, so the button's right edge at 365 leaves 10 points to the screen's side.
    EXPECT_EQ(scanner->albumButton->frame(), platform::Rect(375 - 38, 52, 28, 28));
    EXPECT_TRUE(scanner->isScanning());
    // 0.02 s a step: down to 100 steps, then back.
    const struct {
        // Time is given per leg and the step is where the line stands after it: 25 steps down, 75
        // more to the turn at 100, then 25 back up to 75.
        double seconds;
        int step;
    } steps[] = {{0.5, 25}, {1.5, 100}, {0.5, 75}};
    for (const auto& s : steps) {
        // Advanced tick by tick, one line step for each, instead of in one jump. Adding 0.5 rounds
        // to the nearest count, as 0.5 / 0.02 in floating point could come out just under 25 and
        // lose a step.
        for (int i = 0; i < static_cast<int>(s.seconds / 0.02 + 0.5); ++i) clock->advance(0.02);
        EXPECT_EQ(scanner->lineStep(), s.step);
        // Two points a step from 10 below the frame's top at 256: step 25 gives 316, step 100
        // gives 466 and step 75 gives 416, all inside the frame, which ends at 556.
        EXPECT_EQ(scanner->line->frame().y(), frame.y() + 10 + 2 * s.step);
    }
}

TEST_F(ScanQrTest, ACameraFilmingAUserCardOpensTheProfile) {
    // Built with the same cardLink() as the app's own card screen, so writer and reader of the
    // link are tested against each other.
    const std::string link = QV_QRCode_QVViewController::cardLink(QV_QRCode_QVViewController::kTypeUser, "10061");
    filmPicture(pictureOf(link, "user-card.png"));
    serveMyProfile();
    auto scanner = open();
    // Waits for the screen and not for a fixed time; the pointer fetched on the next line is
    // therefore not null.
    ASSERT_TRUE(runUntil([&] { return top<QV_ZPUserInfo_QVVC>() != nullptr; }));
    auto profile = top<QV_ZPUserInfo_QVVC>();
    EXPECT_EQ(profile->qv_userId, "10061");
    EXPECT_EQ(profile->qv_fromAddType, 1);
    EXPECT_EQ(profile->isAddFriend, 1);
    EXPECT_TRUE(scanner->isAddFriend);
    // Reading has stopped once the card was taken, so the camera still filming the same code does
    // not open a second profile.
    EXPECT_FALSE(scanner->isScanning());
    // My own profile first (the profile then asks for the scanned one).
    const auto asked = http.requestsTo("/user/get");
    ASSERT_FALSE(asked.empty());
    // The first request must carry my id and not the scanned 10061. Later requests are left
    // unchecked, so their number may change.
    EXPECT_EQ(asked[0].formValue("userId"), kMe);
}

TEST_F(ScanQrTest, AnAlbumPictureIsReadFromTheCardLinkOn) {
    platform::CaptureDevices::shared().setCameras({});
    auto scanner = open();
    // No camera: the alert, and the album still works.
    ASSERT_TRUE(driver->topAlert());
    EXPECT_TRUE(driver->answerAlert(localized("ZP_Confirm")));
    // One code that the album accepts and one that only the camera may use. The second must end in
    // the toast and open no money screen.
    const struct {
        std::string text;
        bool opensMoney;
        std::string toast;
    } cases[] = {
        {"12345678901234567890", true, ""},
        {"xxxxxxxxxxxxxxxxxxxpub&acc", false, localized("ZP_NoScanningInformation")},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The scanner of the first pass has left the top, so the second pass needs a new one, with
        // its own no-camera alert to answer.
        if (index > 0) {
            scanner = open();
            driver->answerAlert(localized("ZP_Confirm"));
        }
        // The picture has to be saved to the library first, as the picker chooses by asset
        // identifier and that exists only after the save has answered.
        std::optional<platform::PhotoLibrary::SaveResult> saved;
        platform::PhotoLibrary::saveImageData(
            platform::FileSystem::readFile(pictureOf(c.text, "album" + std::to_string(index++) + ".png")).value_or(""),
            [&](const platform::PhotoLibrary::SaveResult& r) { saved = r; });
        ASSERT_TRUE(runUntil([&] { return saved.has_value(); }));
        ASSERT_TRUE(saved->asset);
        clock->advance(1.5); // past the album button's guard
        ASSERT_TRUE(driver->tap(scanner->albumButton));
        ASSERT_TRUE(shownPicker);
        // One picture and no videos: the scanner reads a single code from a still.
        EXPECT_EQ(shownPicker->options().maxCount, 1);
        EXPECT_FALSE(shownPicker->options().allowsVideo);
        ASSERT_TRUE(shownPicker->choose({saved->asset->identifier}));
        // Holds in both cases, since the scanner leaves the top whether the code opens a screen or
        // ends in a toast.
        ASSERT_TRUE(runUntil([&] { return top<QV_ZPScanQR_QVViewController>() != scanner; }));
        settle();
        auto money = top<QV_ZPInputMoney_QVVC>();
        EXPECT_EQ(money != nullptr, c.opensMoney);
        if (money) {
            EXPECT_EQ(money->qv_paymentCode, c.text);
        }
        if (!c.toast.empty()) {
            EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{c.toast});
        }
        shownPicker.reset();
        // Takes the money screen away so that the next pass starts from the same place; the toast
        // case has pushed nothing to remove.
        if (money) AppDelegate::shared().navigation->popViewController(false);
        settle(3);
    }
}

} // namespace

namespace {

// Keeps the messages that the scanner hands to its delegate, so a test can count the requests and
// read their fields.
class ScanGroupProbe : public QV_ZPScanQR_QVViewControllerDelegate {
public:
    void needVerify(const std::shared_ptr<QV_ZPMessageObject>& msg) override { requests.push_back(msg); }
    std::vector<std::shared_ptr<QV_ZPMessageObject>> requests;
};

// Group cards without a picture: there is no camera, and the card's text goes straight into
// dispatch(). The server's room reply decides which road follows, asking the owner or joining at
// once.
class ScanGroupTest : public ScanQrTest {
protected:
    void SetUp() override {
        ScanQrTest::SetUp();
        platform::CaptureDevices::shared().setCameras({});
        ZPXMPP::sharedInstance().isLogined = 1;
    }
    // The id matches the scanned card, and the jid is the key under which the tests look for
    // messages and rooms. The two roads differ in isNeedVerify alone.
    void serveRoom(bool verifies) {
        http.reply("POST", "/room/get",
                   TestReply::json(nlohmann::json{{"resultCode", 1},
                                                  {"data",
                                                   {{"id", "5f1e"},
                                                    {"jid", "a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0"},
                                                    {"name", "Hikers"},
                                                    {"nickname", "Olga"},
                                                    {"userId", 10077},
                                                    {"isNeedVerify", verifies ? 1 : 0}}}}
                                       .dump()));
    }
    // The no-camera alert is answered before the text is dispatched. The room reply may still be
    // outstanding on return, so callers wait for its effect.
    std::shared_ptr<QV_ZPScanQR_QVViewController> scanGroupCard() {
        auto scanner = open();
        driver->answerAlert(localized("ZP_Confirm"));
        scanner->dispatch(QV_QRCode_QVViewController::cardLink(QV_QRCode_QVViewController::kTypeGroup, "5f1e"), false);
        return scanner;
    }
};

TEST_F(ScanGroupTest, AVerifyingGroupAsksItsOwnerAndJoinsNothing) {
    serveRoom(true);
    auto probe = std::make_shared<ScanGroupProbe>();
    auto scanner = scanGroupCard();
    // Early enough although the card is already dispatched: the request goes out when the verify
    // view is answered, further down.
    scanner->delegate = probe;
    ASSERT_TRUE(runUntil([&] { return scanner->verifyView != nullptr; }));
    settle();
    // Nothing may be joined while the question is open; the same check at the end covers the time
    // after the answer.
    EXPECT_EQ(http.requestsTo("/room/member/update").size(), 0u);
    // Calls the view's block directly with the button index and the typed reason, in place of
    // typing and tapping.
    scanner->verifyView->selectActionBlock(1, std::string("let me in"));
    settle();
    ASSERT_EQ(probe->requests.size(), 1u);
    const auto& request = *probe->requests[0];
    EXPECT_EQ(request.type, QV_ZPMessageObject::kTypeRoomJoinVerify);
    // The reply gave the owner's id as a number, the message carries it as text.
    EXPECT_EQ(request.toUserId.value_or(""), "10077");
    // The object travels as JSON text. Parsing with exceptions off turns bad text into a discarded
    // value, so the comparison fails instead of the test throwing.
    const auto object = nlohmann::json::parse(request.objectId.value_or(""), nullptr, false);
    EXPECT_EQ(object, (nlohmann::json{{"userIds", kMe},
                                      {"userNames", QV_ZPUserObject::sharedUserInstance()->userNickname},
                                      {"roomJid", "a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0"},
                                      {"reason", "let me in"},
                                      {"isInvite", true}}));
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZPScan_InviteSentToOwner")});
    // The notice under the room, and no room joined.
    const auto notices =
        QV_ZPMessageObject::sharedInstance()->fetchMessageListWithUser("a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0", 0, 20, 0);
    // Both conditions are asserted because the next lines take the first element of the list.
    ASSERT_TRUE(notices && notices->size() == 1u);
    EXPECT_EQ((*notices)[0]->type, QV_ZPMessageObject::kTypeTip);
    EXPECT_EQ((*notices)[0]->content.value_or(""), localized("ZP_WaitGroupConfirm"));
    EXPECT_FALSE(ZPXMPP::sharedInstance().roomPool().getRoom("a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0"));
    EXPECT_EQ(http.requestsTo("/room/member/update").size(), 0u);
}

// Opened from the messages tab's menu the scanner has no delegate: the
// person is told all the same that the request went.
TEST_F(ScanGroupTest, WithoutADelegateTheSentRequestIsStillSaid) {
    serveRoom(true);
    auto scanner = scanGroupCard();
    ASSERT_TRUE(runUntil([&] { return scanner->verifyView != nullptr; }));
    settle();
    scanner->verifyView->selectActionBlock(1, std::string("let me in"));
    settle();
    // The same words as with a delegate, and once: the tip does not depend on anyone receiving the
    // request.
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZPScan_InviteSentToOwner")});
}

TEST_F(ScanGroupTest, ARefusedMemberUpdateJoinsNoRoom) {
    serveRoom(false);
    // resultCode 0 is the refusal, where the other replies use 1 for success. It replaces nothing
    // in the room reply, so the scanner gets as far as asking to join.
    http.reply("POST", "/room/member/update",
               TestReply::json(nlohmann::json{{"resultCode", 0}, {"resultMsg", "no"}}.dump()));
    auto scanner = scanGroupCard();
    // First wait for the request, then for the road to end. The end alone would not prove that the
    // update had been asked for.
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/room/member/update").empty(); }));
    // The refusal ends the wait.
    ASSERT_TRUE(runUntil([&] { return !scanner->isOnGroupRoad(); }));
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
    // Extra time for a join that came late to show itself before the room pool is checked.
    settle(1);
    const auto update = http.requestsTo("/room/member/update")[0];
    EXPECT_EQ(update.formValue("roomId"), "5f1e");
    EXPECT_FALSE(ZPXMPP::sharedInstance().roomPool().getRoom("a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0"));
    // After the refusal the person is still on the same scanner and no chat has opened.
    EXPECT_EQ(top<QV_ZPScanQR_QVViewController>(), scanner);
}

} // namespace
