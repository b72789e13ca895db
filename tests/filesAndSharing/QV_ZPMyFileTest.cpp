// The local file picker: exactly the user's plain temporary files, one
// 60-point row each with its name, extension and type's icon; the
// pull-down reads the folder again; a tap hands the path back and closes.

#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_FileList_QVCell.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMyFile.h"
#include "TableView.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>

namespace {

// Fixture whose tests all start from the same folder: five files the picker must list, and several
// entries it must leave out. A test opens a picker with open(), lets time pass with settle(), then
// compares the picker's files with paths() and reads the cells through row().
class MyFilePickerTest : public ShellHttpTest {
protected:
    // The base set-up and the launch come before the folder is asked for, and all entries are on
    // disk before a test pushes its picker, so the first reading of the folder already meets the
    // whole mix.
    void SetUp() override {
        ShellHttpTest::SetUp();
        launchToMainScreen();
        folder = FileInfo::temporaryMediaFolder();
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
        // Written out of order, b.mp3 before a.jpg, while the tests expect a.jpg first: the order
        // has to come from the picker and not from creation. "notes" covers a name without an
        // extension, ".hidden" one that must stay off the list.
        for (const char* name : {"b.mp3", "a.jpg", "c.mp4", "notes", "report.pdf", ".hidden"}) put(name);
        // A folder, a link to a file elsewhere and another user's file are
        // none of the user's plain files.
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder + "sub"));
        // An ordinary picture one level down; it would turn up in the list if the reading went
        // into subfolders.
        put("sub/inner.jpg");
        // The link's target exists and can be read, so link.jpg has to be left out for being a
        // link and not for being broken.
        const std::string outside = platform::AppPaths::home() + "/outside.jpg";
        ASSERT_TRUE(platform::FileSystem::writeAtomically(outside, "elsewhere"));
        ASSERT_EQ(::symlink(outside.c_str(), (folder + "link.jpg").c_str()), 0);
        // A sibling folder under tmp/, to show that the picker keeps to its own folder and does
        // not gather from its neighbours.
        const std::string other = platform::AppPaths::home() + "/tmp/99999/";
        ASSERT_TRUE(platform::FileSystem::createDirectories(other));
        ASSERT_TRUE(platform::FileSystem::writeAtomically(other + "theirs.jpg", "theirs"));
    }
    // A failed assertion here ends this helper alone; the calling test records the failure and
    // runs on.
    void put(const std::string& name) {
        ASSERT_TRUE(platform::FileSystem::writeAtomically(folder + name, "bytes of " + name));
    }
    // The clock moves first and the driver settles afterwards, so work that falls due through the
    // advance is handled before the test looks.
    void settle(double seconds = 0.6) {
        clock->advance(seconds);
        driver->settle();
    }
    // The callback is in place before init() and the push. The returned pointer keeps the picker
    // alive after it has closed, so a test can still compare it with the top controller.
    std::shared_ptr<QV_ZPMyFile> open(std::function<void(const std::string&)> didSelect = nullptr) {
        auto picker = std::make_shared<QV_ZPMyFile>();
        picker->didSelect = std::move(didSelect);
        picker->init();
        ZPNavigation::push(picker);
        settle();
        return picker;
    }
    // The index path is section 0 and the row. The result is null when the cell is of another
    // class, so callers assert it before reading labels.
    static std::shared_ptr<QV_FileList_QVCell> row(QV_ZPMyFile& picker, int index) {
        return std::dynamic_pointer_cast<QV_FileList_QVCell>(picker.tableView->cellForRowAtIndexPath({0, index}));
    }
    // Full paths in the order given. The comparison with the picker's files is between vectors, so
    // a wrong order fails as well as a wrong member.
    std::vector<std::string> paths(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const char* name : names) out.push_back(folder + name);
        return out;
    }
    // Compares the object itself, so a different picker on top does not count.
    bool onTop(const std::shared_ptr<QV_ZPMyFile>& picker) const {
        return AppDelegate::shared().navigation->topViewController() == picker;
    }

    // Ends with a slash: names are appended to it without a separator.
    std::string folder;
};

