// The background-music chooser against the stack's "music/list": the tracks
// grouped by the pinyin initial of their artist, the keyword's pages, the
// previews one at a time (played through SDL's disk driver) and the use
// button that hands the recorder its track.

#include "MusicTestSupport.h"

#include "BMChineseSort.h"
#include "Button.h"
#include "PixelProbe.h"
#include "TextField.h"
#include "ZPSelectMusicGroups.h"
#include "ZPTableView.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

std::string musicTestFolded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

class SelectMusicTest : public MusicTest {
protected:
    // The artists of each section, by title.
    std::map<std::string, std::set<std::string>> groups() const {
        std::map<std::string, std::set<std::string>> out;
        EXPECT_EQ(chooser->indexArray.size(), chooser->letterResultArr.size());
        for (size_t i = 0; i < chooser->indexArray.size() && i < chooser->letterResultArr.size(); ++i)
            for (const auto& t : chooser->letterResultArr[i]) out[chooser->indexArray[i]].insert(t->nikeName);
        return out;
    }
    std::shared_ptr<ZPSelectMusicCell> rowCell(int section, int row) {
        return std::dynamic_pointer_cast<ZPSelectMusicCell>(
            chooser->tableView->cellForRowAtIndexPath(platform::IndexPath{section, row}));
    }
};

TEST_F(SelectMusicTest, ArtistsGroupUnderTheirPinyinOrLatinInitialsAcrossPages) {
    openChooser();
    EXPECT_EQ(chooser->array.size(), 20u);
    EXPECT_EQ(chooser->indexArray,
              (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "L", "M", "S", "W", "Z"}));
    EXPECT_EQ(chooser->letterIndexView->keys(), chooser->indexArray);
    auto first = groups();
    EXPECT_EQ(first["C"], (std::set<std::string>{"Chloe Martin", "陈静"}));
    EXPECT_EQ(first["Z"], (std::set<std::string>{"张伟", "赵磊", "周平"}));
    EXPECT_EQ(first["L"], (std::set<std::string>{"李娜", "刘洋"}));
    EXPECT_TRUE(chooser->qv_isShowFooterPull());

    // The section headers and the rows as the window shows them.
    EXPECT_EQ(chooser->titleForHeader(*chooser->tableView, 0), "A");
    auto anna = rowCell(0, 0);
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->nickName->text(), "Anna Lee");
    EXPECT_EQ(anna->name->text(), "Morning Rain");
    EXPECT_TRUE(anna->qv_selectBtn->isHidden());
    EXPECT_TRUE(driver->findByText("Morning Rain"));
    // Its cover from the stack.
    EXPECT_TRUE(waitFor([&] { return anna->icon->image() != nullptr; }));

    // The next page joins the groups: a polyphone by its reading, a digit
    // under "#" at the end, a lower-case name under its capital.
    chooser->QV_scrollToPageDown();
    ASSERT_TRUE(settled());
    EXPECT_EQ(chooser->array.size(), 40u);
    EXPECT_EQ(chooser->indexArray.size(), 27u);
    EXPECT_EQ(chooser->indexArray.back(), "#");
    EXPECT_EQ(chooser->letterIndexView->keys(), chooser->indexArray);
    auto all = groups();
    EXPECT_EQ(all["C"], (std::set<std::string>{"Chloe Martin", "陈静", "长风乐队"}));
    EXPECT_EQ(all["Z"], (std::set<std::string>{"张伟", "赵磊", "周平"}));
    EXPECT_EQ(all["L"], (std::set<std::string>{"李娜", "刘洋", "Leo Gray", "Lorraine Park", "林小雨"}));
    EXPECT_EQ(all["M"], (std::set<std::string>{"马超", "mia rose"}));
    EXPECT_EQ(all["#"], (std::set<std::string>{"3D Band"}));
    EXPECT_EQ(all["X"], (std::set<std::string>{"徐然"}));
    // The page merged into the kept groups: the very groups, in the very
    // order, that sorting the whole list gives.
    std::optional<std::vector<std::string>> sortedTitles;
    std::optional<std::vector<BMChineseSort::Elements>> sortedSections;
    BMChineseSort::sortAndGroup(ZPSelectMusicGroups::elementsOf(chooser->array), std::string("nikeName"),
                                [&](bool, auto, auto titles, auto sections) {
                                    sortedTitles = std::move(titles);
                                    sortedSections = std::move(sections);
                                });
    ASSERT_TRUE(waitFor([&] { return sortedSections.has_value(); }));
    EXPECT_EQ(*sortedTitles, chooser->indexArray);
    ASSERT_EQ(sortedSections->size(), chooser->letterResultArr.size());
    for (size_t i = 0; i < sortedSections->size(); ++i) {
        std::vector<std::shared_ptr<QV_ZPSelectMusicModel>> rows;
        for (const auto& e : (*sortedSections)[i]) rows.push_back(ZPSelectMusicGroups::trackOf(e));
        EXPECT_EQ(rows, chooser->letterResultArr[i]) << chooser->indexArray[i];
    }

    // An index letter brings its section to the top.
    const size_t x = static_cast<size_t>(std::find(chooser->indexArray.begin(), chooser->indexArray.end(), "X") -
                                         chooser->indexArray.begin());
    chooser->LetterIndexNavigationView(*chooser->letterIndexView, static_cast<int64_t>(x));
    driver->settle();
    auto xu = rowCell(static_cast<int>(x), 0);
    ASSERT_TRUE(xu);
    EXPECT_EQ(xu->nickName->text(), "徐然");
    EXPECT_TRUE(driver->visibleFrame(*xu).height() > 0);
}

