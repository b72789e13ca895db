// The label editor of one friend, opened from the remark screen: the chips
// above and below, choosing and dropping labels by id with the friend in
// their member lists, typing names, the deletes in the empty field, the
// chip menu, the area's height, and the picture.

#include "LabelsTestSupport.h"

#include "Button.h"
#include "EditMenu.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "ScrollView.h"
#include "TextField.h"

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Editor = QV_ZPSetLabel_QVVC;

// The snapshot test compares chip borders, fill and text with this shade, giving each check its
// own tolerance because thin lines and text blend with what lies behind them.
const platform::Color kGreen = platform::Color::fromRgb(0x4FC557);

class LabelEditorTest : public LabelsTest {
protected:
    // Keeps the remark screen in the fixture, because the editor is opened from it and a test may
    // open a second editor from the same screen or read its lists after the editor is gone.
    std::shared_ptr<Editor> open(const std::shared_ptr<QV_ZPUserObject>& user) {
        remark = openRemark(user);
        return openEditor(*remark);
    }
    std::shared_ptr<QV_ZPSetNoteAndLabel_QVVC> remark;
};

TEST_F(LabelEditorTest, AFriendWithoutLabelsSeesTheFieldAloneAboveAndEveryLabelUnchosenBelow) {
    storeLabel("g-1", "Work", kCat);
    storeLabel("g-2", "Family", "");
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->labelsArray.empty());
    // With no chip before it the field starts at the 10-point margin. Taking off that margin and
    // the 10 points below the field, the area's height of 50 leaves 30 for the field.
    EXPECT_EQ(editor->textField->frame().origin, (platform::Point{10, 10}));
    EXPECT_EQ(editor->scrollView->frame().height(), 50);
    EXPECT_EQ(titles(editor->allLabelsArray), (Strings{"Work", "Family"}));
    for (const auto& c : editor->allLabelsArray) EXPECT_FALSE(c->isSelected()) << c->title();
    EXPECT_EQ(editor->allScrollView->frame().y(), editor->scrollView->frame().maxY());
}

TEST_F(LabelEditorTest, ALowerChipChoosesByIdAndPutsTheFriendLastInItsMembers) {
    // Two labels of one name: the friend is in the second only.
    storeLabel("g-1", "Work", kCat);
    storeLabel("g-2", "Work", kBob);
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->allLabelsArray.size(), 2u);
    // Both chips carry the same title, so selection has to come from each label's member list. A
    // match by name would select the two together.
    EXPECT_FALSE(editor->allLabelsArray[0]->isSelected());
    EXPECT_TRUE(editor->allLabelsArray[1]->isSelected());

    ASSERT_TRUE(driver->tap(editor->allLabelsArray[0]));
    EXPECT_EQ(titles(editor->labelsArray), (Strings{"Work", "Work"}));
    EXPECT_EQ(editor->array.back()->groupId, "g-1");
    // The choice edits the member string of the label object at once, appending the friend after
    // Cat. The comparison is of whole strings, so it depends on the order too.
    EXPECT_EQ(editor->allArray[0]->userIdList, std::string(kCat) + "," + kBob);
    EXPECT_TRUE(editor->allLabelsArray[0]->isSelected());

    // The chosen list is now g-2, g-1. A second tap on the same chip undoes the first: g-1 leaves
    // the list and the friend leaves its members, without a comma left behind.
    ASSERT_TRUE(driver->tap(editor->allLabelsArray[0]));
    ASSERT_EQ(editor->array.size(), 1u);
    EXPECT_EQ(editor->array[0]->groupId, "g-2") << "the other label of that name stays chosen";
    EXPECT_EQ(editor->allArray[0]->userIdList, kCat);
    EXPECT_EQ(storedMembers().at("g-1"), kCat) << "nothing stored before a save";
}

