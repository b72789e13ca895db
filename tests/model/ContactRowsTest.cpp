// Contacts, rooms and conversation rows: the lists and their conditions,
// searches, lookups, single-column updates, the row-kind writers, the fixed
// rows, records made from server objects, and the dialled-number table.

#include "FriendTestSupport.h"

#include "NotificationCenter.h"

using platform::SqlValue;

// The fixture puts rows straight into the `friend` table. seed() writes SQL itself, so lists and
// searches are tested apart from the record writers, and seedEveryKind() lays down rows that
// differ in the conditions the list queries tell apart. The tests then act through me() or records
// of their own and read back with column() and rowCount().
class ContactRowsTest : public FriendStoreTest {
protected:
    static inline const std::string kRoom = "0123456789abcdef0123456789abcdef";
    static inline const std::string kRoom2 = "fedcba9876543210fedcba9876543210";

    // One row as a list shows it: id, nickname, remark, status, userType,
    // companyId, roomFlag, isDevice, category, timeCreate.
    void seed(const std::string& id, const std::string& nick, SqlValue remark, int status, SqlValue userType,
              int companyId, int roomFlag, int isDevice, int category, double timeCreate) {
        // The table is created on demand, so it has to be ensured before the insert. The values
        // are bound, not pasted into the statement, which lets a name such as O'Brien through
        // unchanged.
        QV_ZPUserBaseObj table;
        ASSERT_TRUE(table.checkTableCreatedInDb(db()));
        ASSERT_TRUE(db()->executeUpdate(
            "INSERT INTO friend (userId, userNickname, remarkName, status, userType, companyId, roomFlag, "
            "isDevice, category, timeCreate) VALUES (?,?,?,?,?,?,?,?,?,?)",
            {id, nick, remark, status, userType, companyId, roomFlag, isDevice, category, timeCreate}));
    }

    // timeCreate rises from 1 to 13 in seeding order, so the expected lists reveal how they are
    // sorted. A null userType means the type is unknown, which is not the same as 0.
    void seedEveryKind() {
        seed("20001", "Ann", nullptr, 2, 0, 0, 0, 0, 0, 1);
        seed("20002", "Bob", nullptr, 2, 0, 0, 0, 0, 0, 2);
        seed("20003", "Cy", nullptr, 2, nullptr, 0, 0, 0, 0, 3); // type unknown
        seed("20004", "Dee", nullptr, -1, 0, 0, 0, 0, 0, 4);     // on my black list
        seed("20005", "Eve", nullptr, -2, 0, 0, 0, 0, 0, 5);     // has me on theirs
        seed("20006", "Fay", nullptr, 1, 0, 0, 0, 0, 0, 6);      // one-way
        seed("20007", "News", nullptr, 8, 2, 0, 0, 0, 0, 7);     // public account
        seed("1100", "Pay", nullptr, 8, 2, 0, 0, 0, 0, 8);
        seed("20008", "Colleague", nullptr, 2, 0, 5, 0, 0, 0, 9);
        seed(kRoom, "Family", nullptr, 2, 0, 0, 1, 0, 510, 10);
        seed(kRoom2, "Team", nullptr, 2, 0, 0, 1, 0, 0, 11);
        seed(std::string(kMe) + "_pc", "My PC", nullptr, 10, 0, 0, 0, 1, 0, 12);
        seed(kMe, "Me", nullptr, 2, 0, 0, 0, 0, 0, 13);
    }
};

