// Saving one friend's labels from the remark screen and its label editor
// against the loopback label server: creations first, each reply giving
// its own label an id and making the friend its member, then the friend's
// complete label set; the store afterwards; what Confirm keeps without the
// editor and what an empty choice clears; and no label made twice.

#include "LabelsTestSupport.h"

#include "Button.h"
#include "TextField.h"
#include "ZPLabelSaveChain.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class LabelChainTest : public LabelsTest {
protected:
    void SetUp() override {
        LabelsTest::SetUp();
        serveLabels();
    }
    static LabelRef typed(const std::string& name) {
        auto label = std::make_shared<QV_ZPLabelObject>();
        label->groupName = name;
        return label;
    }
    // The editor's lists handed to the remark screen as its hand-back
    // would leave them.
    static void chooseInEditor(QV_ZPSetNoteAndLabel_QVVC& remark, std::vector<LabelRef> chosen,
                               std::vector<LabelRef> all = {}) {
        QV_ZPSetLabel_QVVC editor;
        editor.array = std::move(chosen);
        editor.allArray = std::move(all);
        remark.QV_refreshLabel(editor);
    }
    bool closed(const std::shared_ptr<QV_ZPSetNoteAndLabel_QVVC>& screen) {
        return runUntil([&] { return !screenOnTop(screen); });
    }
};

TEST_F(LabelChainTest, TwoNewLabelsAndAnExistingOneGetTheirIdsInReplyOrderAndOneFullSet) {
    auto friendRow = bob();
    auto work = storeLabel("g-0", "Work", kCat);
    auto remark = openRemark(friendRow);
    // The first creation is answered last.
    labels->slowNames["Gym"] = 0.4;
    // The editor adds the friend to the existing label's members.
    work->userIdList = std::string(kCat) + "," + kBob;
    chooseInEditor(*remark, {typed("Gym"), work, typed("Choir")}, {work});
    remark->name->setText("Bobby");
    remark->onSave();
    ASSERT_TRUE(closed(remark));
    // Gym's member update may still be on its way when the set's reply
    // closed the screen.
    ASSERT_TRUE(runUntil([&] { return labelPaths().size() >= 5; })) << ::testing::PrintToString(labelPaths());

    // Both creations go out at once, in either order on the wire.
    Strings added = sent("friendGroup/add", "groupName");
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (Strings{"Choir", "Gym"}));
    const std::string gym = remark->array[0]->groupId;
    const std::string choir = remark->array[2]->groupId;
    ASSERT_FALSE(gym.empty());
    ASSERT_FALSE(choir.empty());
    EXPECT_NE(gym, choir);
    // Choir's reply came first.
    EXPECT_EQ(sent("friendGroup/updateGroupUserList", "groupId"), (Strings{choir, gym}));
    EXPECT_EQ(sent("friendGroup/updateGroupUserList", "userIdListStr"), (Strings{kBob, kBob}));
    EXPECT_EQ(sent("friendGroup/updateFriend", "groupIdStr"), (Strings{"[" + gym + ",g-0," + choir + "]"}));
    EXPECT_EQ(sent("friendGroup/updateFriend", "toUserId"), (Strings{kBob}));
    // The set goes out once both creations were answered: after both of
    // them and Choir's member update; Gym's member update goes out beside
    // it, and either may reach the server first.
    const Strings paths = labelPaths();
    ASSERT_EQ(paths.size(), 5u) << ::testing::PrintToString(paths);
    const auto setAt = std::find(paths.begin(), paths.end(), "friendGroup/updateFriend");
    ASSERT_NE(setAt, paths.end());
    EXPECT_EQ(std::count(paths.begin(), setAt, "friendGroup/add"), 2) << ::testing::PrintToString(paths);
    EXPECT_GE(std::count(paths.begin(), setAt, "friendGroup/updateGroupUserList"), 1)
        << ::testing::PrintToString(paths);

    const auto members = storedMembers();
    EXPECT_EQ(members.at(gym), kBob);
    EXPECT_EQ(members.at(choir), kBob);
    EXPECT_EQ(members.at("g-0"), std::string(kCat) + "," + kBob) << "the editor's member change is stored";
    EXPECT_EQ(namesOf(QV_ZPLabelObject::sharedInstance()->fetchLabelsWithUserId(kBob)),
              (Strings{"Work", "Choir", "Gym"}));

    // The record is handed back with the remark, after the screen closed.
    settle();
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(handedBack[0], friendRow) << "the opener's own record";
    EXPECT_EQ(friendRow->remarkName.value_or(""), "Bobby");
}

