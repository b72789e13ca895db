// A group's shared files: twelve a page with the pull-down back to the
// first; the delete action on the user's own files only; a photo through the
// upload service, then shared; an upload reply without a file shares
// nothing and says so; rows follow their file's download. An entry whose
// address is no web address, or whose name names no file, is not listed;
// nothing a listed entry names is saved outside the downloads.

#include "DownloadTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "ImagePicker.h"
#include "Label.h"
#include "PhotoLibrary.h"
#include "ProgressView.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFileDetail_QVViewController.h"
#include "QV_ZPFile_QVViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPShareFileObject.h"
#include "QV_ZPShareFile_QVTableViewCell.h"
#include "QV_ZP_DownListView.h"
#include "QV_webpage_QVVC.h"
#include "memberData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

namespace {

using Json = nlohmann::json;

// Wraps data in the envelope the app's service calls read; resultCode 1 marks the call as
// successful.
TestReply groupFilesOk(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }

// Fixture for a group's file list. A small fake service answers the list request with numbered
// items, so a row's number tells its name, owner and address.
class GroupFilesTest : public DownloadUiTest {
protected:
    void SetUp() override {
        DownloadUiTest::SetUp();
        // Pages 0 and 1 are full, page 2 has three items and later ones are empty, 27 items in
        // all. The numbers run on across pages: the last item of page 2 is 2 * 12 + 2 = 26.
        // std::stoi throws on an empty text, so the request has to carry a pageIndex.
        http.on("POST", "/room/share/find", [this](const RecordedRequest& request, TestReply& reply) {
            const int page = std::stoi(request.queryValue("pageIndex"));
            const int count = page < 2 ? 12 : page == 2 ? 3 : 0;
            Json items = Json::array();
            for (int i = 0; i < count; ++i) items.push_back(item(page * 12 + i));
            reply = groupFilesOk(items);
        });
    }
    // The presenter is global, and the photo test installs one that refers to its own local
    // variable. Clearing it here also covers a test that stopped early at a failed ASSERT.
    void TearDown() override {
        platform::ImagePicker::setPresenter(nullptr);
        DownloadUiTest::TearDown();
    }
    // Every third file is the user's own.
    Json item(int n) const {
        // Ownership follows n % 3: items 0, 3, 6 and so on belong to kMe, the others to kPeer. The
        // size is exactly one binary megabyte, which gives the rows a round 1.00MB.
        return {{"shareId", "s" + std::to_string(n)}, {"roomId", "r1"},
                {"userId", n % 3 == 0 ? std::stoll(kMe) : std::stoll(kPeer)},
                {"nickname", n % 3 == 0 ? "Me" : "Pat"}, {"name", "file" + std::to_string(n) + ".jpg"},
                {"size", 1048576}, {"type", 1}, {"url", http.url("/f/" + std::to_string(n) + ".jpg")},
                {"time", 1700000000}};
    }
    // Builds the room by hand with the user as its single member, so the role and the upload right
    // are the two things a test varies. The room is set before init().
    std::shared_ptr<QV_ZPFile_QVViewController> open(int role, bool allowUpload) {
        auto room = std::make_shared<QV_RoomData>();
        room->roomId = "r1";
        room->allowUploadFile = allowUpload;
        auto me = std::make_shared<memberData>();
        me->userId = std::stoll(kMe);
        me->role = role;
        room->members.push_back(me);
        auto list = std::make_shared<QV_ZPFile_QVViewController>();
        list->room = room;
        list->init();
        ZPNavigation::push(list);
        settleScreens();
        return list;
    }
    // Asks for the row count and the end of loading together, so that the next step does not begin
    // in the middle of a load.
    bool loaded(QV_ZPFile_QVViewController& list, size_t rows) {
        return waitFor([&] { return list.dataArray.size() == rows && !list.QV_isLoading(); });
    }
};

TEST_F(GroupFilesTest, TwelveAPageAndThePullDownShowsTheFirstPageAgain) {
    auto list = open(3, false);
    ASSERT_TRUE(loaded(*list, 12));
    // The paging values travel in the query and the room in the form body.
    const auto first = http.requestsTo("/room/share/find").front();
    EXPECT_EQ(first.queryValue("pageSize"), "12");
    EXPECT_EQ(first.queryValue("pageIndex"), "0");
    EXPECT_EQ(first.formValue("roomId"), "r1");
    EXPECT_FALSE(first.formValue("access_token").empty());
    // The user's id goes neither as a header nor as a form field; the access token is what
    // identifies the caller.
    EXPECT_FALSE(first.hasHeader("userId"));
    EXPECT_TRUE(first.formValue("userId").empty());
    // Page down asks for the next page and appends it: 12 rows become 24, then 27 with the short
    // last page.
    list->QV_scrollToPageDown();
    ASSERT_TRUE(loaded(*list, 24));
    list->QV_scrollToPageDown();
    ASSERT_TRUE(loaded(*list, 27));
    EXPECT_EQ(list->dataArray.back()->fileName, "file26.jpg");
    // Back to the first page replaces the rows: 12 remain, where appending would have made 39.
    list->QV_scrollToPageUp();
    ASSERT_TRUE(loaded(*list, 12));
    EXPECT_EQ(list->dataArray.front()->fileName, "file0.jpg");

    // A row shows its file; sizes in binary units.
    driver->layout();
    // Section 0, row 1 is item 1, which belongs to the peer because 1 % 3 is not 0, hence the name
    // Pat below.
    auto cell = std::dynamic_pointer_cast<QV_ZPShareFile_QVTableViewCell>(list->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "file1.jpg");
    EXPECT_EQ(cell->sizeLabel->text(), "1.00MB");
    EXPECT_EQ(cell->userLabel->text(), "Pat");
    EXPECT_FALSE(cell->dateLabel->text().empty());
    // One byte below a megabyte stays in KB and rounds up, 1048575 / 1024 being 1023.999; an empty
    // size counts as zero.
    EXPECT_EQ(QV_ZPShareFile_QVTableViewCell::sizeText("1048575"), "1024.00KB");
    EXPECT_EQ(QV_ZPShareFile_QVTableViewCell::sizeText(""), "0.00KB");
}

TEST_F(GroupFilesTest, OnlyOwnFilesOfferTheDeleteActionWhichRemovesTheRow) {
    http.reply("POST", "/room/share/delete", groupFilesOk(Json::object()));
    // Two different roles must give the same result: ownership of the file decides about the
    // action, not the member's role.
    for (int role : {3, 1}) {
        SCOPED_TRACE(role);
        auto list = open(role, true);
        ASSERT_TRUE(loaded(*list, 12));
        // Rows 0 and 3 are the user's own and offer one action; rows 1 and 2 offer none.
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(list->tableView->actionsForRow({0, row}).size(), row % 3 == 0 ? 1u : 0u) << row;
        list->actionQuit();
        settleScreens();
    }
    auto list = open(3, true);
    ASSERT_TRUE(loaded(*list, 12));
    // Row 3 holds s3, one of the user's own. Its handler is called directly, in place of a swipe
    // and a tap.
    const auto actions = list->tableView->actionsForRow({0, 3});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].title, localized("ZP_Delete"));
    actions[0].handler({0, 3});
    ASSERT_TRUE(waitFor([&] { return list->dataArray.size() == 11; }));
    // The deletion does name the user in its form, unlike the list request.
    const auto sent = http.requestsTo("/room/share/delete").back();
    EXPECT_EQ(sent.formValue("roomId"), "r1");
    EXPECT_EQ(sent.formValue("shareId"), "s3");
    EXPECT_EQ(sent.formValue("userId"), kMe);
    // The following entry has moved up into the freed place, so it was row 3 that went and not
    // some other one.
    EXPECT_EQ(list->dataArray[3]->shareId, "s4");
    EXPECT_EQ(QV_ZPProgressIndicator::sharedInstance()->caption(), localized("ZPFile_deleteRoomFileSuccess"));
    // The success caption goes away on its own within this time; nothing here dismisses it.
    settleScreens(1.5);
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
}