TEST_F(LabelEditorTest, ReturnChoosesAnExistingNameClearsAChosenOneAndTypesANewOne) {
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Family", "");
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    // All cases run on one editor, one after another, so upper lists what the earlier cases left
    // plus the new chip. Reordering the cases changes the expected values.
    struct Case {
        std::string typed;
        Strings upper;
        bool familyChosen;
    };
    const std::vector<Case> cases = {
        {"Work", {"Work"}, false},             // chosen already: cleared only
        {"Family", {"Work", "Family"}, true},  // an existing label: chosen
        {"Hiking", {"Work", "Family", "Hiking"}, true}, // new: a chip without id
        {"", {"Work", "Family", "Hiking"}, true},       // nothing typed: nothing
    };
    for (const auto& c : cases) {
        editor->textField->setText(c.typed);
        // Return reaches the editor as a newline in the text change callback. The result is true
        // in each case, the empty field included.
        EXPECT_TRUE(editor->textFieldShouldChangeCharactersInRange("\n"));
        EXPECT_EQ(titles(editor->labelsArray), c.upper) << c.typed;
        // Family stays selected below once its case has run, so adding Hiking or pressing Return
        // on nothing must not reset the lower chips.
        EXPECT_EQ(chip(editor->allLabelsArray, "Family")->isSelected(), c.familyChosen) << c.typed;
        EXPECT_TRUE(editor->textField->text().empty()) << c.typed;
    }
    // The last entry is Hiking, which has no id because no server has created it yet. Family had
    // no members, so its list becomes the friend's id alone, with no leading comma.
    EXPECT_TRUE(editor->array.back()->groupId.empty());
    EXPECT_EQ(editor->allArray[1]->userIdList, kBob);
}

TEST_F(LabelEditorTest, LabelsTypedOneAfterAnotherAtTheKeyboardEachBecomeAChip) {
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    // The field is tapped once, before the loop. Each later name can be typed only if adding a
    // chip and laying out the area again leaves the field as first responder.
    ASSERT_TRUE(driver->tap(editor->textField));
    for (const char* name : {"Work", "Gym", "Choir"}) {
        ASSERT_TRUE(driver->typeText(name)) << "the field lost the keyboard before " << name;
        ASSERT_TRUE(driver->pressReturn());
    }
    EXPECT_EQ(titles(editor->labelsArray), (Strings{"Work", "Gym", "Choir"}));
}

TEST_F(LabelEditorTest, TwoDeletesInTheEmptyFieldMarkThenRemoveTheLastChip) {
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Family", kBob);
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->textField->becomeFirstResponder());
    // Gives the first delete a character to remove. After it the field is empty, and the next
    // delete is the first one that concerns the chips.
    editor->textField->setText("x");
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_FALSE(editor->labelsArray.back()->isSelected()) << "a delete with text changes no chip";

    // In the empty field a delete first marks the last chip and leaves the list alone, so one key
    // press too many does not drop a label.
    ASSERT_TRUE(driver->deleteBackward());
    ASSERT_EQ(titles(editor->labelsArray), (Strings{"Work", "Family"}));
    EXPECT_TRUE(editor->labelsArray.back()->isSelected());
    EXPECT_FALSE(editor->labelsArray.front()->isSelected());

    // The delete on a marked chip works like deselecting it below: the label leaves the chosen
    // list, its lower chip is cleared and the friend is taken out of its members, here leaving an
    // empty string.
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_EQ(titles(editor->labelsArray), (Strings{"Work"}));
    EXPECT_FALSE(chip(editor->allLabelsArray, "Family")->isSelected()) << "deselected below";
    EXPECT_EQ(editor->allArray[1]->userIdList, "");
}

TEST_F(LabelEditorTest, AnUpperChipOffersDeleteAndDismissingTheMenuUnmarksEveryChip) {
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Family", kBob);
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    // Unlike a lower chip, which toggles on a tap, an upper chip is marked and shows a menu. The
    // label stays chosen until the menu is answered.
    ASSERT_TRUE(driver->tap(editor->labelsArray[0]));
    auto menu = platform::EditMenu::current();
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(menu->buttonTitles(), (Strings{localized("ZP_Delete")}));
    EXPECT_TRUE(editor->labelsArray[0]->isSelected());
    EXPECT_FALSE(editor->labelsArray[1]->isSelected());
    menu->dismiss();
    EXPECT_FALSE(editor->labelsArray[0]->isSelected());

    ASSERT_TRUE(driver->tap(editor->labelsArray[1]));
    // The menu is fetched again because the earlier one was dismissed. Its answer removes the
    // marked label, and the remaining chip must not inherit the mark.
    ASSERT_TRUE(platform::EditMenu::current()->answer(localized("ZP_Delete")));
    EXPECT_EQ(titles(editor->labelsArray), (Strings{"Work"}));
    EXPECT_FALSE(chip(editor->allLabelsArray, "Family")->isSelected());
    EXPECT_FALSE(editor->labelsArray[0]->isSelected());
}

