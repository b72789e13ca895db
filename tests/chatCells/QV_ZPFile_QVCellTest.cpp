// The file bubble: its card's place and the row heights, the upload bar of
// this message only, the tap and its unread dot, a reused cell, the
// countdown of a read-once file, and how both sides look.

#include "QV_ZPFile_QVCellTestSupport.h"

#include "FileInfo.h"
#include "FileSystem.h"
#include "QVProgress.h"
#include "TextsShownCut.h"
#include "ZPServerNotifications.h"

#include <tuple>

// Runs file bubbles through a cell host: a test stores a message, shows it, takes the live cell
// back from its row and checks frames, texts, stored columns and posted notices. Test and cell
// share the message record, so several tests change its fields after storing or showing it, then
// drive the cell by a notice, a tap or a draw call. Upload progress arrives through postProgress,
// whose id picks the message, and countdowns are moved on by step(). The reuse checks depend on
// row 0 giving back the same cell object after a second show().
class FileCellTest : public FileReplyCellTest {
protected:
    void postProgress(const std::string& id, double fraction) {
        platform::post(
            zpserver::kUploadFileProgressNotification,
            nlohmann::json{{"file", id}, {"uploadProgress", {{"fractionCompleted", fraction}}}});
    }
};

TEST_F(FileCellTest, TheCardSitsBySideAndTheRowIsAThirdOfTheScreen) {
    // The expected places hold for this width only: my card starts at 375 - 58 - 235 = 82, a
    // received one at 58. A time line moves the card down by 40 but adds 20 to the row; a received
    // group message moves it by 10 and adds 20, so both together give y 60 and height 205.
    ASSERT_EQ(platform::Screen::width(), 375);
    checkPlaces<QV_ZPFile_QVCell>(
        {
            {"mine", true, false, false, 82, 10, 165},
            {"received", false, false, false, 58, 10, 165},
            {"mine, time line", true, false, true, 82, 50, 185},
            {"received in a group", false, true, false, 58, 20, 185},
            {"received in a group, time line", false, true, true, 58, 60, 205},
        },
        [&](const std::string& id, const PlaceCase& c) {
            return storeFile(id, c.mine, "/tmp/some/where/report " + id + ".pdf", c.group ? kCardRoom : "");
        },
        [&](QV_ZPFile_QVCell& cell, const std::string& id, const PlaceCase& c) {
            EXPECT_EQ(cell.bubbleBg->frame().size, (platform::Size{235, 82}));
            EXPECT_EQ(cell.imageBackground->frame(), platform::Rect(0, 0, 235, 82));
            EXPECT_EQ(cell.progressView->frame(), platform::Rect(2, 52, 233, 0.5));
            // The tile spans 12 to 72 across the card and the texts start at 84, 12 further on.
            // The 40-point icon has 10 points on every side within the 60-point tile.
            EXPECT_EQ(cell.fileTile->frame(), platform::Rect(12, 12, 60, 60));
            EXPECT_EQ(cell.fileImage->frame(), platform::Rect(10, 10, 40, 40));
            EXPECT_EQ(cell.fileNameLabel->frame(), platform::Rect(84, 12, 130, 21));
            EXPECT_EQ(cell.title->frame(), platform::Rect(84, 37, 130, 19));
            // The message was given a whole path, yet the label shows its last part alone:
            // "/tmp/some/where/report place0.pdf" reads "report place0.pdf".
            EXPECT_EQ(cell.fileNameLabel->text(), "report " + id + ".pdf");
            EXPECT_EQ(cell.title->text(), localized("ZP_File"));
            EXPECT_NE(cell.fileImage->image(), nullptr);
            // Cached in the record and its row.
            EXPECT_EQ(cell.msg->chatMsgHeight, std::to_string(c.rowHeight));
            writeHeights();
            EXPECT_EQ(column(id, "chatMsgHeight", c.group ? kCardRoom : kFriend),
                      platform::SqlValue(std::to_string(c.rowHeight)));
        });
}