TEST_F(GroupFilesTest, APhotoGoesToTheUploadServiceAndThenIntoTheRoomsFiles) {
    std::shared_ptr<platform::ImagePicker> shownPicker;
    // Catches the picker instead of showing it, so the test can inspect its options and make the
    // choice itself.
    platform::ImagePicker::setPresenter([&](const std::shared_ptr<platform::ImagePicker>& p) { shownPicker = p; });
    // Set before the image is saved and the picker is used, so that no permission question stands
    // in the way.
    platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
    bool saved = false;
    // Saving reports back later through the callback, so the identifier of the new asset can be
    // read after the wait, not before it.
    platform::PhotoLibrary::saveImage(platform::Image::solidColor(platform::Color::fromRgb(0x2E7D32), {120, 80}),
                                      [&](const auto&) { saved = true; });
    ASSERT_TRUE(waitFor([&] { return saved; }));
    const std::string asset = platform::PhotoLibrary::assets().front().identifier;

    // A member without the upload right hears so and sees no list.
    auto barred = open(3, false);
    ASSERT_TRUE(loaded(*barred, 12));
    ASSERT_TRUE(driver->tap(*barred->addFileButton));
    const auto toasts = driver->toastTexts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), localized("ZP_NotUploadSharedFiles")), toasts.end());
    // The refusal comes before the menu is built: downList is still empty after the tap.
    EXPECT_FALSE(barred->downList);
    barred->actionQuit();
    settleScreens();

    // The base address ends in a slash and the app adds the rest, which leads to the
    // /upload/UploadServlet path answered below.
    server().config->uploadUrl = http.url("/");
    // The reply sorts stored files into images and others. Here a single image carries the address
    // and name that the share request must repeat.
    http.reply("POST", "/upload/UploadServlet",
               groupFilesOk({{"images", Json::array({{{"oUrl", "https://cdn.example/a.jpg"}, {"oFileName", "a.jpg"}}})},
                             {"others", Json::array()}}));
    // The service's answer to the share request. It starts from item 40, a number outside the 27
    // listed ones, and takes the name and address of the uploaded photo.
    Json added = item(40);
    added["name"] = "a.jpg";
    added["url"] = "https://cdn.example/a.jpg";
    http.reply("POST", "/room/add/share", groupFilesOk(added));
    auto list = open(3, true);
    ASSERT_TRUE(loaded(*list, 12));
    settleScreens(1.1);
    ASSERT_TRUE(driver->tap(*list->addFileButton));
    settleScreens();
    ASSERT_TRUE(list->downList);
    // A single entry is expected in the menu, so the first option button below is the photo one.
    EXPECT_EQ(list->downList->qv_listContents, std::vector<std::string>{localized("ZPFile_uploadPhoto")});
    ASSERT_EQ(list->downList->optionButtons().size(), 1u);
    ASSERT_TRUE(driver->tap(list->downList->optionButtons()[0]));
    settleScreens();
    ASSERT_TRUE(shownPicker);
    EXPECT_TRUE(shownPicker->options().allowsEditing);
    // Choosing the asset starts the chain: the picture is uploaded, its address is read from the
    // reply, the share request is sent, and the answer becomes a row.
    ASSERT_TRUE(shownPicker->choose(asset));
    // The thirteenth row appears after both requests have been answered, so the checks below need
    // no further waiting.
    ASSERT_TRUE(waitFor([&] { return list->dataArray.size() == 13; }));
    const auto upload = http.requestsTo("/upload/UploadServlet");
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_FALSE(upload[0].parts.empty());
    const auto share = http.requestsTo("/room/add/share");
    ASSERT_EQ(share.size(), 1u);
    EXPECT_EQ(share[0].formValue("roomId"), "r1");
    EXPECT_EQ(share[0].formValue("userId"), kMe);
    // Address and name come from the upload reply, which shows that the second request was built
    // from the first one's result.
    EXPECT_EQ(share[0].formValue("url"), "https://cdn.example/a.jpg");
    EXPECT_EQ(share[0].formValue("name"), "a.jpg");
    EXPECT_EQ(share[0].formValue("type"), "1");
    // Just above zero is asked for, because the byte count depends on how the picture was encoded.
    EXPECT_GT(std::stoll(share[0].formValue("size")), 0);
    // The new file joins at the end of the rows already loaded; the list is not fetched again.
    EXPECT_EQ(list->dataArray.back()->fileName, "a.jpg");

    // A reply that names no stored file shares nothing, and says so.
    list->uploadFinished(Json{{"images", Json::array()}, {"others", Json::array({Json::object()})}}, 10);
    settleScreens();
    // The count is still the one from the successful upload. The reply just handed in had no
    // images, and its one entry under others had no address.
    EXPECT_EQ(http.requestsTo("/room/add/share").size(), 1u);
    const auto after = driver->toastTexts();
    EXPECT_NE(std::find(after.begin(), after.end(), localized("ZPFile_uploadNoFile")), after.end());
}

