// The friend labels against the whole local server stack: a label made
// and renamed in the label form with its members, and the remark screen
// saving a friend's labels (two new, one existing, in brackets after the
// creations); the label list's merge then shows what the server keeps.

#include "LabelsTestSupport.h"

#include "ContactsStackSupport.h"
#include "HttpClient.h"
#include "LocalStack.h"
#include "QV_ZPLabel_QVVC.h"
#include "QV_ZPNewLabel_QVVC.h"
#include "StackClient.h"
#include "TestRun.h"
#include "TextField.h"
#include "ZPMultipleLogin.h"

#include <algorithm>
#include <gtest/gtest.h>

ZPCHAT_TEST_TIME_LIMIT("LabelStackTest", 120);

namespace {

constexpr const char* kLabelStackKey = "label-stack-key";
using Strings = std::vector<std::string>;

class LabelStackTest : public LabelsTest {
protected:
    void SetUp() override {
        LabelsTest::SetUp();
        ASSERT_TRUE(stacked.start(kLabelStackKey, clock, "info"));
        stack = stacked.stack.get();
        client = stacked.client.get();
    }
    void TearDown() override {
        stacked.stop();
        LabelsTest::TearDown();
    }
    ContactsStack stacked;
    LocalStack* stack = nullptr;
    StackClient* client = nullptr;
};

TEST_F(LabelStackTest, TheFormAndTheRemarkScreenSaveLabelsTheServerKeeps) {
    const auto pat = client->signUp("13900000461", "pat-pw", "Pat");
    ASSERT_TRUE(pat.ok()) << pat.dict.dump();
    const std::string patId = std::to_string(pat.dict.value("userId", int64_t{0}));
    ASSERT_TRUE(client->signUp("13900000462", "me-pw", "Mia").ok());
    ASSERT_TRUE(client->signIn("13900000462", "me-pw").ok());
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = patId;
    row->userNickname = "Pat";
    row->status = 2;
    ASSERT_TRUE(row->insert());

    auto list = std::make_shared<QV_ZPLabel_QVVC>();
    list->init();
    navigation->pushViewController(list, false);
    settle();

    // A new label with Pat, then saved again under its own name.
    list->openForm(nullptr);
    settle();
    auto form = std::dynamic_pointer_cast<QV_ZPNewLabel_QVVC>(navigation->subViews().back());
    ASSERT_TRUE(form);
    form->labelName->setText("Work");
    form->array.push_back(row);
    form->QV_doneBtnAction();
    ASSERT_TRUE(client->runUntil([&] { return list->array.size() == 1; })) << "the list merged after the save";
    EXPECT_EQ(list->array[0]->groupName, "Work");
    EXPECT_EQ(list->array[0]->userIdList, patId);
    const std::string workId = list->array[0]->groupId;

    list->openForm(list->array[0]);
    settle();
    form = std::dynamic_pointer_cast<QV_ZPNewLabel_QVVC>(navigation->subViews().back());
    ASSERT_TRUE(form);
    ASSERT_EQ(form->array.size(), 1u);
    form->QV_doneBtnAction();
    ASSERT_TRUE(client->runUntil([&] { return screenOnTop(list); })) << "unchanged name saved: " << toasts.size();
    EXPECT_TRUE(toasts.empty()) << toasts.front();

    // Pat's labels from the remark screen: Gym and Choir new around Work.
    auto remark = openRemark(QV_ZPUserObject::sharedUserInstance()->getUserById(patId));
    auto editor = openEditor(*remark);
    ASSERT_TRUE(editor);
    ASSERT_EQ(titles(editor->labelsArray), (Strings{"Work"}));
    for (const char* name : {"Gym", "Choir"}) {
        editor->textField->setText(name);
        editor->textFieldShouldChangeCharactersInRange("\n");
    }
    ASSERT_EQ(titles(editor->labelsArray), (Strings{"Work", "Gym", "Choir"}));
    editor->onSave();
    settle();
    remark->name->setText("Patty");
    remark->onSave();
    ASSERT_TRUE(client->runUntil([&] { return !screenOnTop(remark) && !handedBack.empty(); }));
    EXPECT_TRUE(toasts.empty()) << toasts.front();
    EXPECT_EQ(handedBack[0]->remarkName.value_or(""), "Patty");

    // What the server keeps, as the list brings it in.
    list->refreshNotif();
    ASSERT_TRUE(client->runUntil([&] { return list->array.size() == 3; }));
    // The two new labels were added side by side, so the server numbered
    // them in whichever order their requests arrived.
    const auto inAnyOrderAfterWork = [](Strings names) {
        if (names.size() > 1) std::sort(names.begin() + 1, names.end());
        return names;
    };
    EXPECT_EQ(inAnyOrderAfterWork(namesOf(list->array)), (Strings{"Work", "Choir", "Gym"}));
    for (const auto& label : list->array) EXPECT_EQ(label->userIdList, patId) << label->groupName;
    EXPECT_EQ(list->array[0]->groupId, workId);
    EXPECT_EQ(inAnyOrderAfterWork(namesOf(QV_ZPLabelObject::sharedInstance()->fetchLabelsWithUserId(patId))),
              (Strings{"Work", "Choir", "Gym"}));
}

} // namespace
