#pragma once

#include "QV_ZPTableViewController.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class QV_ZPUserObject;

// The followed public accounts, opened from the discover tab: the stored
// public accounts and fixed system senders (QV_fetchSystemUser), oldest
// first, each with its creation time. A tap opens the account's chat, or
// the payment notice list for the payment sender "1100". A swipe unfollows
// ("friends/attention/delete"); the row stays until the server agrees,
// then leaves the list and the store; a refusal leaves both as they were.
// The system sender "10000" and the payment sender "1100" cannot be
// swiped (sign-in writes them back). Create, init(), push. Main thread
// only.
class QV_ZPPublicNumber_QVVC : public QV_ZPTableViewController {
public:
    using UserRef = std::shared_ptr<QV_ZPUserObject>;
    static constexpr const char* kCellIdentifier = "QV_ZP_QVCell";
    static constexpr double kRowHeight = 54;
    static constexpr const char* kTimeFormat = "MM-dd HH:mm";

    QV_ZPPublicNumber_QVVC();
    ~QV_ZPPublicNumber_QVVC() override;

    void init();

    std::vector<UserRef> array;

    // Reads the rows from the store again (no request).
    void QV_getServerData() override;
    // Asks the server to end the follow of that row's account.
    void unfollow(const UserRef& user);
    // Unfollows asked for and not yet answered, by account id.
    const std::set<std::string>& pendingUnfollows() const { return pending_; }

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    void commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle,
                            const platform::IndexPath&) override;
    std::string titleForDeleteConfirmationButton(platform::TableView&, const platform::IndexPath&) override;

private:
    UserRef rowAt(int row) const;
    // The server answered the unfollow of `userId`: agreed or not.
    void unfollowAnswered(const std::string& userId);
    void unfollowAgreed(const std::string& userId);

    std::set<std::string> pending_;
    bool initialised_ = false;
};