TEST_F(MyFilePickerTest, RowsAreThePlainFilesWithNameExtensionAndTypeIcon) {
    auto picker = open();
    EXPECT_EQ(picker->files, paths({"a.jpg", "b.mp3", "c.mp4", "notes", "report.pdf"}));
    struct Row {
        const char* title;
        const char* subtitle;
        const char* icon;
    };
    // The subtitle is the extension without its dot, hence empty for "notes", which shares the
    // document icon with report.pdf.
    const std::vector<Row> rows = {{"a.jpg", "jpg", "picturefile"},
                                   {"b.mp3", "mp3", "music"},
                                   {"c.mp4", "mp4", "video"},
                                   {"notes", "", "QV_file_document"},
                                   {"report.pdf", "pdf", "QV_file_document"}};
    // Asserted, since the loop below asks for as many cells as there are expected rows.
    ASSERT_EQ(picker->tableView->numberOfRows(0), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        auto cell = row(*picker, static_cast<int>(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->title->text(), rows[i].title);
        EXPECT_EQ(cell->subtitle->text(), rows[i].subtitle);
        EXPECT_TRUE(PixelProbe::samePicture(cell->headImage->image(), QV_SkinManage::imageNamed(rows[i].icon)));
        EXPECT_DOUBLE_EQ(picker->tableView->rectForRow({0, static_cast<int>(i)}).height(), QV_ZPMyFile::kRowHeight);
    }
    // Drawn: the picture icon's green at the first row's icon, the
    // document's blue page at the fourth's.
    driver->layout();
    PixelProbe window(AppDelegate::shared().window->snapshot());
    // Share of an icon's pixels that pass the colour test. The frame is in window points but the
    // count is in pixels, so the area is multiplied by the scale twice: 30 by 30 points at scale 2
    // make 3600 pixels, and a share above 0.3 then needs more than 1080.
    auto share = [&](int index, const std::function<bool(platform::Color)>& isInk) {
        const auto& icon = *row(*picker, index)->headImage;
        const platform::Rect frame = icon.convertRectTo(icon.bounds(), nullptr);
        const double scale = window.image().pixelWidth() / platform::Screen::width();
        return static_cast<double>(window.count(frame, isInk)) / (frame.width() * frame.height() * scale * scale);
    };
    // The margin of 0.2 over red keeps white and grey pixels out, as their channels are equal or
    // nearly so.
    EXPECT_GT(share(0, [](platform::Color c) { return c.green > c.red + 0.2 && c.green > c.blue; }), 0.3);
    EXPECT_GT(share(3, [](platform::Color c) { return c.blue > c.red + 0.2 && c.blue > c.green; }), 0.3);
    driver->writeSnapshot("rows");
}

TEST_F(MyFilePickerTest, ArchivesAndDocumentsHaveTheirOwnIconsNeverAFolders) {
    // Most of these files are never written to disk: the icon follows from the path alone.
    // "logs.tar.gz" tests a double extension and "old.RAR" an upper-case one.
    const std::pair<const char*, const char*> icons[] = {
        {"backup.zip", "QV_file_archive"},   {"logs.tar.gz", "QV_file_archive"}, {"old.RAR", "QV_file_archive"},
        {"site.tar", "QV_file_archive"},     {"set.7z", "QV_file_archive"},      {"report.pdf", "QV_file_document"},
        {"plan.docx", "QV_file_document"},   {"notes", "QV_file_document"},      {"sheet.xlsx", "QV_file_document"},
        {"photo.jpg", "picturefile"},        {"song.mp3", "music"},              {"clip.mp4", "video"}};
    for (const auto& [name, icon] : icons) EXPECT_STREQ(QV_ZPMyFile::iconName(folder + name), icon) << name;
    // Drawn apart from the folder, and from each other.
    const auto folderPicture = QV_SkinManage::imageNamed("QV_file_dir");
    for (const char* icon : {"QV_file_archive", "QV_file_document"}) {
        // Checked before the comparison, so a missing picture is reported as missing and not taken
        // for a different one.
        ASSERT_TRUE(QV_SkinManage::imageNamed(icon)) << icon;
        EXPECT_FALSE(PixelProbe::samePicture(QV_SkinManage::imageNamed(icon), folderPicture)) << icon;
    }
    EXPECT_FALSE(PixelProbe::samePicture(QV_SkinManage::imageNamed("QV_file_archive"),
                                         QV_SkinManage::imageNamed("QV_file_document")));
}

// A name that reorders itself with a right-to-left override is shown in
// the order its characters really have.
TEST_F(MyFilePickerTest, ANameWithBidiControlsShowsItsRealOrder) {
    // Removes the five listed files so that the new one is the single row; the entries that are
    // never listed can stay.
    for (const char* name : {"b.mp3", "a.jpg", "c.mp4", "notes", "report.pdf"})
        ASSERT_TRUE(platform::FileSystem::removeItem(folder + name));
    put("invoice\u202Efdp.exe");
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        auto picker = open();
        ASSERT_EQ(picker->tableView->numberOfRows(0), 1);
        auto cell = row(*picker, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->title->text(), "invoicefdp.exe");
        EXPECT_EQ(cell->subtitle->text(), "exe");
        driver->writeSnapshot(std::string("bidi-name-") + language);
        // Closes this picker before the next language opens its own, so the two are not stacked.
        picker->actionQuit();
        settle();
    }
    platform::UserDefaults::standard().set("kLocalLanguage", static_cast<const char*>(nullptr));
    QV_ZPConstant::resetForTesting();
}

