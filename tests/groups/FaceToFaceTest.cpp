// The face-to-face group: the code boxes (typing, the cut to four
// characters, a paste), the query with the client's position ("isQuery" 0,
// then 1 on a type-933 message), the member grid five to a row, replaced
// by every answer, the join storing the creator as the group's owner and
// opening its chat, and Cancel's exit, which closing does not cancel.

#include "GroupMembersTestSupport.h"

#include "Label.h"
#include "PixelProbe.h"
#include "NotificationCenter.h"
#include "QV_HWTFCodeView.h"
#include "QV_ZPFaceCreateRoom_QVVC.h"
#include "TextField.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

namespace {

using Face = QV_ZPFaceCreateRoom_QVVC;

// The query and the join answer both carry this jid, so the screen, its later requests and the
// stored row can be checked against one value.
constexpr const char* kFaceJid = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

class FaceToFaceTest : public GroupMembersTest {
protected:
    void SetUp() override {
        GroupMembersTest::SetUp();
        // 121.5 and 31.25 are exact in binary, so they can come back from the request's text and
        // be compared without a tolerance.
        server().longitude = 121.5;
        server().latitude = 31.25;
        serveMembersOfQuery(3);
    }
    // Ids count up from 20000 and names from M0, so a count of 2 gives M0 and M1; a count of 0
    // gives an empty array, not null.
    static nlohmann::json members(int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"userId", 20000 + i}, {"nickname", "M" + std::to_string(i)}});
        return list;
    }
    // "room/location/query" answers the room with `count` members.
    void serveMembersOfQuery(int count) {
        // A later call replaces the answer for this path, which is how a test changes who is in
        // the group between two queries.
        http.reply("POST", "/room/location/query",
                   TestReply::json(nlohmann::json{{"resultCode", 1},
                                                  {"data", {{"jid", kFaceJid}, {"members", members(count)}}}}
                                       .dump()));
    }
    std::shared_ptr<Face> open() {
        auto face = std::make_shared<Face>();
        face->init();
        navigation->pushViewController(face, false);
        settle();
        return face;
    }
    // The grid also holds views that are not labels, so only the labels are taken, in the order
    // they were added. The result is empty both without a usersView and for a grid with no
    // members.
    std::vector<std::string> gridNames(const Face& face) const {
        std::vector<std::string> names;
        if (!face.usersView) return names;
        for (const auto& v : face.usersView->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::Label>(v)) names.push_back(label->text());
        return names;
    }
    // Types into the focused code field, or pastes.
    void enter(Face& face, const std::string& text, bool paste) {
        // The code view's reference to the field is weak, so it has to be locked and checked
        // before use.
        auto field = face.codeView->textField.lock();
        ASSERT_TRUE(field);
        // Typed text goes to the focused field; if the focus was lost, a click on the mask view
        // brings it back.
        if (!field->isFirstResponder()) face.codeView->clickMaskView();
        if (paste) {
            // A paste arrives in one piece through the shared pasteboard, so the cut to four
            // characters has to cope with a whole text at once and not only with single keys.
            platform::Pasteboard::general().setString(text);
            ASSERT_TRUE(field->performEditAction(platform::EditAction::Paste));
        } else {
            ASSERT_TRUE(driver->typeText(text));
        }
    }
};