TEST_F(GroupFilesTest, ARowFollowsItsFilesDownloadToTheDoneMark) {
    // A quarter of the file, 262144 of 1048576 bytes, arrives before the reply is held.
    serveFile("/f/1.jpg", 1048576, 262144);
    auto list = open(3, true);
    ASSERT_TRUE(loaded(*list, 12));
    driver->layout();
    auto cell = std::dynamic_pointer_cast<QV_ZPShareFile_QVTableViewCell>(list->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    // Before any download the row shows neither the done mark, nor a bar, nor the button, so the
    // action below is called directly and not tapped.
    EXPECT_TRUE(cell->doneView->isHidden());
    EXPECT_TRUE(cell->progressView->isHidden());
    EXPECT_TRUE(cell->stateButton->isHidden());
    const std::string url = http.url("/f/1.jpg");
    cell->stateButtonAction(); // state 0: starts it
    // The held reply keeps the count at this value, which lets the row be checked in the middle of
    // its download.
    ASSERT_TRUE(waitFor([&] { return receipt(url).totalBytesWritten == 262144; }));
    driver->settle();
    EXPECT_FALSE(cell->progressView->isHidden());
    EXPECT_FALSE(cell->stateButton->isHidden());
    EXPECT_TRUE(cell->doneView->isHidden());
    // Gives the bar time to finish its animation to 262144 / 1048576 = 0.25.
    settleScreens(0.5);
    EXPECT_DOUBLE_EQ(cell->progressView->progress(), 0.25);
    driver->writeSnapshot("downloading");
    gate->open();
    ASSERT_TRUE(waitFor([&] { return receipt(url).state == platform::DownloadReceipt::Completed; }));
    driver->settle();
    // At the end the row swaps its views: the done mark appears while the bar and the button are
    // hidden again.
    EXPECT_FALSE(cell->doneView->isHidden());
    EXPECT_TRUE(cell->progressView->isHidden());
    EXPECT_TRUE(cell->stateButton->isHidden());
}

// Every path under a folder, its subfolders' contents too.
std::set<std::string> groupFilesTree(const std::string& folder) {
    std::set<std::string> paths;
    // With the error code a missing or unreadable folder ends the walk instead of throwing; what
    // was collected up to then is returned.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        paths.insert(it->path().string());
    return paths;
}

// Eight entries go to the list and two may come out. Both are then taken through the download from
// the cell, the preview and the opening from the file screen, and finally the app's home folder is
// compared with its state before.
TEST_F(GroupFilesTest, AHostileEntryIsNotListedAndNothingIsOpenedOrSavedOutsideTheDownloads) {
    const std::string home = platform::AppPaths::home();
    const std::string secret = home + "/Documents/secret.txt";
    ASSERT_TRUE(platform::FileSystem::createDirectories(home + "/Documents"));
    // A real file with known content, so that both opening it and overwriting it would be noticed.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(secret, "private"));
    http.reply("GET", "/f/ok.txt", TestReply::text("ok"));
    http.reply("GET", "/f/good.pdf", TestReply::text("good"));
    // Starts from a normal item and replaces just the address and name, so nothing else can be the
    // reason for leaving an entry out.
    const auto entry = [this](int n, const std::string& url, const std::string& name) {
        Json e = item(n);
        e["url"] = url;
        e["name"] = name;
        return e;
    };
    // The first four fail on their address, the fifth and sixth have names that must be cut down
    // or refused, the seventh has a control character in its name. That literal is split in two
    // because b is a hex digit and would otherwise be read as part of the escape.
    const Json entries = Json::array({
        entry(0, "file:///etc/passwd", "passwd"),
        entry(1, "file://" + secret, "secret.txt"),
        entry(2, secret, "secret.txt"),
        entry(3, "javascript:alert(1)", "x.txt"),
        entry(4, http.url("/f/ok.txt"), "../../../../outside.txt"),
        entry(5, http.url("/f/dots"), ".."),
        entry(6, http.url("/f/control"), "a\x01" "b.txt"),
        entry(7, http.url("/f/good.pdf"), "good.pdf"),
    });
    // Takes the place of the paged answer from SetUp and returns the same entries for any page.
    http.reply("POST", "/room/share/find", groupFilesOk(entries));
    // Taken before the list opens, so that files written while listing count as new too.
    const std::set<std::string> before = groupFilesTree(home);

    auto list = open(3, true);
    // Not loading is also true before the first request goes out, so the request itself is waited
    // for as well.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/room/share/find").empty() && !list->QV_isLoading(); }));
    std::vector<std::string> shown;
    for (const auto& file : list->dataArray) shown.push_back(file->fileName);
    // The name with parent folders is listed as its last part, outside.txt; the name made of two
    // dots leaves no file name and is dropped.
    EXPECT_EQ(shown, (std::vector<std::string>{"outside.txt", "good.pdf"}));

    // Each row listed previews its web address and downloads into the
    // downloads, from its cell and from its file screen.
    driver->layout();
    for (int row = 0; row < static_cast<int>(list->dataArray.size()); ++row) {
        SCOPED_TRACE(row);
        const auto file = list->dataArray[static_cast<size_t>(row)];
        // The later steps hand this address to the page and to the download, so it is checked
        // first.
        EXPECT_TRUE(FileInfo::isWebAddress(file->url)) << file->url;
        auto cell =
            std::dynamic_pointer_cast<QV_ZPShareFile_QVTableViewCell>(list->tableView->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        cell->stateButtonAction();
        // The download from the cell is finished before the file screen opens, so that screen
        // starts with a file already saved.
        ASSERT_TRUE(waitFor([&] { return receipt(file->url).state == platform::DownloadReceipt::Completed; }));
        list->didSelectRow(*list->tableView, {0, row});
        settleScreens();
        // The selection pushes the file screen, so it is found on top of the navigator; the cast
        // fails if some other screen came up.
        auto detail = std::dynamic_pointer_cast<QV_ZPFileDetail_QVViewController>(
            ZPNavigation::appNavigator()->topViewController());
        ASSERT_TRUE(detail);
        ASSERT_TRUE(driver->tap(*detail->preBtn));
        ASSERT_TRUE(detail->webPage);
        // The preview shows the web address itself, even though a saved copy already exists.
        EXPECT_EQ(detail->webPage->url, file->url);
        detail->webPage->view()->removeFromSuperview();
        settleScreens(0.5);
        // With the file already saved, this button opens it, which is why the page is expected at
        // once without waiting for a transfer.
        ASSERT_TRUE(driver->tap(*detail->downloadBtn));
        ASSERT_TRUE(detail->webPage);
        // Here the page's url is a local path, and it has to lie under the downloads folder
        // whatever name the entry carried.
        EXPECT_TRUE(platform::FileSystem::isPathInside(ZPDownloads::folder(), detail->webPage->url))
            << detail->webPage->url;
        detail->webPage->view()->removeFromSuperview();
        // Goes back to the list, so the next pass selects its row there and finds its own file
        // screen on top.
        detail->actionQuit();
        settleScreens();
    }
    EXPECT_EQ(platform::FileSystem::readFile(secret), std::string("private"));
    // What the home gained lies in the downloads, or is the store's.
    for (const auto& path : groupFilesTree(home)) {
        // Skips what was there before, which includes secret.txt, and what lies in the downloads
        // folder or is that folder.
        if (before.count(path) || platform::FileSystem::isPathInside(ZPDownloads::folder(), path) ||
            path == ZPDownloads::folder())
            continue;
        // The app's own store may have added files, so new paths as such are allowed. The names
        // the entries asked for end in .txt or .pdf, and a new file with either one outside the
        // downloads would be a misplaced download.
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(name.find(".txt"), std::string::npos) << path;
        EXPECT_EQ(name.find(".pdf"), std::string::npos) << path;
    }
}

} // namespace