TEST_F(MyFilePickerTest, PullDownReadsTheFolderAgain) {
    auto picker = open();
    // One file comes and one goes, so the row count stays five and only the contents can show that
    // the folder was read again: d.png takes row 3, between c.mp4 and report.pdf.
    put("d.png");
    ::unlink((folder + "notes").c_str());
    picker->QV_scrollToPageUp();
    settle(1.1);
    EXPECT_EQ(picker->refreshCount, 1);
    EXPECT_EQ(picker->files, paths({"a.jpg", "b.mp3", "c.mp4", "d.png", "report.pdf"}));
    EXPECT_EQ(picker->tableView->numberOfRows(0), 5);
    EXPECT_EQ(row(*picker, 3)->title->text(), "d.png");

    // A folder that is gone gives an empty list.
    FileInfo::deleleFileAndDir(folder);
    ::rmdir((folder + "sub").c_str());
    // rmdir succeeds on an empty directory only, so this also proves that the hidden file, the
    // link and the subfolder are gone before the second refresh.
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    picker->QV_scrollToPageUp();
    settle(1.1);
    EXPECT_TRUE(picker->files.empty());
    EXPECT_EQ(picker->tableView->numberOfRows(0), 0);
}

TEST_F(MyFilePickerTest, ATapHandsThePathBackOnALaterTurnAndCloses) {
    for (bool withReceiver : {true, false}) {
        SCOPED_TRACE(withReceiver);
        // Optional, to tell a callback that never came from one that brought an empty path. The
        // callback writes to it by reference, so it must run before this pass ends; the settle()
        // after the tap sees to that.
        std::optional<std::string> chosen;
        auto picker = open(withReceiver ? std::function<void(const std::string&)>(
                                              [&](const std::string& path) { chosen = path; })
                                        : nullptr);
        ASSERT_TRUE(onTop(picker));
        // Row 2 is c.mp4 in the sorted list, the path expected below.
        auto cell = row(*picker, 2);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(*cell));
        EXPECT_FALSE(chosen.has_value()) << "not inside the tap";
        settle();
        // Without a receiver nothing is recorded, yet the picker must close just the same.
        EXPECT_EQ(chosen, withReceiver ? std::optional<std::string>(folder + "c.mp4") : std::nullopt);
        EXPECT_FALSE(onTop(picker));
        settle(1.1);
    }
}

} // namespace