TEST_F(FileCellTest, TheUploadBarFollowsThisMessageAndHidesWhenSent) {
    auto m = storeFile("up1", true, FileInfo::temporaryMediaFolder() + "notes.txt");
    // storeFile makes a message that is already sent, so the state of a running upload is set on
    // the record before the cell is shown.
    m->isSend = 0;
    m->isShowWait = true;
    show({m});
    auto cell = cellAs<QV_ZPFile_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->progressView->isHidden());

    postProgress("up1", 0.4);
    EXPECT_FALSE(cell->progressView->isHidden());
    EXPECT_DOUBLE_EQ(cell->progressView->progress(), 0.4);
    // Another message's upload leaves the bar as it is.
    postProgress("someone-else", 0.8);
    EXPECT_DOUBLE_EQ(cell->progressView->progress(), 0.4);
    // Done uploading, not yet reported sent: 99%.
    postProgress("up1", 1.0);
    EXPECT_DOUBLE_EQ(cell->progressView->progress(), 0.99);
    EXPECT_EQ(cell->progressView->visibleText(), "99%");
    EXPECT_FALSE(cell->progressView->isHidden());

    // The field changes before the redraw, since drawIsSend takes no argument and has to find the
    // new state in the record. Only now does the bar reach 1; the upload report alone left it at
    // 0.99.
    m->isSend = 1;
    cell->drawIsSend();
    EXPECT_TRUE(cell->progressView->isHidden());
    EXPECT_DOUBLE_EQ(cell->progressView->progress(), 1);

    // The cell shown for another file of mine keeps the bar hidden.
    auto other = storeFile("up2", true, FileInfo::temporaryMediaFolder() + "other.txt");
    other->isSend = 0;
    other->isShowWait = true;
    // This report arrives while the cell still shows up1, just before it is handed to up2. Neither
    // that fraction nor the earlier progress may carry over.
    postProgress("up1", 0.5);
    show({other});
    // Without the same cell object the check below would pass on a fresh cell and say nothing
    // about reuse.
    ASSERT_EQ(cellAs<QV_ZPFile_QVCell>(0), cell);
    EXPECT_TRUE(cell->progressView->isHidden());
}

TEST_F(FileCellTest, TheUploadBarGoesWhenTheReadReceiptComesFirstAndALateReportBringsItNotBack) {
    auto m = storeFile("up3", true, FileInfo::temporaryMediaFolder() + "late.txt");
    m->isSend = 0;
    m->isShowWait = true;
    show({m});
    auto cell = cellAs<QV_ZPFile_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    postProgress("up3", 1.0);
    EXPECT_FALSE(cell->progressView->isHidden());

    m->isRead = 1;
    m->isSend = 1;
    // Both fields are set before either call, so the read mark is drawn first on a message that
    // already counts as sent. The bar must still be gone after the pair.
    cell->drawIsRead();
    cell->drawIsSend();
    EXPECT_TRUE(cell->progressView->isHidden());

    // The same report showed the bar at 99% while isSend was 0; with isSend at 1 it must change
    // nothing visible.
    postProgress("up3", 1.0);
    EXPECT_TRUE(cell->progressView->isHidden());
}

TEST_F(FileCellTest, TapsPostTheMessageAndAReceivedFilesDotGoesAtOnce) {
    NotificationRecorder taps{zpchatcells::kSystemFileNotification};
    auto received = storeFile("t1", false, "plan.pdf");
    auto mine = storeFile("t2", true, "/tmp/x/mine.pdf");
    show({received, mine});
    auto cell = cellAs<QV_ZPFile_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->readImage, nullptr);
    EXPECT_FALSE(cell->readImage->isHidden());
    const platform::Rect bubble = cell->bubbleBg->frame();
    // The dot is 8 points square, 2 to the right of the card and centred on its height. Here the
    // card is at (58, 10) and 235 by 82, so the dot lands at (295, 47).
    EXPECT_EQ(cell->readImage->frame(), platform::Rect(bubble.maxX() + 2, bubble.midY() - 4, 8, 8));
    // Shown, not opened: no receipt yet.
    EXPECT_TRUE(ZPXMPP::sharedInstance().poolSendRead.empty());

    ASSERT_TRUE(driver->tap(cell->bubbleBg));
    ASSERT_EQ(taps.objects.size(), 1u);
    EXPECT_EQ(taps.objects[0], received);
    EXPECT_TRUE(cell->readImage->isHidden());
    ASSERT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), 1u);
    // The queued receipt carries the id of the message that was read as its content.
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead[0]->content, "t1");
    // In a one-to-one chat the store learns it with the acknowledgement.
    EXPECT_EQ(column("t1", "isRead"), platform::SqlValue(0));

    // My own file: no receipt, the same notice.
    auto own = cellAs<QV_ZPFile_QVCell>(1);
    ASSERT_TRUE(driver->tap(own->bubbleBg));
    ASSERT_EQ(taps.objects.size(), 2u);
    EXPECT_EQ(taps.objects[1], mine);
    // The count stays at the one receipt from the received file, while the tap notices went up to
    // two.
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), 1u);
}