TEST_F(LabelChainTest, TwoNewLabelsOfOneNameEachGetAnIdAndTheSetCompletes) {
    auto remark = openRemark(bob());
    chooseInEditor(*remark, {typed("Mates"), typed("Mates")});
    remark->onSave();
    ASSERT_TRUE(closed(remark));
    EXPECT_EQ(sent("friendGroup/add", "groupName"), (Strings{"Mates", "Mates"}));
    const std::string first = remark->array[0]->groupId;
    const std::string second = remark->array[1]->groupId;
    EXPECT_NE(first, second);
    EXPECT_EQ(sent("friendGroup/updateFriend", "groupIdStr"), (Strings{"[" + first + "," + second + "]"}));
    EXPECT_EQ(storedMembers(), (std::map<std::string, std::string>{{"g-1", kBob}, {"g-2", kBob}}));
}

TEST_F(LabelChainTest, ChosenLabelsThatExistGoOutBareAndASingleNewOneInBrackets) {
    struct Case {
        std::vector<std::string> chosen; // "+name" is typed new
        std::string groupIdStr;
    };
    const std::vector<Case> cases = {
        {{"g-7", "g-8"}, "g-7,g-8"},
        {{"+Solo"}, "[g-1]"},
    };
    for (const auto& c : cases) {
        http.clearRequests();
        labels->next = 1;
        auto remark = openRemark(bob());
        std::vector<LabelRef> chosen;
        for (const auto& entry : c.chosen)
            chosen.push_back(entry[0] == '+' ? typed(entry.substr(1)) : storeLabel(entry, entry, ""));
        chooseInEditor(*remark, chosen);
        remark->onSave();
        ASSERT_TRUE(closed(remark)) << c.groupIdStr;
        EXPECT_EQ(sent("friendGroup/updateFriend", "groupIdStr"), (Strings{c.groupIdStr}));
    }
}

TEST_F(LabelChainTest, ConfirmWithoutTheEditorKeepsTheStoredLabels) {
    storeLabel("g-5", "Family", std::string(kBob) + "," + kCat);
    storeLabel("g-6", "Club", kBob);
    storeLabel("g-9", "Other", kCat);
    auto remark = openRemark(bob());
    remark->onSave();
    ASSERT_TRUE(closed(remark));
    EXPECT_EQ(sent("friendGroup/updateFriend", "groupIdStr"), (Strings{"g-5,g-6"}));
    EXPECT_TRUE(sent("friendGroup/add", "groupName").empty());
}

TEST_F(LabelChainTest, AnEmptyChoiceFromTheEditorClearsTheLabels) {
    storeLabel("g-5", "Family", std::string(kBob) + "," + kCat);
    auto remark = openRemark(bob());
    auto editor = openEditor(*remark);
    ASSERT_TRUE(editor);
    ASSERT_EQ(titles(editor->labelsArray), (Strings{"Family"}));
    editor->allLabelAction(*chip(editor->allLabelsArray, "Family"));
    ASSERT_TRUE(editor->labelsArray.empty());
    editor->onSave();
    ASSERT_TRUE(runUntil([&] { return !sent("friendGroup/updateFriend", "groupIdStr").empty(); }));
    settle();
    ASSERT_TRUE(screenOnTop(remark));
    EXPECT_TRUE(remark->array.empty());
    EXPECT_EQ(remark->labContLab->text(), localized("ZPLabels_ClassifyHint"));

    remark->onSave();
    ASSERT_TRUE(closed(remark));
    for (const auto& groupIdStr : sent("friendGroup/updateFriend", "groupIdStr")) EXPECT_EQ(groupIdStr, "");
    EXPECT_EQ(storedMembers().at("g-5"), kCat);
}

