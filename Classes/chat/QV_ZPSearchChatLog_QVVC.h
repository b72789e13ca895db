#pragma once

#include "QV_ZPTableViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform
class QV_ZPMsgAndUserObject;
class QV_ZPUserObject;
class QV_ZPChat_QVViewController;

// The text search over one conversation's stored history (a friend, a
// group room or any other row of the friend table). While the search field
// is empty a panel of five quick links leads to the conversation's images,
// videos, files, links and trades; while it holds text the list shows the
// matching texts, newest first, and a tap opens the chat at that message.
// Everything comes from the local store: the search runs again on every
// edit of the field, nothing is asked of the server.
//
// Opening: open(user, isGroup) makes it, sets the entry fields and pushes
// it on the app's navigation stack; or make it, set `user` (and `isGroup`
// for a room), then push it. Main thread only.
class QV_ZPSearchChatLog_QVVC : public QV_ZPTableViewController {
public:
    static constexpr double kRowHeight = 64;
    static constexpr double kHeaderHeight = 50;
    // The quick links, by their buttons' tags.
    enum QuickLink : int { kLinkImages = 0, kLinkVideos = 1, kLinkFiles = 2, kLinkLinks = 3, kLinkTrades = 4 };
    static constexpr int kQuickLinkCount = 5;
    static constexpr double kQuickLinkWidth = 100;
    static constexpr double kQuickLinkHeight = 60;
    static constexpr int kQuickLinksPerRow = 3;

    QV_ZPSearchChatLog_QVVC();
    ~QV_ZPSearchChatLog_QVVC() override;

    // Makes the screen for that conversation row and pushes it, animated;
    // null (nothing pushed) without a row or a navigation stack.
    static std::shared_ptr<QV_ZPSearchChatLog_QVVC> open(const std::shared_ptr<QV_ZPUserObject>& user,
                                                         bool isGroup);

    // ---- set by the opener
    // The conversation's row: its userId names the conversation.
    std::shared_ptr<QV_ZPUserObject> user;
    // Opened for a group room; handed on to the file, link and trade list.
    bool isGroup = false;

    // ---- own state
    std::shared_ptr<platform::TextField> seekTextField;
    std::shared_ptr<platform::View> selectView;
    std::shared_ptr<platform::Label> selectTitle;
    std::vector<std::shared_ptr<platform::Button>> quickLinks;
    // The results of the latest search.
    std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>> array;

    // ---- behaviour
    // The field changed: the quick links while it is empty, else the
    // store's matches (texts only, after the clear time), newest first.
    void textFieldDidChange();
    // A quick link by its tag (any other tag opens the file list).
    void itemAction(int tag);
    // A tap on the panel's empty area ends editing.
    void selectViewTap();
    // The quick-link panel over the table below the header; once.
    void createSelectView();
    // The chat screen for a result, positioned at its message, pushed;
    // null when nothing opened (a room while the session is offline).
    std::shared_ptr<QV_ZPChat_QVViewController> openResult(const QV_ZPMsgAndUserObject& item);

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
};