TEST_F(FileCellTest, AReusedCellWithAnEmptyNameShowsNoName) {
    auto named = storeFile("r1", false, "budget.xlsx");
    show({named});
    auto cell = cellAs<QV_ZPFile_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->fileNameLabel->text(), "budget.xlsx");
    auto nameless = storeFile("r2", false, "");
    show({nameless});
    ASSERT_EQ(cellAs<QV_ZPFile_QVCell>(0), cell);
    // The empty name has to be written to the label too; a cell that skipped it would still show
    // "budget.xlsx" from the previous message.
    EXPECT_EQ(cell->fileNameLabel->text(), "");
}

TEST_F(FileCellTest, ANameWithBidiControlsShowsItsRealOrder) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"b1", "invoice\u202Efdp.exe", "invoicefdp.exe"},
        {"b2", "\u2067report\u2069\u200F.pdf", "report.pdf"},
    };
    for (const auto& [id, name, shown] : cases) {
        show({storeFile(id, false, name)});
        auto cell = cellAs<QV_ZPFile_QVCell>(0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->fileNameLabel->text(), shown) << name;
    }
}

TEST_F(FileCellTest, AReadOnceFileCountsDownWhenOpenedAndLeavesWithItsDownload) {
    NotificationRecorder burns{zpsession::kReadDelNotification};
    const std::string folder = FileInfo::temporaryMediaFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    // The received message carries just "secret.pdf"; its download is the file of that name in
    // this folder.
    const std::string download = folder + "secret.pdf";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(download, "%PDF-1.4 secret"));
    // My own file in that folder, which a received message names by its path.
    const std::string mine = folder + "mine.pdf";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(mine, "%PDF-1.4 mine"));
    auto keep = storeFile("k1", false, "kept.pdf");
    keep->isRead = 1;
    auto burn = storeFile("b1", false, "secret.pdf");
    burn->isReadDel = 1;
    // The message was inserted before isReadDel was set, so the row is brought in line with the
    // record here.
    writeReadDel("b1", 1);
    show({keep, burn});
    auto cell = cellAs<QV_ZPFile_QVCell>(1);
    ASSERT_NE(cell, nullptr);
    // The dial shows below the card; nothing counts down before it is opened.
    EXPECT_FALSE(cell->readDeleteView->isHidden());
    EXPECT_FALSE(static_cast<bool>(cell->readDelTimer));
    // Far longer than the five-second countdown, so a timer started by showing the cell would have
    // fired by now.
    step(30);
    EXPECT_TRUE(burns.objects.empty());

    // Opened: five seconds from now.
    ASSERT_TRUE(driver->tap(cell->bubbleBg));
    EXPECT_TRUE(static_cast<bool>(cell->readDelTimer));
    EXPECT_EQ(cell->timerIndex, 5);
    step(4);
    EXPECT_TRUE(burns.objects.empty());
    EXPECT_TRUE(platform::FileSystem::exists(download));
    step(1);
    ASSERT_EQ(burns.objects.size(), 1u);
    EXPECT_EQ(burns.objects[0], burn);
    // The row and the downloaded file are gone as soon as the countdown ends; the list entry is
    // checked 0.6 seconds later.
    EXPECT_FALSE(stored("b1"));
    EXPECT_FALSE(platform::FileSystem::exists(download));
    step(0.6);
    EXPECT_FALSE(inList(burn));
    EXPECT_TRUE(inList(keep));
    EXPECT_TRUE(stored("k1"));
    // A timer left running after the burn would post a second notice in this time.
    step(30);
    EXPECT_EQ(burns.objects.size(), 1u);

    // A read-once file naming a path leaves without touching that file.
    auto named = storeFile("b2", false, mine);
    named->isReadDel = 1;
    writeReadDel("b2", 1);
    show({named});
    auto other = cellAs<QV_ZPFile_QVCell>(0);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(driver->tap(other->bubbleBg));
    // Five seconds of countdown plus the 0.6 allowed for leaving the list.
    step(5.6);
    EXPECT_FALSE(stored("b2"));
    EXPECT_TRUE(platform::FileSystem::exists(mine));
}