TEST_F(FaceToFaceTest, CodeBoxesKeepFourCharacters) {
    struct Case {
        const char* text;
        bool paste;
        const char* kept;
        bool queried;
    };
    // Two characters, typed or pasted, send nothing; the fourth sets off the query. The pasted
    // "123456" is cut to "1234" and must lead to one query with the cut code.
    for (const Case& c : {Case{"12", false, "12", false}, Case{"1234", false, "1234", true},
                          Case{"123456", true, "1234", true}, Case{"98", true, "98", false}}) {
        // Requests are counted for each case, so those of the case before have to go first.
        http.clearRequests();
        auto face = open();
        enter(*face, c.text, c.paste);
        if (c.queried) {
            ASSERT_TRUE(runUntil([&] { return !face->joinTip->isHidden(); })) << c.text;
        }
        // Settling before the count lets a second query, or one for a code that is too short, show
        // up in it.
        settle();
        EXPECT_EQ(face->codeView->code(), c.kept) << c.text;
        const std::string kept = c.kept;
        // Boxes past the end of the code must be blank: for "98" the first two show 9 and 8, the
        // others an empty text.
        for (size_t i = 0; i < face->codeView->labels.size(); ++i)
            EXPECT_EQ(face->codeView->labels[i]->text(), i < kept.size() ? kept.substr(i, 1) : "") << c.text << i;
        const auto sent = http.requestsTo("/room/location/query");
        ASSERT_EQ(sent.size(), c.queried ? 1u : 0u) << c.text;
        if (c.queried) {
            EXPECT_EQ(sent[0].formValue("isQuery"), "0");
            EXPECT_EQ(sent[0].formValue("password"), kept);
            EXPECT_EQ(std::stod(sent[0].formValue("longitude")), 121.5);
            EXPECT_EQ(std::stod(sent[0].formValue("latitude")), 31.25);
            // Once the code is complete the boxes take no more input and the keyboard focus is
            // given up, so the code cannot change under the group it opened.
            EXPECT_FALSE(face->codeView->isUserInteractionEnabled());
            EXPECT_FALSE(face->codeView->textField.lock()->isFirstResponder());
        }
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(FaceToFaceTest, AnswersFillTheGridAndA933AsksAgain) {
    serveMembersOfQuery(9);
    auto face = open();
    // Read before the code is entered, because the answer moves the tip up by kMoveUp.
    const double tipTop = face->tip->frame().y();
    enter(*face, "4321", false);
    ASSERT_TRUE(runUntil([&] { return !face->joinTip->isHidden(); }));
    EXPECT_TRUE(face->tip->isHidden());
    EXPECT_FALSE(face->joinTip->isHidden());
    EXPECT_FALSE(face->btn->isHidden());
    EXPECT_EQ(face->tip->frame().y(), tipTop - Face::kMoveUp);
    EXPECT_EQ(face->jid, kFaceJid);
    ASSERT_EQ(gridNames(*face).size(), 9u);
    // Five to a row: the sixth starts the second row.
    const auto& views = face->usersView->subviews();
    // Each member adds two subviews, so index 10 belongs to the sixth member, first in the second
    // row, and index 8 to the fifth, four column steps along the first row.
    EXPECT_EQ(views[10]->frame().origin, platform::Point(0, Face::kRowStep));
    EXPECT_EQ(views[8]->frame().origin, platform::Point(4 * Face::kColumnStep, 0));
    // Nine members fill two rows: one row step down to the second, then that row's avatar and
    // name.
    EXPECT_EQ(face->usersView->frame().height(), Face::kRowStep + Face::kAvatarSide + Face::kNameHeight);
    EXPECT_EQ(face->usersView->frame().width(), Face::kGridWidth);
    // Seen: the dark page, the white digits over their underlines, the join button.
    window->layoutIfNeeded();
    driver->writeSnapshot("face-to-face-members");
    const PixelProbe probe(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at({5, 200}), platform::Color::fromRgb(Face::kBackgroundRgb)));
    // The screen's view fills the window.
    const platform::Rect box = face->codeView->frame();
    // Digits and underlines are placed within the code view, so its origin is added to find them
    // in the snapshot.
    const platform::Rect digit = face->codeView->labels[0]->frame().offset(box.x(), box.y());
    // The digit's shape depends on the font, so white pixels are counted in its box and no single
    // point is probed.
    EXPECT_GT(probe.count(digit, [](platform::Color c) { return PixelProbe::near(c, platform::Color::whiteColor(), 0.2); }), 20);
    const platform::Rect line = face->codeView->lines[3]->frame().offset(box.x(), box.y());
    EXPECT_TRUE(PixelProbe::near(probe.at({line.midX(), line.midY()}), platform::Color::lightGrayColor(), 0.1));
    const platform::Rect join = face->btn->frame();
    EXPECT_FALSE(PixelProbe::near(probe.at({join.x() + 4, join.midY()}), platform::Color::fromRgb(Face::kBackgroundRgb)));

    // Someone joined: the same code with "isQuery" 1; the answer replaces the grid.
    serveMembersOfQuery(2);
    // Cleared so that the refresh alone is counted below.
    http.clearRequests();
    // The posted message is blank: the code for the new query has to come from the screen, which
    // still holds "4321".
    platform::post(zpsession::kRoomFaceNotification, std::make_shared<Msg>());
    // Nine names must become two; a grid that was added to would hold eleven.
    ASSERT_TRUE(runUntil([&] { return gridNames(*face).size() == 2; }));
    const auto sent = http.requestsTo("/room/location/query");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("isQuery"), "1");
    EXPECT_EQ(sent[0].formValue("password"), "4321");
    EXPECT_EQ(gridNames(*face), (std::vector<std::string>{"M0", "M1"}));
    // No members: an empty grid, the button still there.
    serveMembersOfQuery(0);
    platform::post(zpsession::kRoomFaceNotification, std::make_shared<Msg>());
    ASSERT_TRUE(runUntil([&] { return gridNames(*face).empty(); }));
    // With no members there is no row, so the height is 0 and not that of one avatar and name.
    EXPECT_EQ(face->usersView->frame().height(), 0);
    EXPECT_FALSE(face->btn->isHidden());
}

