// The member row: when the member was last online (seconds, minutes, a
// time in milliseconds, one in the future, none), the role label and the
// marks for the mute and the invisible, the grade badge, and a reused row
// that keeps nothing of the member it showed.

#include "GroupMembersTestSupport.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPImageView.h"
#include "QV_ZPRoomMemberList_QVCell.h"

namespace {

using Cell = QV_ZPRoomMemberList_QVCell;

class MemberListCellTest : public GroupMembersTest {
protected:
    // Draws Bob's row, in a new cell or in the one handed in, which is how the tests show a second
    // member in a used row. A null entry stands for a member the room does not hold.
    std::shared_ptr<Cell> drawn(const std::shared_ptr<memberData>& entry, int role, std::shared_ptr<Cell> cell = {}) {
        if (!cell) cell = Cell::initWithStyle(platform::TableViewCellStyle::Default, Cell::kReuseIdentifier);
        // The room is left with this entry alone, or with nobody. Online state, mute and grade can
        // only come from here, as setData() below gets a plain Bob without them.
        room->setMembers(entry ? std::vector<std::shared_ptr<memberData>>{entry}
                               : std::vector<std::shared_ptr<memberData>>{});
        cell->curManager = std::to_string(room->userId);
        cell->room = room;
        // The role shown is the one set on the cell; the entry's own role is 3 in every case.
        cell->role = role;
        // Comes last, because the row is drawn from the room and role set above.
        cell->setData(member({20001, "Bob", 3}));
        return cell;
    }
    static std::shared_ptr<memberData> entry(int64_t state, int64_t offlineTime, double talkTime = 0, int64_t vip = 0) {
        auto m = member({20001, "Bob", 3});
        m->onLineState = state;
        m->offlineTime = offlineTime;
        m->talkTime = talkTime;
        m->vip = vip;
        return m;
    }
};

TEST_F(MemberListCellTest, LastOnlineTimes) {
    // Read once, so that all ages in the table count back from the same moment.
    const int64_t now = static_cast<int64_t>(platform::wallNow());
    struct Case {
        const char* what;
        std::shared_ptr<memberData> entry;
        std::string state;
    };
    // Builds the expected text as the row should show it, with the age in place of the format's
    // two-character "%@".
    auto ago = [](const std::string& text) {
        std::string format = localized("ZPMember_LastOnline");
        return format.replace(format.find("%@"), 2, text);
    };
    // Ages are cut down to whole units: 90 s is 1 minute, 7200 s is 2 hours. A 13-digit time is
    // taken as milliseconds, a 10-digit one as seconds. 31104000 s is 360 times 86400, already a
    // full year here. Being online wins over any last-online time.
    const std::vector<Case> cases = {
        {"59 s", entry(0, now - 59), ago("59" + localized("SECONDS_AGO"))},
        {"90 s", entry(0, now - 90), ago("1" + localized("MINUTES_AGO"))},
        {"13-digit ms", entry(0, (now - 7200) * 1000), ago("2" + localized("ZP_HoursAgo"))},
        {"10-digit s", entry(0, now - 3 * 86400), ago("3" + localized("ZP_DaysAgo"))},
        {"a year of 360 days", entry(0, now - 31104000), ago("1" + localized("ZP_YearsAgo"))},
        {"future", entry(0, now + 500), ago(localized("TimeUtil_Utill"))},
        {"online", entry(1, now - 500), localized("ZPMember_Online")},
        {"no last-online time", entry(0, 0), ""},
        {"no entry", nullptr, ""},
    };
    for (const auto& c : cases) {
        auto cell = drawn(c.entry, 3);
        EXPECT_EQ(cell->stateLabe->text(), c.state) << c.what;
    }
    EXPECT_EQ(drawn(entry(1, 0), 3)->stateLabe->textColor(), Cell::onlineColor());
    EXPECT_EQ(drawn(entry(0, now - 59), 3)->stateLabe->textColor(), Cell::lastOnlineColor());
}

TEST_F(MemberListCellTest, RolesMarksAndBadge) {
    // A mute is stored as the time it ends, so ten minutes ahead is a running mute and one second
    // ago an ended one.
    const double later = platform::wallNow() + 600;
    struct Case {
        const char* what;
        std::shared_ptr<memberData> entry;
        int role;
        std::string roleText; // empty: hidden
        const char* mark;     // nullptr: hidden
    };
    // The role decides what a mute shows. Owner and administrator keep their label and get no
    // mark, role 3 gets the mute mark, role 5 shows neither. Role 4 has its own mark without being
    // muted.
    const std::vector<Case> cases = {
        {"muted owner", entry(1, 0, later), 1, localized("ZPGroup_Owner"), nullptr},
        {"muted administrator", entry(1, 0, later), 2, localized("ZPGroup_Admin"), nullptr},
        {"muted member", entry(1, 0, later), 3, "", Cell::kMuteMark},
        {"mute ended", entry(1, 0, platform::wallNow() - 1), 3, "", nullptr},
        {"invisible, not muted", entry(1, 0), 4, "", Cell::kInvisibleMark},
        {"muted monitor", entry(1, 0, later), 5, "", nullptr},
        {"no entry", nullptr, 0, "", nullptr},
    };
    for (const auto& c : cases) {
        auto cell = drawn(c.entry, c.role);
        EXPECT_EQ(cell->roleLabel->isHidden(), c.roleText.empty()) << c.what;
        if (!c.roleText.empty()) {
            EXPECT_EQ(cell->roleLabel->text(), c.roleText) << c.what;
        }
        EXPECT_EQ(cell->jinyanyinshenImageV->isHidden(), c.mark == nullptr) << c.what;
        if (c.mark) {
            // Makes sure the picture exists, since two missing pictures would compare equal on the
            // next line.
            ASSERT_TRUE(QV_SkinManage::imageNamed(c.mark)) << c.mark;
            EXPECT_EQ(cell->jinyanyinshenImageV->image(), QV_SkinManage::imageNamed(c.mark)) << c.what;
        }
    }
    // Grades 1 to 10 pick their picture; 11 shows the badge as it was.
    ASSERT_TRUE(QV_SkinManage::imageNamed("grade_07"));
    auto cell = drawn(entry(1, 0, 0, 7), 3);
    EXPECT_FALSE(cell->gradeImageView->isHidden());
    EXPECT_EQ(cell->gradeImageView->image(), QV_SkinManage::imageNamed("grade_07"));
    // The same cell is drawn again without prepareForReuse(), so grade 11, which picks no picture,
    // leaves grade_07 standing.
    drawn(entry(1, 0, 0, 11), 3, cell);
    EXPECT_FALSE(cell->gradeImageView->isHidden());
    EXPECT_EQ(cell->gradeImageView->image(), QV_SkinManage::imageNamed("grade_07"));
    EXPECT_TRUE(drawn(entry(1, 0, 0, 0), 3)->gradeImageView->isHidden());
}

TEST_F(MemberListCellTest, AReusedRowKeepsNoStateNorBadge) {
    auto cell = drawn(entry(0, static_cast<int64_t>(platform::wallNow()) - 90, 0, 11), 3);
    EXPECT_FALSE(cell->stateLabe->text().empty());
    // The step under test: the next draw has no entry, so neither the "1 minute ago" text nor the
    // badge may survive it.
    cell->prepareForReuse();
    drawn(nullptr, 0, cell);
    EXPECT_EQ(cell->stateLabe->text(), "");
    EXPECT_TRUE(cell->gradeImageView->isHidden());
    drawn(entry(0, 0, 0, 11), 3, cell);
    // Grade 11 picks no picture, so what appears is the one the row itself carries, grade_01.
    EXPECT_EQ(cell->gradeImageView->image(), QV_SkinManage::imageNamed("grade_01"));
}

TEST_F(MemberListCellTest, NameAsTheUserSeesIt) {
    auto friendRow = std::make_shared<QV_ZPUserObject>();
    friendRow->userId = "20001";
    friendRow->userNickname = "Bob";
    friendRow->status = 2;
    ASSERT_TRUE(friendRow->insert());
    auto bob = member({20001, "Bob in group", 3});
    bob->lordRemarkName = "Owner's Bob";
    // The owner sees his own remark first.
    EXPECT_EQ(Cell::displayName(*bob, memberData::userIdFromText(kMe).value()), "Owner's Bob");
    // Anyone else the friend remark, then the nickname.
    EXPECT_EQ(Cell::displayName(*bob, 1), "Bob in group");
    friendRow->remarkName = "Bobby";
    // Only the store changes here and bob stays as he was, so the new name below must have been
    // looked up there.
    ASSERT_TRUE(friendRow->updateRemarkName());
    EXPECT_EQ(Cell::displayName(*bob, 1), "Bobby");
    // An empty owner's remark counts as none, and even the owner falls through to the friend
    // remark.
    bob->lordRemarkName = "";
    EXPECT_EQ(Cell::displayName(*bob, memberData::userIdFromText(kMe).value()), "Bobby");
}

} // namespace