TEST_F(FileCellTest, AReadOnceFileOfMineBurnsFromItsSendingAndKeepsMyCopy) {
    NotificationRecorder burns{zpsession::kReadDelNotification};
    const std::string folder = FileInfo::temporaryMediaFolder();
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    const std::string original = folder + "sent.pdf";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(original, "%PDF-1.4 mine"));
    // The fields are set in the callback because it runs before the insert. It also replaces the
    // default sending time of a minute ago, by which the ten seconds would already be over.
    auto burn = storeKind("b2", Msg::kTypeFile, true, [&](Msg& m) {
        m.setFileName(original);
        m.isReadDel = 2; // ten seconds
        m.timeSend = clock->wallNow() - 7;
    });
    writeReadDel("b2", 2);
    show({burn});
    auto cell = cellAs<QV_ZPFile_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    // Sent 7 seconds ago with 10 allowed leaves 3, and the dial shows the share left, 3 / 10 =
    // 0.3. No tap is needed for my own message.
    EXPECT_EQ(cell->timerIndex, 3);
    EXPECT_DOUBLE_EQ(cell->whprogress->progress(), 0.3);
    step(3);
    ASSERT_EQ(burns.objects.size(), 1u);
    step(0.6);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_TRUE(platform::FileSystem::exists(original));
}

TEST_F(FileCellTest, SnapshotsShowTheWhiteCardTheTileAndTheIcon) {
    auto received = storeFile("s1", false, "Quarterly report.pdf");
    auto mine = storeFile("s2", true, "/tmp/x/Holiday photos.zip");
    show({received, mine});
    EXPECT_EQ(textsShownCut(*driver), "") << "a longer name keeps to its line by design";
    EXPECT_FALSE(driver->writeSnapshot("file-bubbles").empty());
    const PixelProbe probe(window->snapshot());
    const platform::Color white = platform::Color::fromRgb(0xFFFFFF);
    const platform::Color tile = platform::Color::fromRgb(0xECF0F5);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAs<QV_ZPFile_QVCell>(row);
        ASSERT_NE(cell, nullptr);
        // The snapshot covers the whole window, so the probe points are built from window
        // coordinates rather than from the card's frame in its cell.
        const platform::Rect card = cell->bubbleBg->frameInWindow();
        // White to the right of the texts, the tile's grey-blue in its corner.
        EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 12, card.maxY() - 10}), white))
            << PixelProbe::describe(probe.at({card.maxX() - 12, card.maxY() - 10}));
        // The tile covers 12 to 72 of the card both ways and the icon 22 to 62, so (15, 67) falls
        // on bare tile.
        EXPECT_TRUE(PixelProbe::near(probe.at({card.x() + 15, card.y() + 67}), tile, 0.03))
            << PixelProbe::describe(probe.at({card.x() + 15, card.y() + 67}));
        // The folder's blue in the middle of the tile, the name's dark ink.
        const auto folder = probe.at({card.x() + 42, card.y() + 48});
        EXPECT_GT(folder.blue, 0.8);
        EXPECT_LT(folder.red, 0.5);
        // Dark pixels are counted over the whole label because a single point could fall between
        // the strokes of the letters.
        EXPECT_GT(probe.count(cell->fileNameLabel->frameInWindow(),
                              [](platform::Color c) { return c.red < 0.4 && c.green < 0.4 && c.blue < 0.45; }),
                  20);
    }
    // Only the received card shows its red dot.
    auto theirs = cellAs<QV_ZPFile_QVCell>(0);
    const platform::Rect dot = theirs->readImage->frameInWindow();
    EXPECT_GT(probe.count(dot, [](platform::Color c) { return c.red > 0.8 && c.green < 0.4; }), 10);
}