TEST_F(FaceToFaceTest, JoiningStoresTheCreatorAsOwnerAndOpensTheChat) {
    // The creator in this answer is kOwner and not the user who joins, so storing the joiner as
    // the owner would be noticed. The flags are mixed to show that each is carried over:
    // allowUploadFile false must be stored as 0, showMember true as 1.
    http.reply("POST", "/room/location/join",
               TestReply::json(nlohmann::json{{"resultCode", 1},
                                              {"data",
                                               {{"id", "face-1"},
                                                {"jid", kFaceJid},
                                                {"name", "4321"},
                                                {"userId", kOwner},
                                                {"nickname", "Olga"},
                                                {"showRead", false},
                                                {"showMember", true},
                                                {"allowSendCard", true},
                                                {"allowInviteFriend", true},
                                                {"allowUploadFile", false},
                                                {"allowSpeakCourse", true}}}}
                                   .dump()));
    auto face = open();
    enter(*face, "4321", false);
    ASSERT_TRUE(runUntil([&] { return !face->joinTip->isHidden(); }));
    ASSERT_FALSE(face->btn->isHidden());
    ASSERT_TRUE(driver->tap(face->btn));
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<Chat>(navigation->topViewController()) != nullptr; }));
    settle();
    const auto join = http.requestsTo("/room/location/join");
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(join[0].formValue("jid"), kFaceJid);
    // Read back from the store by jid, so the checks cover what was saved and not only what the
    // chat holds.
    auto row = me()->getUserById(kFaceJid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->roomId.value_or(""), "face-1");
    EXPECT_EQ(row->userNickname, "4321");
    EXPECT_EQ(row->createUserId.value_or(""), std::to_string(kOwner));
    EXPECT_EQ(ZPInteger(row->allowUploadFile), 0);
    EXPECT_EQ(ZPInteger(row->showMember), 1);
    EXPECT_EQ(row->content.value_or(""), localized("ZP_WelcomeGroupChat"));
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    EXPECT_EQ(chat->roomJid.value_or(""), kFaceJid);
    ASSERT_TRUE(chat->room);
    // The chat's room data must name the creator too, apart from the stored row.
    EXPECT_EQ(chat->room->userId, kOwner);
    EXPECT_EQ(chat->room->userNickName.value_or(""), "Olga");
    // The face-to-face screen has left the stack.
    for (const auto& screen : navigation->viewControllers()) EXPECT_NE(screen, face);
}

TEST_F(FaceToFaceTest, CancelsExitReachesTheServerAfterClosing) {
    // The answer is held back 0.3 s, so the request is still under way while the screen closes.
    http.reply("POST", "/room/location/exit", TestReply::delayed(0.3, R"({"resultCode":1})"));
    auto face = open();
    enter(*face, "4321", false);
    ASSERT_TRUE(runUntil([&] { return !face->joinTip->isHidden(); }));
    ASSERT_TRUE(driver->tap(face->cancelBtn));
    settle();
    for (const auto& screen : navigation->viewControllers()) EXPECT_NE(screen, face);
    // The screen has already left the stack here, so the request must not depend on its being
    // open.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/room/location/exit").size() == 1; }));
    EXPECT_EQ(http.requestsTo("/room/location/exit")[0].formValue("jid"), kFaceJid);
}

} // namespace