TEST_F(LabelChainTest, TheEditorsConfirmAndTheScreensConfirmCreateALabelOnce) {
    // The remark screen's Confirm while the editor's creation is on its
    // way, and again after it came back.
    for (double delay : {0.5, 0.0}) {
        http.clearRequests();
        labels->next = 1;
        const std::string name = delay > 0 ? "Hiking" : "Sailing";
        labels->slowNames[name] = delay;
        storeRow(kCat, "Cat");
        auto remark = openRemark(delay > 0 ? bob() : QV_ZPUserObject::sharedUserInstance()->getUserById(kCat));
        auto editor = openEditor(*remark);
        ASSERT_TRUE(editor);
        editor->textField->setText(name);
        editor->textFieldShouldChangeCharactersInRange("\n");
        ASSERT_EQ(titles(editor->labelsArray), (Strings{name}));
        editor->onSave();
        settle(0.1);
        ASSERT_TRUE(screenOnTop(remark));
        ASSERT_EQ(namesOf(remark->array), (Strings{name}));
        if (delay == 0.0) {
            ASSERT_TRUE(runUntil([&] { return !remark->array[0]->groupId.empty(); }));
        }
        remark->onSave();
        ASSERT_TRUE(closed(remark)) << delay;
        EXPECT_EQ(sent("friendGroup/add", "groupName"), (Strings{name})) << delay;
        EXPECT_EQ(remark->array[0]->groupId, "g-1");
        const auto sets = sent("friendGroup/updateFriend", "groupIdStr");
        ASSERT_FALSE(sets.empty());
        for (const auto& set : sets) EXPECT_TRUE(set == "[g-1]" || set == "g-1") << set;
    }
}

TEST_F(LabelChainTest, AFailedCreationHoldsTheSetBackAndTheNextConfirmMakesOnlyTheMissingLabel) {
    labels->failingNames = {"Bad"};
    auto remark = openRemark(bob());
    chooseInEditor(*remark, {typed("Good"), typed("Bad")});
    remark->onSave();
    ASSERT_TRUE(runUntil([&] { return remark->saveChain->pendingCreations() == 0 && !toasts.empty(); }));
    settle();
    EXPECT_TRUE(screenOnTop(remark)) << "the screen stays with its edits";
    EXPECT_TRUE(sent("friendGroup/updateFriend", "groupIdStr").empty());
    EXPECT_EQ(toasts.back(), "refused");
    EXPECT_TRUE(handedBack.empty());

    labels->failingNames.clear();
    remark->onSave();
    ASSERT_TRUE(closed(remark));
    const auto adds = sent("friendGroup/add", "groupName");
    EXPECT_EQ(std::count(adds.begin(), adds.end(), "Good"), 1);
    EXPECT_EQ(std::count(adds.begin(), adds.end(), "Bad"), 2);
    EXPECT_EQ(sent("friendGroup/updateFriend", "groupIdStr"), (Strings{"[g-1,g-2]"}));
}

TEST_F(LabelChainTest, BackSendsNothingAndHandsNothingBack) {
    auto friendRow = bob();
    friendRow->remarkName = std::string("Old");
    auto remark = openRemark(friendRow);
    remark->name->setText("New");
    ASSERT_TRUE(driver->tap(remark->qv_gotoBackBtn));
    settle();
    EXPECT_FALSE(screenOnTop(remark));
    EXPECT_TRUE(labelPaths().empty());
    EXPECT_TRUE(handedBack.empty());
    EXPECT_EQ(friendRow->remarkName.value_or(""), "Old");
}

} // namespace
