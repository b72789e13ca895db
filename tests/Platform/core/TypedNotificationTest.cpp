/*
 * Checks the typed layer over the notification center, in which a name carries the type of the
 * object posted under it. Observers receive that object directly, optionally with the notification
 * for its user info. The typed names also work with the center's own post, which doesn't check the
 * object, so a mismatch is found at delivery. Observations end with their token or with their
 * owner.
 */
#include "TypedNotification.h"

#include "Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

struct TypedRecord {
    int value = 0;
};

inline constexpr platform::Name<std::shared_ptr<TypedRecord>> kTypedRecordChanged{"typedRecordChanged"};
inline constexpr platform::Name<int> kTypedRowTapped{"typedRowTapped"};
// An empty type list means that no object is carried, so its observers take no arguments.
inline constexpr platform::Name<> kTypedNothing{"typedNothing"};

} // namespace

TEST(TypedNotification, ObserversGetTheObjectAsTheNamesTypeWithTheUserInfo) {
    // Starts at a value that is never posted, so a missing delivery can't look like a right one.
    int row = -1;
    int recordValue = -1;
    std::string from;
    int bare = 0;
    auto rowToken = platform::observe(kTypedRowTapped, [&](int r) { row = r; });
    auto recordToken = platform::observe(kTypedRecordChanged,
                                         [&](const std::shared_ptr<TypedRecord>& record,
                                             const platform::Notification& n) {
                                             recordValue = record->value;
                                             // Falls back to an empty text if the key is missing,
                                             // so a lost user info fails the comparison below
                                             // instead of throwing here.
                                             from = n.userInfo().value("from", "");
                                         });
    auto bareToken = platform::observe(kTypedNothing, [&] { ++bare; });

    platform::post(kTypedRowTapped, 4);
    // The third argument becomes the user info, which the handler above reads through its second
    // parameter.
    platform::post(kTypedRecordChanged, std::make_shared<TypedRecord>(TypedRecord{9}), {{"from", "store"}});
    platform::post(kTypedNothing);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(recordValue, 9);
    EXPECT_EQ(from, "store");
    EXPECT_EQ(bare, 1);

    // The name is the text the raw centre matches.
    platform::NotificationCenter::defaultCenter().post(kTypedNothing);
    EXPECT_EQ(bare, 2);
}

TEST(TypedNotification, AnObjectOfAnotherTypeIsDroppedWithALogLine) {
    platform::setLogCapture(true);
    int calls = 0;
    auto token = platform::observe(kTypedRowTapped, [&](int) { ++calls; });
    // Goes around the typed post, which takes an int for this name, to deliver a string under it.
    platform::NotificationCenter::defaultCenter().post(kTypedRowTapped, std::string("not a row"));
    // A missing object is treated like one of the wrong type: there is no int to hand over, so the
    // handler is not called.
    platform::NotificationCenter::defaultCenter().post(kTypedRowTapped);
    EXPECT_EQ(calls, 0);
    EXPECT_NE(platform::capturedLog().find("typedRowTapped"), std::string::npos);
}

TEST(TypedNotification, AnOwnersObservationEndsWithTheOwner) {
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    // No token is kept; the owner alone decides how long this lasts. It can be a plain shared int,
    // so an owner needs no particular base class.
    platform::observe(owner, kTypedRowTapped, [&](int) { ++calls; });
    platform::post(kTypedRowTapped, 1);
    owner.reset();
    platform::post(kTypedRowTapped, 2);
    EXPECT_EQ(calls, 1);
}
