// Emoticon, collection and course requests.

#include "EndpointTestSupport.h"

#include "ZPServer+Emoticon.h"

using nlohmann::json;

namespace {

// The device clock runs 90 s ahead of the server's: the signing time
// follows the server, the course stamps the device.
void emoticonArrange(EndpointTest& t) { t.server().timeDifference = -90000; }

// Course rows check the device clock against the shifted server time, and the others check fields
// and paging. Saved emoticons and collections are fetched with a page size of 1000, while the
// store and the user's own packs use 20.
std::vector<EndpointCase> emoticonEndpointCases() {
    using namespace endpoint_login;
    // Expected as createTime and updateTime in the course rows. If a course call used the server's
    // time instead, its stamp would be 90 lower and the row would fail.
    const std::string device = kEndpointDeviceSeconds;
    // Every row in this table expects the token, whether it reads or changes data.
    const std::string a = kToken;
    // Pairs that begin with a string make nlohmann::json build an object here, not an array. The
    // type is text, so it stays quoted in the expected form: "type":"5".
    const json sticker = {{"msg", "http://media.example.test/e/x.gif"}, {"type", "5"}};

    // Several arguments are left out when they mean nothing. Collection type 0 stands for any type
    // and adds no field, while 2 is sent as "2". An empty room drops roomJid, and "room-1" is
    // sent. The course update passes no second argument and an empty third one, so besides the
    // course id, stamp and token only courseMessageId "m2" is expected. A single sticker is still
    // sent as a JSON array with one element.
    return {
        {"QV_addFavoriteWithEmoji, one item",
         ENDPOINT(s.emoticons().QV_addFavoriteWithEmoji({sticker}, c)),
         "user/emoji/add",
         {{"emoji", R"([{"msg":"http://media.example.test/e/x.gif","type":"5"}])"}, {"access_token", a}}},
        {"QV_userEmojiDeleteWithId",
         ENDPOINT(s.emoticons().QV_userEmojiDeleteWithId("e-1", c)),
         "user/emoji/delete",
         {{"emojiId", "e-1"}, {"access_token", a}}},
        {"QV_userEmojiListWithPageIndex",
         ENDPOINT(s.emoticons().QV_userEmojiListWithPageIndex(0, c)),
         "user/emoji/list",
         {{"userId", kUser}, {"pageIndex", "0"}, {"pageSize", "1000"}, {"access_token", a}}},
        {"QV_userCollectionListWithType, any type",
         ENDPOINT(s.emoticons().QV_userCollectionListWithType(0, 0, c)),
         "user/collection/list",
         {{"userId", kUser}, {"pageIndex", "0"}, {"pageSize", "1000"}, {"access_token", a}}},
        {"QV_userCollectionListWithType, type 2",
         ENDPOINT(s.emoticons().QV_userCollectionListWithType(2, 0, c)),
         "user/collection/list",
         {{"userId", kUser}, {"type", "2"}, {"pageIndex", "0"}, {"pageSize", "1000"}, {"access_token", a}}},
        {"getEmjioStoreListWithPageIndex",
         ENDPOINT(s.emoticons().getEmjioStoreListWithPageIndex(1, c)),
         "user/emojiUserStoreList/page",
         {{"pageIndex", "1"}, {"pageSize", "20"}, {"access_token", a}}},
        {"getMyEmjioListWithPageIndex",
         ENDPOINT(s.emoticons().getMyEmjioListWithPageIndex(0, c)),
         "user/emojiUserList/page",
         {{"pageIndex", "0"}, {"pageSize", "20"}, {"access_token", a}}},
        {"AddEmjioListToMineWithCustomEmoId",
         ENDPOINT(s.emoticons().AddEmjioListToMineWithCustomEmoId("pack-3", c)),
         "user/emojiUserList/add",
         {{"customEmoId", "pack-3"}, {"access_token", a}}},
        {"deleteMyEmjioListWithCustomEmoId",
         ENDPOINT(s.emoticons().deleteMyEmjioListWithCustomEmoId("pack-3", c)),
         "user/emojiUserList/delete",
         {{"customEmoId", "pack-3"}, {"access_token", a}}},
        {"QV_userCourseAddWithMessageIds, outside a group",
         ENDPOINT(s.emoticons().QV_userCourseAddWithMessageIds("m1,m2", "Lesson", "", c)),
         "user/course/add",
         {{"userId", kUser},
          {"messageIds", "m1,m2"},
          {"courseName", "Lesson"},
          {"createTime", device},
          {"access_token", a}}},
        {"QV_userCourseAddWithMessageIds, in a group",
         ENDPOINT(s.emoticons().QV_userCourseAddWithMessageIds("m1", "Lesson", "room-1", c)),
         "user/course/add",
         {{"roomJid", "room-1"},
          {"userId", kUser},
          {"messageIds", "m1"},
          {"courseName", "Lesson"},
          {"createTime", device},
          {"access_token", a}}},
        {"QV_userCourseList",
         ENDPOINT(s.emoticons().QV_userCourseList(c)),
         "user/course/list",
         {{"userId", kUser}, {"access_token", a}}},
        {"QV_userCourseGetWithCourseId",
         ENDPOINT(s.emoticons().QV_userCourseGetWithCourseId("co-1", c)),
         "user/course/get",
         {{"courseId", "co-1"}, {"access_token", a}}},
        {"QV_userCourseUpdateWithCourseId, one message out",
         ENDPOINT(s.emoticons().QV_userCourseUpdateWithCourseId("co-1", std::nullopt, "", "m2", c)),
         "user/course/update",
         {{"courseId", "co-1"}, {"courseMessageId", "m2"}, {"updateTime", device}, {"access_token", a}}},
        {"QV_userCourseDeleteWithCourseId",
         ENDPOINT(s.emoticons().QV_userCourseDeleteWithCourseId("co-1", c)),
         "user/course/delete",
         {{"courseId", "co-1"}, {"access_token", a}}},
    };
}

} // namespace

// arranged attaches emoticonArrange to the rows, so the clock shift is in place when each call
// runs. Without it, device and server time would agree and the course rows could not tell which
// one was used.
INSTANTIATE_TEST_SUITE_P(Emoticon, EndpointCallTest,
                         ::testing::ValuesIn(arranged(emoticonArrange, emoticonEndpointCases())),
                         endpointCaseName);