TEST_F(SelectMusicTest, APullUpWhileSearchingPagesTheSameKeywordAndClearingBringsTheGroupsBack) {
    openChooser();
    const auto titles = chooser->indexArray;

    type("E");
    // While searching: one section of results, no index.
    EXPECT_EQ(chooser->numberOfSections(*chooser->tableView), 1);
    EXPECT_TRUE(chooser->letterIndexView->keys().empty());
    ASSERT_TRUE(settled());
    ASSERT_EQ(chooser->searchArray.size(), 20u);
    const auto firstPage = nikeNames(chooser->searchArray);
    EXPECT_EQ(chooser->titleForHeader(*chooser->tableView, 0), localized("ZPFriend_searchTitle"));
    EXPECT_TRUE(chooser->sectionIndexTitles(*chooser->tableView).empty());

    chooser->QV_scrollToPageDown();
    ASSERT_TRUE(settled());
    // The second page of "E" follows the first; every result holds it.
    ASSERT_EQ(chooser->searchArray.size(), 23u);
    EXPECT_TRUE(std::equal(firstPage.begin(), firstPage.end(), nikeNames(chooser->searchArray).begin()));
    std::set<std::string> distinct;
    for (const auto& t : chooser->searchArray) {
        distinct.insert(t->musicId);
        EXPECT_TRUE(musicTestFolded(t->name + " " + t->nikeName).find('e') != std::string::npos) << t->name;
    }
    EXPECT_EQ(distinct.size(), 23u);
    EXPECT_TRUE(chooser->qv_isShowFooterPull());
    // A page with nothing more hides the pull-up.
    chooser->QV_scrollToPageDown();
    ASSERT_TRUE(settled());
    EXPECT_EQ(chooser->searchArray.size(), 23u);
    EXPECT_FALSE(chooser->qv_isShowFooterPull());

    // A keyword with no track: an empty list, no pull-up.
    type("no such track");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(chooser->searchArray.empty());
    EXPECT_EQ(chooser->numberOfRows(*chooser->tableView, 0), 0);
    EXPECT_FALSE(chooser->qv_isShowFooterPull());

    type("");
    ASSERT_TRUE(settled());
    EXPECT_EQ(chooser->array.size(), 20u);
    EXPECT_EQ(chooser->indexArray, titles);
    EXPECT_EQ(chooser->letterIndexView->keys(), titles);
    EXPECT_EQ(chooser->numberOfSections(*chooser->tableView), static_cast<int>(titles.size()));
    EXPECT_TRUE(chooser->qv_isShowFooterPull());
}

TEST_F(SelectMusicTest, PreviewsPlayOneAtATimeAndUseAppearsOnceOneBegan) {
    openChooser();
    auto a = rowCell(0, 0);
    auto b = rowCell(1, 0);
    ASSERT_TRUE(a && b);

    ASSERT_TRUE(driver->tap(a->qv_playBtn));
    EXPECT_TRUE(a->qv_playBtn->isSelected());
    // Fetching the track: not yet playing, no use button.
    EXPECT_FALSE(a->qv_audioPlayer->qv_isPlaying());
    EXPECT_TRUE(a->qv_selectBtn->isHidden());
    ASSERT_TRUE(waitFor([&] { return !a->qv_selectBtn->isHidden(); }));
    EXPECT_TRUE(a->qv_audioPlayer->qv_isPlaying());
    // The use button in its green at its place.
    driver->settle();
    {
        PixelProbe probe(window->snapshot());
        const auto frame = a->qv_selectBtn->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({frame.minX() + 3, frame.minY() + 3}),
                                     platform::Color::fromRgb(ZPSelectMusicCell::kUseButtonColor), 0.08))
            << PixelProbe::describe(probe.at({frame.minX() + 3, frame.minY() + 3}));
    }

    // Another row: the first stops and loses its use button.
    ASSERT_TRUE(driver->tap(b->qv_playBtn));
    EXPECT_FALSE(a->qv_playBtn->isSelected());
    EXPECT_TRUE(a->qv_selectBtn->isHidden());
    EXPECT_FALSE(a->qv_audioPlayer->isLoaded());
    ASSERT_TRUE(waitFor([&] { return !b->qv_selectBtn->isHidden(); }));
    EXPECT_TRUE(b->qv_audioPlayer->qv_isPlaying());
    EXPECT_FALSE(a->qv_audioPlayer->qv_isPlaying());
    EXPECT_EQ(chooser->selectIndexPath, (platform::IndexPath{1, 0}));

    // The playing row again pauses it; its use button stays.
    advance(1.1);
    ASSERT_TRUE(driver->tap(b->qv_playBtn));
    EXPECT_FALSE(b->qv_audioPlayer->qv_isPlaying());
    EXPECT_FALSE(b->qv_selectBtn->isHidden());
    // Playing again for the use below.
    advance(1.1);
    ASSERT_TRUE(driver->tap(b->qv_playBtn));
    EXPECT_TRUE(b->qv_audioPlayer->qv_isPlaying());

    // Use: the preview stops before the recorder has the track, and the
    // chooser leaves.
    ASSERT_TRUE(driver->tap(b->qv_selectBtn));
    ASSERT_EQ(recorder->chosen.size(), 1u);
    EXPECT_EQ(recorder->chosen[0], b->qv_model());
    EXPECT_EQ(recorder->chosen[0]->nikeName, "Ben Carter");
    EXPECT_FALSE(recorder->soundingWhenChosen);
    EXPECT_FALSE(b->qv_audioPlayer->isLoaded());
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
}