TEST_F(LabelEditorTest, ManyChosenLabelsKeepTheUpperAreaAt130PointsShowingItsEnd) {
    for (int i = 0; i < 14; ++i) storeLabel("g-" + std::to_string(i), "Label number " + std::to_string(i), kBob);
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    auto& upper = *editor->scrollView;
    EXPECT_EQ(upper.frame().height(), Editor::kUpperMaxHeight);
    // The field follows the last chip, so its bottom edge plus the 10-point margin gives the full
    // content height.
    const double content = editor->textField->frame().maxY() + 10;
    EXPECT_EQ(upper.contentSize().height, content);
    // The offset scrolls to the end, where the field is: content 210 points high, for example,
    // would give 210 - 130 = 80, hiding the first 80 points.
    EXPECT_EQ(upper.contentOffset().y, content - Editor::kUpperMaxHeight);
    // Lines break where the next chip would come within 10 points of the edge.
    for (const auto& c : editor->labelsArray) EXPECT_LE(c->frame().maxX() + 10, platform::Screen::width());
}

TEST_F(LabelEditorTest, TheSecondOpeningWorksOnTheRemarkScreensOwnLists) {
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Family", "");
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    // Confirm hands the editor's lists to the remark screen, and the second editor then starts
    // from those lists instead of reading the labels afresh.
    editor->onSave();
    settle();
    ASSERT_EQ(namesOf(remark->array), (Strings{"Work"}));
    editor = openEditor(*remark);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(driver->tap(chip(editor->allLabelsArray, "Family")));
    ASSERT_TRUE(driver->tap(editor->qv_gotoBackBtn));
    settle();
    EXPECT_EQ(namesOf(remark->array), (Strings{"Work", "Family"})) << "kept although the editor was left by back";
    // Back skips the hand-back that redraws the summary, so the text still names Work alone while
    // the list behind it already holds Family as well.
    EXPECT_EQ(remark->labContLab->text(), "Work") << "the summary is not redrawn";
}

TEST_F(LabelEditorTest, SnapshotOfTheChips) {
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Family", kBob);
    storeLabel("g-3", "Running club", kCat);
    auto editor = open(bob());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(driver->tap(editor->labelsArray[1]));
    platform::EditMenu::current()->dismiss();
    // Dismissing the menu has just unmarked the chip, so the action is called directly to mark it
    // again for the picture.
    editor->labelBtnAction(*editor->labelsArray[1]);
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("label-editor-chips");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    // A plain chip above: white inside, green border and text.
    const platform::Rect plain = driver->frameInWindow(*editor->labelsArray[0]);
    // Six points in from the left edge at mid height lies past the border and before the title, so
    // the pixel shows the chip's background.
    EXPECT_TRUE(PixelProbe::near(probe.at({plain.x() + 6, plain.midY()}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({plain.x() + 6, plain.midY()}));
    EXPECT_GT(probe.count(plain, [](platform::Color c) { return PixelProbe::near(c, kGreen, 0.12); }), 20);
    // The marked chip: filled green.
    const platform::Rect marked = driver->frameInWindow(*editor->labelsArray[1]);
    EXPECT_TRUE(PixelProbe::near(probe.at({marked.x() + 8, marked.y() + 4}), kGreen, 0.1))
        << PixelProbe::describe(probe.at({marked.x() + 8, marked.y() + 4}));
    // A chosen chip below: white with a green border; an unchosen one grey-bordered.
    const platform::Rect chosen = driver->frameInWindow(*chip(editor->allLabelsArray, "Work"));
    // Half a point below the top edge falls on the border line itself, which is how a chosen chip
    // is told from an unchosen one here.
    EXPECT_TRUE(PixelProbe::near(probe.at({chosen.midX(), chosen.y() + 0.5}), kGreen, 0.15))
        << PixelProbe::describe(probe.at({chosen.midX(), chosen.y() + 0.5}));
    const platform::Rect unchosen = driver->frameInWindow(*chip(editor->allLabelsArray, "Running club"));
    EXPECT_FALSE(PixelProbe::near(probe.at({unchosen.midX(), unchosen.y() + 0.5}), kGreen, 0.15));
}

} // namespace