TEST_F(ContactRowsTest, EachListSelectsItsRowsInOrderAndIsNullWhenEmpty) {
    auto& m = *me();
    using List = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<QV_ZPUserObject::UserList()> list;
        List ids;
    };
    // The friends list leaves out 20003 for its null type, 20008 for companyId 5 and both rooms,
    // and puts the newest first. The friends-or-not order fits status first, then newest: statuses
    // 2, 2, 2, 2, 1, -1, so 20006 follows the older 20001. Status -2 is in neither. Searching
    // friends for "e" finds News and Me, but not Dee and Eve (black lists), Colleague (a company
    // contact) or Team (a room).
    const Case cases[] = {
        {"friends", [&] { return m.QV_fetchAllFriendsFromLocal(); }, {kMe, "20002", "20001"}},
        {"system", [&] { return m.QV_fetchSystemUser(); }, {"20007", "1100"}},
        {"friends or not",
         [&] { return m.QV_fetchAllFriendsOrNotFromLocal(); },
         {kMe, "20003", "20002", "20001", "20006", "20004"}},
        {"rooms", [&] { return m.QV_fetchAllRoomsFromLocal(); }, {kRoom2, kRoom}},
        {"rooms of category 510", [&] { return m.QV_fetchRoomsFromLocalWithCategory(510); }, {kRoom}},
        {"users but me", [&] { return m.QV_fetchAllUserFromLocal(); }, {"20003", "20002", "20001"}},
        {"black", [&] { return m.QV_fetchAllBlackFromLocal(); }, {"20004"}},
        {"black like", [&] { return m.QV_fetchBlackFromLocalWhereLike("e"); }, {"20004", "20005"}},
        {"friends like", [&] { return m.QV_fetchFriendsFromLocalWhereLike("e"); }, {"20007", kMe}},
    };
    // With nothing seeded the lists give nullopt, not an empty list, so a caller has to test the
    // result before using it.
    for (const auto& c : cases) EXPECT_EQ(c.list(), std::nullopt) << c.name;
    seedEveryKind();
    for (const auto& c : cases) EXPECT_EQ(idsOf(c.list()), c.ids) << c.name;
    EXPECT_EQ(m.QV_fetchRoomsFromLocalWithCategory(7), std::nullopt);
}

