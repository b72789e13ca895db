#pragma once

// Fixture of the phone-contact screens' tests: the contacts fixture with a
// phone book in the stand-in's file, registered contacts stored in the
// "addressBook" table, the text-message composer shown to the test, and
// the screens opened as their openers open them.

#include "ContactsTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Label.h"
#include "MessageComposer.h"
#include "PhoneContacts.h"
#include "ZPAddressBook.h"
#include "ZPPhoneContactListScreen.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PhoneContactsTest : public ContactsTest {
protected:
    using Record = std::shared_ptr<ZPAddressBook>;

    void SetUp() override {
        ContactsTest::SetUp();
        ZPAddressBook::resetForTesting();
        platform::PhoneContacts::resetForTesting();
        platform::MessageComposer::resetForTesting();
        platform::MessageComposer::setPresenter(
            [this](const std::shared_ptr<platform::MessageComposer>& composer) { composers.push_back(composer); });
    }
    void TearDown() override {
        platform::MessageComposer::resetForTesting();
        ZPXMPP::sharedInstance().blackList.clear();
        ZPAddressBook::resetForTesting();
        ContactsTest::TearDown();
    }

    // The phone book: one "number<TAB>first name[<TAB>last name]" a line.
    static void writeBook(const std::string& text) {
        ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::library()));
        ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::PhoneContacts::filePath(), text));
    }
    // A number as the phone book's dictionary keys it.
    static std::string key(const std::string& number) {
        return ZPAddressBook::normalizedNumber(number, ZPAddressBook::myAreaCode());
    }
    // A registered contact of that phone-book number, stored.
    static Record storeContact(const std::string& userId, const std::string& number, const std::string& nickname,
                               bool read) {
        const nlohmann::json item = {{"toUserId", std::stoll(userId)}, {"toUserName", nickname},
                                     {"toTelephone", key(number)},   {"telephone", number},
                                     {"registerEd", 1},              {"registerTime", 1700000000}};
        auto row = ZPAddressBook::fromRegisteredContact(item, read);
        EXPECT_TRUE(row && row->insert()) << userId;
        return row;
    }
    static std::vector<Record> unread() { return ZPAddressBook::sharedInstance()->doFetchUnread(); }

    // The screen created, given its entries, built and pushed without
    // animation, its rows grouped.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::function<void(Screen&)>& entries = {}) {
        auto screen = std::make_shared<Screen>();
        if (entries) entries(*screen);
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        waitGrouped(*screen);
        return screen;
    }
    void waitGrouped(ZPPhoneContactListScreen& screen) {
        EXPECT_TRUE(runUntil([&] { return screen.isGrouped(); }));
        settle();
    }
    // Where the contact of that user id (or number) is listed; {-1, -1}
    // when it is not.
    static platform::IndexPath pathOf(const ZPPhoneContactListScreen& screen, const std::string& id) {
        for (size_t s = 0; s < screen.letterResultArr.size(); ++s)
            for (size_t r = 0; r < screen.letterResultArr[s].size(); ++r) {
                const auto& row = screen.letterResultArr[s][r];
                if (row->toUserId == id || (row->toUserId.empty() && row->toTelephone == id))
                    return {static_cast<int>(s), static_cast<int>(r)};
            }
        return {-1, -1};
    }
    std::shared_ptr<QV_ZPAddressBook_QVCell> cellOf(ZPPhoneContactListScreen& screen, const std::string& id) {
        const auto path = pathOf(screen, id);
        if (path.section < 0) return nullptr;
        screen.tableView->scrollToRow(path, platform::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZPAddressBook_QVCell>(screen.tableView->cellForRowAtIndexPath(path));
    }
    // Ids of records, in order.
    static std::vector<std::string> idsOf(const std::vector<Record>& records) {
        std::vector<std::string> ids;
        for (const auto& r : records) ids.push_back(r->toUserId.empty() ? r->toTelephone : r->toUserId);
        return ids;
    }
    // Whether a label in the window shows that text (a fading tip).
    bool windowShows(const std::string& text) const {
        std::function<bool(const platform::View&)> has = [&](const platform::View& view) {
            if (const auto* label = dynamic_cast<const platform::Label*>(&view); label && label->text() == text)
                return true;
            for (const auto& sub : view.subviews())
                if (sub && has(*sub)) return true;
            return false;
        };
        return has(*window);
    }

    std::vector<std::shared_ptr<platform::MessageComposer>> composers;
};