// In SQL a quote ends a string, and "%" and "_" are LIKE wildcards. A search for such a character
// must find the character itself, and a backslash, which could serve as the escape sign, must not
// upset the pattern.
TEST_F(ContactRowsTest, SearchTextsAreDataAndFoundLiterally) {
    seed("20001", "O'Brien", nullptr, 2, 0, 0, 0, 0, 0, 1);
    seed("20002", "50% off", nullptr, 2, 0, 0, 0, 0, 0, 2);
    seed("20003", "a_b", "Robert", 2, 0, 0, 0, 0, 0, 3);
    seed("20004", "axb", nullptr, 2, 0, 0, 0, 0, 0, 4);
    struct Case {
        std::string text;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"'", {"20001"}},
        {"O'B", {"20001"}},
        {"Rob", {"20003"}},
        {"%", {"20002"}},                                // a literal, not a wildcard
        {"a_b", {"20003"}},                              // "_" does not match the x
        {"\\", {}},
        {"'); DROP TABLE friend; --", {}},
        {"\"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(idsOf(me()->QV_fetchFriendsFromLocalWhereLike(c.text)), c.ids) << c.text;
    EXPECT_EQ(me()->QV_fetchFriendsFromLocalWhereLike("zzz"), std::nullopt);
    // The DROP TABLE text above was searched for, not run: the table and its four rows remain.
    EXPECT_TRUE(db()->tableExists("friend"));
    EXPECT_EQ(rowCount(), 4);
}

// Covers a hit and a miss. The record lookups give a null pointer for an unknown id, and
// getFriendWithUserId does so for an empty one; the name lookup gives nullopt instead, also when
// it is passed nullopt.
TEST_F(ContactRowsTest, LookupsById) {
    seed("20001", "Ann", nullptr, 2, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(me()->getFriendWithUserId("20001")->userNickname, "Ann");
    EXPECT_EQ(me()->getUserById("20001")->userNickname, "Ann");
    EXPECT_EQ(me()->getFriendWithUserId("20009"), nullptr);
    EXPECT_EQ(me()->getFriendWithUserId(""), nullptr);
    EXPECT_EQ(QV_ZPUserObject::QV_getUserNameWithUserId("20001"), "Ann");
    EXPECT_EQ(QV_ZPUserObject::QV_getUserNameWithUserId("20009"), std::nullopt);
    EXPECT_EQ(QV_ZPUserObject::QV_getUserNameWithUserId(std::nullopt), std::nullopt);

    // getUserById reads the receiver's own table.
    QV_ZPUserObject requests;
    // 20001 is in `friend` but not in `newFriend`, so the null result shows which table was read.
    requests.tableName = "newFriend";
    EXPECT_EQ(requests.getUserById("20001"), nullptr);
}

TEST_F(ContactRowsTest, ARemarkIsWrittenBesideTheNicknameNotOverIt) {
    seed("20001", "Ann", nullptr, 2, 0, 0, 0, 0, 0, 1);
    auto row = me()->getFriendWithUserId("20001");
    row->remarkName = "Annie (work)";
    ASSERT_TRUE(row->updateRemarkName());
    auto stored = me()->getFriendWithUserId("20001");
    EXPECT_EQ(stored->userNickname, "Ann");
    EXPECT_EQ(stored->remarkName, "Annie (work)");
    row->remarkName.reset();
    ASSERT_TRUE(row->updateRemarkName());
    EXPECT_EQ(me()->getFriendWithUserId("20001")->remarkName, std::nullopt);
}

TEST_F(ContactRowsTest, SingleColumnUpdatesWriteOnlyTheirColumns) {
    struct Case {
        const char* name;
        std::function<bool(QV_ZPUserObject&)> update;
        std::vector<std::pair<const char*, SqlValue>> expected;
    };
    // The expected values show the stored form: talkTime is a number in the record but text in the
    // table, "1700000900", and msgsNew goes to the column newMsgs.
    const Case cases[] = {
        {"draft", [](auto& r) { r.lastInput = "draft"; return r.updateLastInput(); }, {{"lastInput", "draft"}}},
        {"preview", [](auto& r) { r.content = "hey"; return r.updateLastContent(); }, {{"content", "hey"}}},
        {"pin", [](auto& r) { r.topTime = 12.5; return r.QV_updateTopTime(); }, {{"topTime", 12.5}}},
        {"room gone", [](auto& r) { r.groupStatus = 2; return r.QV_updateGroupInvalid(); }, {{"groupStatus", 2}}},
        {"remark wins",
         [](auto& r) {
             r.userNickname = "Nick";
             // A non-empty remark is stored as the nickname in place of userNickname. An empty
             // one, in the next case, counts as none, and "Nick" is stored.
             r.remarkName = "Remark";
             return r.QV_updateUserNickname();
         },
         {{"userNickname", "Remark"}}},
        {"empty remark",
         [](auto& r) {
             r.userNickname = "Nick";
             r.remarkName = "";
             return r.QV_updateUserNickname();
         },
         {{"userNickname", "Nick"}}},
        {"expiry", [](auto& r) { r.chatRecordTimeOut = "7"; return r.QV_updateUserChatRecordTimeOut(); },
         {{"chatRecordTimeOut", "7"}}},
        {"mute room", [](auto& r) { r.talkTime = 1700000900; return r.QV_updateGroupTalkTime(); },
         {{"talkTime", "1700000900"}}},
        {"burn", [](auto& r) { r.isOpenReadDel = 1; return r.QV_updateIsOpenReadDel(); }, {{"isOpenReadDel", 1}}},
        {"no push", [](auto& r) { r.offlineNoPushMsg = 1; return r.updateOfflineNoPushMsg(); },
         {{"offlineNoPushMsg", 1}}},
        {"mention", [](auto& r) { r.isAtMe = 1; return r.updateIsAtMe(); }, {{"isAtMe", 1}}},
        {"type", [](auto& r) { r.userType = 2; return r.updateUserType(); }, {{"userType", 2}}},
        {"owner", [](auto& r) { r.createUserId = "20009"; return r.updateCreateUser(); }, {{"createUserId", "20009"}}},
        {"room settings",
         [](auto& r) {
             r.showRead = 1;
             // Some of these settings are 0, so the case also shows that zeros are written and not
             // taken for unset.
             r.allowSendCard = 0;
             r.allowConference = 1;
             r.allowSpeakCourse = 0;
             r.talkTime = 0;
             return r.QV_updateGroupSetting();
         },
         {{"showRead", 1}, {"allowSendCard", 0}, {"allowConference", 1}, {"allowSpeakCourse", 0}, {"talkTime", "0"}}},
        {"status", [](auto& r) { r.status = 1; return r.QV_updateStatus(); }, {{"status", 1}}},
        {"unread", [](auto& r) { r.msgsNew = 9; return r.QV_updateNewMsgNum(); }, {{"newMsgs", 9}}},
        {"online", [](auto& r) { r.isOnLine = 1; return r.updateIsOnLine(); }, {{"isOnLine", 1}}},
        {"joined", [](auto& r) { r.joinTime = 99.5; return r.updateJoinTime(); }, {{"joinTime", 99.5}}},
        {"last time", [](auto& r) { r.timeSend = 1700000123.5; return r.updateTimeSend(); },
         {{"timeSend", 1700000123.5}}},
        {"member list shown", [](auto& r) { r.showMember = 0; return r.updateShowMember(); }, {{"showMember", 0}}},
        {"invites", [](auto& r) { r.allowInviteFriend = 1; return r.updateAllowInviteFriend(); },
         {{"allowInviteFriend", 1}}},
        {"uploads", [](auto& r) { r.allowUploadFile = 0; return r.updateAllowUploadFile(); },
         {{"allowUploadFile", 0}}},
        {"sign-in", [](auto& r) { r.isGroupSignIn = 1; return r.updateIsGroupSignIn(); }, {{"isGroupSignIn", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for every case, so that a column written by one case can't satisfy or
        // spoil the next. insert() creates the table again.
        ASSERT_TRUE(db()->executeUpdate("DROP TABLE IF EXISTS friend"));
        auto stored = contact("20001", "Ann");
        stored->content = "before";
        ASSERT_TRUE(stored->insert());
        // The record carries the id and what the case sets, nothing more. An update that wrote
        // further columns could overwrite "Ann" and "before" with the record's unset fields, which
        // the checks below would catch.
        QV_ZPUserObject record;
        record.userId = "20001";
        EXPECT_TRUE(c.update(record));
        for (const auto& [name, value] : c.expected) EXPECT_TRUE(sameStored(column("20001", name), value)) << name;
        const std::string name = c.name;
        if (name != "remark wins" && name != "empty remark") {
            EXPECT_EQ(column("20001", "userNickname"), SqlValue("Ann"));
        }
        if (name != "preview") {
            EXPECT_EQ(column("20001", "content"), SqlValue("before"));
        }
    }
    // An id without a row: nothing changes, and the statement still ran.
    QV_ZPUserObject nobody;
    nobody.userId = "20009";
    nobody.msgsNew = 4;
    // True means that the statement ran, not that it found a row; an unknown id gets no new row
    // either.
    EXPECT_TRUE(nobody.QV_updateNewMsgNum());
    EXPECT_EQ(rowCount(), 1);

    ASSERT_TRUE(contact("20002")->insert());
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET newMsgs=5"));
    EXPECT_TRUE(QV_ZPUserObject::QV_updateNewMsgsTo0());
    auto rs = db()->executeQuery("SELECT count(*) FROM friend WHERE newMsgs<>0");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.intForColumn(0), 0);
}

TEST_F(ContactRowsTest, RoomAndFriendListWriters) {
    auto room = contact(kRoom, "Family", 0);
    // The record says status 0 and roomFlag 0, yet the row gets 2 and 1: insertRoom sets these
    // itself, whatever the record holds.
    room->roomFlag = 0;
    room->talkTime = 1700000900;
    ASSERT_TRUE(room->insertRoom());
    EXPECT_EQ(column(kRoom, "status"), SqlValue(2));
    EXPECT_EQ(column(kRoom, "roomFlag"), SqlValue(1));
    EXPECT_EQ(column(kRoom, "talkTime"), SqlValue("1700000900"));
    // The same id again updates the row: the name changes, while status stays 2 in spite of the
    // record's 1.
    auto renamed = contact(kRoom, "Family 2", 1);
    EXPECT_TRUE(renamed->insertRoom());
    EXPECT_EQ(column(kRoom, "userNickname"), SqlValue("Family 2"));
    EXPECT_EQ(column(kRoom, "status"), SqlValue(2));

    // A new friend from the list: written as the record holds it.
    auto fresh = contact("20001", "Ann", 2);
    // Both fields are set here and must still be null in the row: insertFriend doesn't store them
    // for a new friend.
    fresh->describe = "from the list";
    fresh->joinTime = 5.0;
    ASSERT_TRUE(fresh->insertFriend());
    EXPECT_EQ(column("20001", "describe"), SqlValue());
    EXPECT_EQ(column("20001", "joinTime"), SqlValue());
    EXPECT_EQ(column("20001", "clearChatTime"), SqlValue());
    EXPECT_EQ(column("20001", "timeSend"), SqlValue());

    // An existing friend takes only nickname, status and type.
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET content='hi', newMsgs=2, lastInput='draft', topTime=9, "
                                    "offlineNoPushMsg=1 WHERE userId='20001'"));
    auto synced = contact("20001", "Annie", 1);
    synced->userType = 2;
    synced->content = "ignored";
    ASSERT_TRUE(synced->insertFriend());
    // The first three values come from the record, the rest from the UPDATE above. Were the whole
    // record written, "hi" would become "ignored" and the draft, the pin and the unread count
    // would be lost.
    const std::vector<std::pair<const char*, SqlValue>> expected = {
        {"userNickname", "Annie"}, {"status", 1},          {"userType", 2},       {"content", "hi"},
        {"newMsgs", 2},            {"lastInput", "draft"}, {"topTime", 9},        {"offlineNoPushMsg", 1}};
    for (const auto& [name, value] : expected) EXPECT_TRUE(sameStored(column("20001", name), value)) << name;

    // The id is the row's key, so a record without one is refused.
    EXPECT_FALSE(contact("")->insertFriend());
}

TEST_F(ContactRowsTest, FixedRowsOnceEachWithNamesInTheCurrentLanguage) {
    std::vector<std::string> fixedIds = {"10000", "1100", "10001", "10002"};
    // Pairs of row id and text key. The text is looked up at the time of the check, so one list
    // serves both languages. The device ids are the user's id with a suffix.
    std::vector<std::pair<std::string, std::string>> names = {
        {"10000", "QV_ZPUserObject_SysMessage"}, {"1100", "ZP_PaymentNo."},
        {"10001", "ZPNewFriendVC_NewFirend"},    {"10002", "QV_ZPUserObject_BusinessMessage"},
        {"10050_android", "ZP_MyAndroid"},        {"10050_pc", "ZP_MyWindowsComputer"},
        {"10050_mac", "ZP_MyMacComputer"},        {"10050_web", "ZP_MyWebPage"}};
    int onlineNotices = 0;
    auto token = platform::observe(
        QV_ZPUserObject::kMultipointOnLineNotification, [&](const platform::Notification&) { ++onlineNotices; });

    // Set on the user beforehand, since the fixed rows take their chatRecordTimeOut from it, as
    // the "3" checked below shows.
    me()->chatRecordTimeOut = "3";
    me()->QV_createSystemFriend();
    EXPECT_EQ(onlineNotices, 0);
    // Marks the four device rows online. The next call puts them offline again and posts one
    // notice for each, four in all; the first call had no online device to report.
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET isOnLine=1 WHERE isDevice=1"));
    me()->QV_createSystemFriend();
    EXPECT_EQ(onlineNotices, 4);
    EXPECT_EQ(rowCount(), 8);

    struct Expected {
        std::string id;
        int status, userType, isDevice;
    };
    for (const auto& e : {Expected{"10000", 8, 2, 0}, Expected{"1100", 8, 2, 0}, Expected{"10001", 8, 0, 0},
                          Expected{"10002", 9, 0, 0}, Expected{"10050_android", 10, 0, 1},
                          Expected{"10050_web", 10, 0, 1}}) {
        EXPECT_EQ(column(e.id, "status"), SqlValue(e.status)) << e.id;
        EXPECT_EQ(column(e.id, "userType"), SqlValue(e.userType)) << e.id;
        EXPECT_EQ(column(e.id, "isDevice"), SqlValue(e.isDevice)) << e.id;
        EXPECT_EQ(column(e.id, "chatRecordTimeOut"), SqlValue("3")) << e.id;
    }
    EXPECT_EQ(column("10050_pc", "isOnLine"), SqlValue(0));
    for (const auto& [id, key] : names) EXPECT_EQ(column(id, "userNickname"), SqlValue(text(key))) << id;
    // Looked up before the language switch. The last check compares with this older text, because
    // the names follow the language while the stored message stays as it was written.
    const std::string welcome = text("QV_ZPUserObject_Wealcome");
    EXPECT_EQ(column("10000", "content"), SqlValue(welcome));
    // Empty text and null are kept apart: 1100 has the content "", 10001 has none.
    EXPECT_EQ(column("1100", "content"), SqlValue(""));
    EXPECT_EQ(column("10001", "content"), SqlValue());

    setLanguage("zh");
    // If both languages had the same text here, the name checks after the switch would prove
    // nothing.
    ASSERT_NE(text("ZP_MyAndroid"), "My Android");
    me()->QV_createSystemFriend();
    EXPECT_EQ(rowCount(), 8);
    for (const auto& [id, key] : names) EXPECT_EQ(column(id, "userNickname"), SqlValue(text(key))) << id;
    EXPECT_EQ(column("10000", "content"), SqlValue(welcome));
}

TEST_F(ContactRowsTest, AConversationSummarySurvivesSignInAndSync) {
    me()->QV_createSystemFriend();
    ASSERT_TRUE(contact("20001", "Ann")->insert());
    // Messages arrived: the message store wrote the summaries.
    for (const char* id : {"10002", "20001"})
        ASSERT_TRUE(db()->executeUpdate(
            "UPDATE friend SET content='last words', type=1, timeSend=1600000000.5, downloadTime=1600000001.5, "
            "newMsgs=3, offlineNoPushMsg=1, isOpenReadDel=1 WHERE userId=?",
            id));

    // A minute passes, so a writer that stamped the current time would show up in timeSend or
    // downloadTime.
    clock->advance(60);
    me()->QV_createSystemFriend(); // the next sign-in
    auto item = std::make_shared<QV_ZPUserObject>();
    // The list item has no content, times or unread count; writing the record whole would blank
    // those columns.
    item->QV_getDataFromDictSmall({{"toUserId", 20001}, {"toNickname", "Annie"}, {"status", 2}});
    ASSERT_TRUE(item->insertFriend()); // the friend-list sync
    auto profile = std::make_shared<QV_ZPUserObject>();
    profile->QV_getDataFromDict({{"userId", 20001}, {"nickname", "Ann B"}, {"friends", {{"status", 2}}}});
    // QV_getDataFromDict marks the record keepsStoredSummary, as the next test checks, and this
    // insert() must leave the content, times and unread count of the existing row alone.
    ASSERT_TRUE(profile->insert()); // a profile page storing the user it fetched

    for (const char* id : {"10002", "20001"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(column(id, "content"), SqlValue("last words"));
        EXPECT_EQ(column(id, "type"), SqlValue(1));
        EXPECT_EQ(column(id, "timeSend"), SqlValue(1600000000.5));
        EXPECT_EQ(column(id, "downloadTime"), SqlValue(1600000001.5));
        EXPECT_EQ(column(id, "newMsgs"), SqlValue(3));
    }
    // The user's own settings of the fixed conversation stay too.
    EXPECT_EQ(column("10002", "offlineNoPushMsg"), SqlValue(1));
    EXPECT_EQ(column("10002", "isOpenReadDel"), SqlValue(1));
    EXPECT_EQ(column("20001", "userNickname"), SqlValue("Ann B"));
    EXPECT_EQ(column("10002", "userNickname"), SqlValue(text("QV_ZPUserObject_BusinessMessage")));
}

TEST_F(ContactRowsTest, RecordsFromServerUserObjects) {
    auto user = std::make_shared<QV_ZPUserObject>();
    // Fields set before parsing show which ones it resets: the remark, absent from the object,
    // stays, while content and msgsNew become unset.
    user->remarkName = "kept remark";
    user->content = "old";
    user->msgsNew = 2;
    user->QV_getDataFromDict({{"userId", 20001},
                              {"nickname", "Ann"},
                              {"friends", {{"blacklist", true}, {"isBeenBlack", 1}, {"status", 2}}},
                              {"loc", {{"lat", 22.5}, {"lng", 114.1}}},
                              {"birthday", "946684800"},
                              {"showLastLoginTime", false},
                              {"company", "not a dictionary"},
                              {"questions", nullptr},
                              {"sex", {{"nested", true}}}});
    EXPECT_EQ(user->userId, "20001");
    // The blacklist flag wins over isBeenBlack and over status 2. With blacklist false, as in
    // `bare` below, isBeenBlack gives -2.
    EXPECT_EQ(user->status, -1);
    EXPECT_EQ(user->remarkName, "kept remark");
    EXPECT_EQ(user->content, std::nullopt);
    EXPECT_EQ(user->msgsNew, std::nullopt);
    EXPECT_TRUE(user->profile().showLastLoginTime);
    EXPECT_EQ(user->chatRecordTimeOut, "0");
    EXPECT_EQ(user->profile().latitude, 22.5);
    EXPECT_EQ(user->profile().birthday, 946684800.0);
    // A value of the wrong kind becomes null: text where a company object is expected, an object
    // where a plain value for sex is.
    EXPECT_TRUE(user->profile().companyName.is_null());
    EXPECT_TRUE(user->profile().questions.is_null());
    EXPECT_TRUE(user->profile().sex.is_null());
    EXPECT_TRUE(user->keepsStoredSummary);

    auto bare = std::make_shared<QV_ZPUserObject>();
    bare->QV_getDataFromDict({{"userId", "20002"}, {"friends", {{"blacklist", false}, {"isBeenBlack", 1}}}});
    EXPECT_EQ(bare->status, -2);
    EXPECT_FALSE(bare->profile().showLastLoginTime);
    EXPECT_EQ(bare->profile().birthday, 0.0);

    auto item = contact("20003", "Stored name");
    // In the short form an empty nickname doesn't replace the name already held, and blacklist
    // gives -1 here as well.
    item->QV_getDataFromDictSmall({{"toUserId", "20003"}, {"toNickname", ""}, {"blacklist", 1}, {"createTime", 12}});
    EXPECT_EQ(item->userNickname, "Stored name");
    EXPECT_EQ(item->status, -1);
    EXPECT_EQ(item->companyId, 0);
    EXPECT_EQ(item->timeCreate, 12.0);

    // Malformed input: no crash, nothing taken.
    auto odd = contact("20004", "Odd");
    odd->QV_getDataFromDictSmall(nlohmann::json::array({1, 2}));
    odd->QV_getDataFromDict("text");
    EXPECT_EQ(odd->userNickname, "Odd");
    // A null id becomes "" and the text "(null)" is read as no status. The empty id is what makes
    // insert() fail below.
    odd->QV_getDataFromDictSmall({{"toUserId", nullptr}, {"toNickname", {1}}, {"status", "(null)"}});
    EXPECT_EQ(odd->userId, "");
    EXPECT_EQ(odd->status, std::nullopt);
    EXPECT_FALSE(odd->insert()); // a record without its key stores nothing
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ContactRowsTest, DialledNumbersKeepTheirFirstTime) {
    EXPECT_TRUE(me()->insertPhone("+86 138 0000 0000", 100.0));
    // The second call for a number succeeds but leaves 100.0 in place, so the map holds the first
    // time.
    EXPECT_TRUE(me()->insertPhone("+86 138 0000 0000", 200.0));
    // The quote in this number has to pass through insert, read and delete.
    EXPECT_TRUE(me()->insertPhone("555'0100", 300.0));
    EXPECT_EQ(me()->getPhoneDic(), (std::map<std::string, double>{{"+86 138 0000 0000", 100.0}, {"555'0100", 300.0}}));
    EXPECT_TRUE(me()->deletePhone("555'0100"));
    EXPECT_EQ(me()->getPhoneDic().size(), 1u);
}
