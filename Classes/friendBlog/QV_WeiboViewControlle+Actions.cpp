// The feed screen's actions on its posts and its header: like and unlike,
// comment and reply, collect and undo, report, delete, the pop-over, the
// cover change, the compose menu, the reminder button, profiles, and the
// links, numbers, files, shared pages and videos of a post.

#include "QV_WeiboViewControlle.h"

#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "ImagePicker.h"
#include "ImageResize.h"
#include "Log.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPReportUser_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_webpage_QVVC.h"
#include "RunLoop.h"
#include "TextLayout.h"
#include "UIAlertController+QV_Alert.h"
#include "UserDefaults.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"
#include "Window.h"
#include "ZPBlogRemind.h"
#include "ZPBlogRemindVC.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Blog.h"
#include "ZPServer+Emoticon.h"
#include "ZPServer+Upload.h"
#include "ZPServer+User.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "ZPTextView.h"
#include "addMsgVC.h"
#include "photosViewController.h"

#include <algorithm>
#include <cctype>

namespace {

// The signed-in user's id and nickname.
std::string weiboActMyId() {
    // Nobody signed in gives an empty id. An empty id matches nothing in weiboActSameId, and
    // popupItemsFor then offers Report on every post that names an author.
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}
std::string weiboActMyName() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userNickname : std::string();
}

// Ids compared as integers ("007" is 7); texts that are no number never match.
bool weiboActSameId(const std::optional<std::string>& a, const std::string& b) {
    if (!a) return false;
    const auto number = [](const std::string& text) -> std::optional<long long> {
        if (text.empty()) return std::nullopt;
        size_t used = 0;
        try {
            const long long value = std::stoll(text, &used);
            // std::stoll stops at the first character it can't use, so "12a" reads as 12 with used
            // = 2. Comparing used with the length of 3 turns such a text away.
            if (used != text.size()) return std::nullopt;
            return value;
        } catch (const std::exception&) {
            // std::stoll throws for text without leading digits and for values too big for long
            // long. Both end here as "no number", so a malformed id from the server can't throw
            // out of a reply handler.
            return std::nullopt;
        }
    };
    const auto x = number(*a);
    const auto y = number(b);
    return x && y && *x == *y;
}

bool weiboActStartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Whether the text starts with a scheme ("mailto:", "javascript:"); a host
// with a port ("example.com:8080") is none.
bool weiboActHasScheme(const std::string& text) {
    // Traced: "mailto:ann" has its colon at 6, letters before it and "a" after it, so it counts as
    // a scheme. "example.com:8080" passes the character test too, since dots are allowed, and is
    // told apart by the digit after the colon.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        // The cast matters: the character functions of cctype are undefined for negative values,
        // which plain char can give for the bytes of UTF-8 text.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return colon + 1 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[colon + 1]));
}

// The window the screen's sheets and menus go into.
std::shared_ptr<platform::View> weiboActHostWindow() {
    // The app's own window comes first, then whichever window is key. The result can be null, and
    // callers must then skip the sheet or menu.
    std::shared_ptr<platform::View> host = AppDelegateState::window();
    if (!host) {
        if (platform::Window* key = platform::Window::keyWindow()) host = key->shared_from_this();
    }
    return host;
}

} // namespace

// ---- finding the post a reply is for ---------------------------------------------------------------

std::shared_ptr<WeiboData> QV_WeiboViewControlle::actionPostFor(const std::string& messageId) const {
    // The loaded rows are searched before the selection is tried, because the feed may have been
    // reloaded or another post selected while a request was under way. The object in datas is the
    // one refreshRowOf can find.
    if (!messageId.empty())
        for (const auto& post : datas)
            if (post && post->messageId == messageId) return post;
    // An empty id means the request named no post, and the selected one is taken. An id that is in
    // no row yields the selected post if the ids agree, otherwise null, so a late reply doesn't
    // change the wrong post.
    return qv_selectWeiboData && (messageId.empty() || qv_selectWeiboData->messageId == messageId) ? qv_selectWeiboData
                                                                                                  : nullptr;
}

void QV_WeiboViewControlle::refreshRowOf(const std::shared_ptr<WeiboData>& post) {
    if (!tableView || !post) return;
    // The search compares pointers, not ids. A post object that is no longer in datas is left
    // alone, even if a newer object with the same messageId has taken its place.
    const auto at = std::find(datas.begin(), datas.end(), post);
    if (at == datas.end()) return;
    const int row = static_cast<int>(at - datas.begin());
    // The cell may be missing or of another type, and the cast then gives null. A cell that is
    // there gets its two flags pushed in before refresh, and the reload afterwards runs in both
    // cases, since a changed replyHeight has to reach the table as well.
    if (auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(tableView->cellForRowAtIndexPath({0, row}))) {
        cell->setIsPraise(post->isPraise);
        cell->setIsCollect(post->isCollect);
        cell->refresh();
    }
    tableView->reloadData();
}

// ---- the action bar and the pop-over -----------------------------------------------------------------

void QV_WeiboViewControlle::btnReplyActionWithCell(platform::Button& button, QV_WeiboCell& cell) {
    // The cell's tag is its row in datas. lastCell, the selected cell and the selected post are
    // all set before the switch, because the actions take no arguments and read their post from
    // these members. A row out of range leaves the selected post null, and like, report and the
    // pop-over then do nothing.
    lastCell = std::static_pointer_cast<QV_WeiboCell>(cell.shared_from_this());
    const int row = cell.tag();
    qv_selectQV_WeiboCell = tableView ? std::dynamic_pointer_cast<QV_WeiboCell>(tableView->cellForRowAtIndexPath({0, row}))
                                      : nullptr;
    qv_selectWeiboData = row >= 0 && row < static_cast<int>(datas.size()) ? datas[static_cast<size_t>(row)] : nullptr;
    // The action sits in the last three digits of the button's tag, so a tag of 2003 and one of 3
    // run the same action.
    switch (button.tag() % 1000) {
    case QV_WeiboCell::kActionLike: likeAction(); break;
    case QV_WeiboCell::kActionComment:
        // Despite the name, isAllowComment is 0 when comments are open; any other value closes
        // them. popupItemsFor and showPopupMenu follow the same rule.
        if (qv_selectWeiboData && qv_selectWeiboData->isAllowComment != 0) {
            ZPServer::sharedServer().showMsgDelay(localized("ZP_NotComments"), kClosedCommentsToastSeconds);
            break;
        }
        commentAction();
        break;
    case QV_WeiboCell::kActionCollect: collectAction(); break;
    case QV_WeiboCell::kActionReport: reportAction(); break;
    case QV_WeiboCell::kActionMore: showPopupMenu(button); break;
    default: ZPLOG_INFO("friend circle: an action button of unknown tag {}", button.tag()); break;
    }
}

// The order here is a contract: showPopupMenu draws the items from this list and popupView turns
// the tapped index back into an item by building it again. On another user's post with comments
// closed the list is Praise, Collect, Report, so index 1 means Collect; with comments open, index
// 1 is Comment.
std::vector<QV_WeiboViewControlle::PopupItem> QV_WeiboViewControlle::popupItemsFor(const WeiboData& post) const {
    std::vector<PopupItem> items{PopupItem::Praise};
    if (post.isAllowComment == 0) items.push_back(PopupItem::Comment);
    items.push_back(PopupItem::Collect);
    if (post.userId != weiboActMyId()) items.push_back(PopupItem::Report);
    return items;
}

void QV_WeiboViewControlle::showPopupMenu(platform::Button& button) {
    if (!qv_selectWeiboData) return;
    const WeiboData& post = *qv_selectWeiboData;
    // Closed comments raise the toast, but the menu still opens, just without its Comment item.
    if (post.isAllowComment != 0)
        ZPServer::sharedServer().showMsgDelay(localized("ZP_NotComments"), kClosedCommentsToastSeconds);
    nlohmann::json items = nlohmann::json::array();
    // Each icon with its word, the items as wide as the widest needs.
    const platform::Font font = platform::Font::systemFont(kPopupWordFontSize);
    // Every item gets at least a quarter of kPopupWidth, so short words don't shrink the bubble.
    // The loop raises this to the widest measured word plus its padding, and one width then serves
    // all items.
    double itemWidth = kPopupWidth / 4;
    for (PopupItem item : popupItemsFor(post)) {
        // The starting values are those of the Report item, which is why its case below has
        // nothing to set.
        const char* icon = kReportIcon;
        const char* word = "Quvo_ZPUserInfo_QuvoVC_Report";
        switch (item) {
        case PopupItem::Praise:
            icon = post.isPraise ? kPraisedIcon : kPraiseIcon;
            word = post.isPraise ? "ZPBlogPopup_Unlike" : "ZPBlogPopup_Like";
            break;
        case PopupItem::Comment:
            icon = kCommentIcon;
            word = "ZPBlogPopup_Comment";
            break;
        case PopupItem::Collect:
            icon = post.isCollect ? kCollectedIcon : kCollectIcon;
            word = post.isCollect ? "ZPBlogPopup_Uncollect" : "ZP_Collection";
            break;
        case PopupItem::Report: break;
        }
        const std::string title = localized(word);
        itemWidth = std::max(itemWidth, platform::TextLayout::measure(title, font, 1000).width + kPopupItemPadding);
        items.push_back({{"icon", icon}, {"title", title}});
    }
    if (qv_popupView) qv_popupView->dismiss();
    // The width is the items' total, held between kPopupWidth and the room left of the button. If
    // kPopupWidth were 200 and kPopupMargin 10, four items 70 wide would want 280; with the button
    // at x = 260 there is room for 250, so the bubble is 250 wide. At x = 150 it would stay at
    // 200, the lower bound.
    const platform::Point origin = button.convertPointTo(platform::Point{0, 0}, nullptr);
    // The bubble opens to the left of the button and stays in the window.
    const double width = std::min(std::max(kPopupWidth, itemWidth * static_cast<double>(items.size())),
                                  std::max(kPopupWidth, origin.x - kPopupMargin));
    qv_popupView = HZPopupView::initWithFrame(platform::Rect(origin.x, origin.y - 10, width, kPopupHeight), items,
                                              kPopupArrowDirection);
    // The buttons exist once the view has been made, so the icon and word are stacked here, before
    // popup() shows them.
    for (const auto& item : qv_popupView->buttons()) stackPopupItem(*item, font);
    qv_popupView->setTag(kPopupTag);
    qv_popupView->delegate = std::static_pointer_cast<HZPopupDelegate>(
        std::static_pointer_cast<QV_WeiboViewControlle>(shared_from_this()));
    qv_popupView->qv_feedId = post.messageId;
    qv_popupView->popup();
}

void QV_WeiboViewControlle::stackPopupItem(platform::Button& item, const platform::Font& font) {
    // The icon above its word, the two centred in the item.
    item.titleLabel()->setFont(font);
    // The bubble may have been cut to the room beside the button, leaving an item narrower than
    // its word; the word then shrinks to fit.
    item.titleLabel()->setAdjustsFontSizeToFitWidth(true);
    const auto image = item.currentImage();
    const platform::Size icon = image ? image->size() : platform::Size{0, 0};
    const platform::Size word = item.titleLabel()->sizeThatFits({1000, 1000});
    const double height = item.bounds().height();
    // Icon, gap and word are centred as one block, and the block never starts above the item. With
    // an item 60 high, a 20 by 20 icon, a word 30 by 12 and a gap of 4, top is (60 - 20 - 4 - 12)
    // / 2 = 12. The image insets become {12, 0, 28, -30} and the title insets {36, -20, 12, 0}.
    const double top = std::max(0.0, (height - icon.height - kPopupWordGap - word.height) / 2);
    // A button lays its image and title side by side. The negative insets, each the width of the
    // other part, cancel that offset so both end up on the same centre line.
    item.setImageEdgeInsets({top, 0, height - top - icon.height, -word.width});
    item.setTitleEdgeInsets({top + icon.height + kPopupWordGap, -icon.width, top, 0});
}

void QV_WeiboViewControlle::popupView(HZPopupView& popup, int index, const std::string&, const std::string&,
                                      const std::string&, const std::string&, platform::Button&,
                                      const std::shared_ptr<QV_WeiboCell>&) {
    popup.dismiss();
    // The bar is let go once the tap has been handled.
    std::shared_ptr<HZPopupView> keep = std::move(qv_popupView);
    // The empty task does nothing but own the bar until the main loop reaches it. Without it the
    // last reference could go at the end of this method, destroying the view while its own
    // callback is still on the stack. The move above also leaves qv_popupView null, so the chosen
    // action finds no old bar.
    platform::RunLoop::main().post([keep] {});
    if (!qv_selectWeiboData) return;
    const auto items = popupItemsFor(*qv_selectWeiboData);
    // The list is rebuilt from the selected post, so it may differ from the one drawn if the post
    // has changed since; the range check keeps a stale index from reading past its end.
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    runPopupItem(items[static_cast<size_t>(index)]);
}

void QV_WeiboViewControlle::runPopupItem(PopupItem item) {
    switch (item) {
    case PopupItem::Praise: likeAction(); break;
    case PopupItem::Comment: commentAction(); break;
    case PopupItem::Collect: collectAction(); break;
    case PopupItem::Report: reportAction(); break;
    }
}

// ---- like, comment, collect, report, delete ------------------------------------------------------------

void QV_WeiboViewControlle::likeAction() {
    if (!qv_selectWeiboData) return;
    using Request = ZPReply::Request;
    // The direction is fixed when the request goes out and travels with the reply handler.
    // praiseAnswered therefore applies what was asked for, even if isPraise has changed by the
    // time the answer comes.
    const bool add = !qv_selectWeiboData->isPraise;
    auto answered = feedReply().onOk([this, add](const Request& request, const nlohmann::json&, const nlohmann::json&) {
        praiseAnswered(*request, add);
    });
    if (add)
        ZPServer::sharedServer().blog().QV_addPraiseWithMsgId(qv_selectWeiboData->messageId, answered);
    else
        ZPServer::sharedServer().blog().QV_delPraiseWithMsgId(qv_selectWeiboData->messageId, answered);
}

void QV_WeiboViewControlle::commentAction() {
    // A draft kept from answering someone still names that person. Clearing the two fields makes
    // this a comment on the post itself.
    if (qv_replyDataTemp) {
        qv_replyDataTemp->toUserId.reset();
        qv_replyDataTemp->toNickName.reset();
    }
    QV_doShowAddMyCustomComment(std::nullopt);
}

void QV_WeiboViewControlle::onInputText(const std::string& typed) {
    // A copy: the text may be the input's own, emptied next.
    const std::string text = typed;
    // The input is emptied and hidden before the checks, so it closes even when nothing is sent
    // because the text is empty or no post is selected.
    if (qv_inputView) qv_inputView->setText("");
    hideCommentInput();
    if (!qv_selectWeiboData || text.empty()) return;
    // The draft is reused if there is one, because it may carry the person being answered in
    // toUserId and toNickName. commentAnswered later puts this same object into the post's
    // comments.
    if (!qv_replyDataTemp) qv_replyDataTemp = std::make_shared<WeiboReplyData>();
    qv_replyDataTemp->messageId = qv_selectWeiboData->messageId;
    qv_replyDataTemp->body = text;
    qv_replyDataTemp->userId = weiboActMyId();
    qv_replyDataTemp->userNickName = weiboActMyName();
    qv_replyDataTemp->type = WeiboReplyData::kTypeComment;
    using Request = ZPReply::Request;
    ZPServer::sharedServer().blog().QV_addCommentWithData(
        *qv_replyDataTemp,
        feedReply().onOk([this](const Request& request, const nlohmann::json& dict, const nlohmann::json&) {
            commentAnswered(*request, dict);
        }));
}

// Builds the favourite for a post by its leading content: 1 for images, 2 for a video, 3 for a
// file, 4 for a sound, 5 for plain text. A video outranks images, so a post with both is saved as
// type 2. Empty values are left out of the object instead of being sent blank.
nlohmann::json QV_WeiboViewControlle::collectItemFor(const WeiboData& post) {
    int kind = 5;
    std::string msg = post.content;
    const ObjUrlData* media = nullptr;
    if (!post.larges.empty() && post.videos.empty()) {
        kind = 1;
        msg.clear();
        for (const auto& image : post.larges) {
            // The addresses are joined with commas, so images "a.jpg" and "b.jpg" give
            // "a.jpg,b.jpg". Skipping an image without an address keeps a doubled or trailing
            // comma out of the list.
            if (image.url.empty()) continue;
            if (!msg.empty()) msg += ",";
            msg += image.url;
        }
    } else if (!post.videos.empty()) {
        kind = 2;
        media = &post.videos.front();
    } else if (!post.audios.empty()) {
        kind = 4;
        media = &post.audios.front();
    } else if (!post.files.empty()) {
        kind = 3;
        media = &post.files.front();
    }
    // For a video, sound or file the address replaces the post's text in msg; the text itself
    // still goes along in collectContent.
    if (media) msg = media->url;
    nlohmann::json item = nlohmann::json::object();
    if (!msg.empty()) item["msg"] = msg;
    item["type"] = kind;
    if (media && !media->name.empty()) item["fileName"] = media->name;
    if (media && !media->fileSize.is_null()) item["fileSize"] = media->fileSize;
    if (media && media->timeLen > 0) item["fileLength"] = media->timeLen;
    if (!post.content.empty()) item["collectContent"] = post.content;
    // collectAnswered reads this id back out of the sent request to find the post it has to mark.
    if (!post.messageId.empty()) item["collectMsgId"] = post.messageId;
    item["collectType"] = 1;
    return item;
}

void QV_WeiboViewControlle::collectAction() {
    // The row of the last cell whose action bar was used decides the post. With no such cell, or a
    // row beyond the loaded posts, the selected post is taken.
    const int row = lastCell ? lastCell->tag() : -1;
    const auto post = row >= 0 && row < static_cast<int>(datas.size()) ? datas[static_cast<size_t>(row)]
                                                                       : qv_selectWeiboData;
    if (!post) return;
    using Request = ZPReply::Request;
    // The two directions use different services: undoing goes by the post's message id, while
    // adding sends a list holding the item built by collectItemFor. Each has its own reply
    // handler, because the post's id has to be read from a different field.
    if (post->isCollect) {
        ZPServer::sharedServer().blog().QV_userPengYouQunEmojiDeleteWithId(
            post->messageId,
            feedReply().onOk([this](const Request& request, const nlohmann::json&, const nlohmann::json&) {
                uncollectAnswered(*request);
            }));
        return;
    }
    ZPServer::sharedServer().emoticons().QV_addFavoriteWithEmoji(
        {collectItemFor(*post)},
        feedReply().onOk([this](const Request& request, const nlohmann::json&, const nlohmann::json&) {
            collectAnswered(*request);
        }));
}

void QV_WeiboViewControlle::reportAction() {
    if (!qv_selectWeiboData) return;
    auto screen = std::make_shared<QV_ZPReportUser_QVVC>();
    screen->user = user;
    // The report screen keeps this callback, so it holds the feed weakly. A strong reference would
    // keep the feed alive as long as that screen, and a bare this could dangle.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    screen->onReport = [weak](const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId) {
        if (auto self = std::static_pointer_cast<QV_WeiboViewControlle>(weak.lock())) self->report(reported, reasonId);
    };
    screen->init();
    ZPNavigation::push(screen);
}

// The user handed back by the report screen is ignored: the report names the author of the
// selected post. Without a selected post or an author id nothing is sent.
void QV_WeiboViewControlle::report(const std::shared_ptr<QV_ZPUserObject>&, int reasonId) {
    if (!qv_selectWeiboData || qv_selectWeiboData->userId.empty()) return;
    ZPServer::sharedServer().users().QV_reportUserWithToUserId(
        qv_selectWeiboData->userId, std::nullopt, std::nullopt, reasonId, feedReply().onOk([this] {
            stopWaiting();
            AppDelegateHooks::shared().showAlert(localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess"));
        }));
}

void QV_WeiboViewControlle::delBtnAction(const std::shared_ptr<WeiboData>& post) {
    if (!post) return;
    // The alert is answered later and passes back no post, so the post and its cell are remembered
    // here for deleteAlertAnswered. The cell is null when the post isn't in datas or the table has
    // no cell for its row.
    qv_selectWeiboData = post;
    const auto at = std::find(datas.begin(), datas.end(), post);
    qv_selectQV_WeiboCell =
        at != datas.end() && tableView
            ? std::dynamic_pointer_cast<QV_WeiboCell>(tableView->cellForRowAtIndexPath({0, static_cast<int>(at - datas.begin())}))
            : nullptr;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_deleteAlert = UIAlertController_QV_Alert::showAlertViewWithTitle(
        localized("ZP_IsDeletionConfirmed"), "", this,
        [weak](int64_t button) {
            // The alert's button constant is mapped to 1 for confirm and 0 for everything else,
            // which is what deleteAlertAnswered tests.
            if (auto self = std::static_pointer_cast<QV_WeiboViewControlle>(weak.lock()))
                self->deleteAlertAnswered(button == UIAlertController_QV_Alert::kOtherButton ? 1 : 0);
        },
        localized("ZP_Cencal"), localized("ZP_Confirm"));
}

void QV_WeiboViewControlle::deleteAlertAnswered(int64_t button) {
    qv_deleteAlert.reset();
    if (button != 1 || !qv_selectWeiboData) return;
    // Playback in the row is stopped and its players released before the request goes out, so
    // sound or video doesn't run on after the row is gone. This happens before the server has
    // answered.
    if (qv_selectQV_WeiboCell) {
        if (qv_selectQV_WeiboCell->qv_audioPlayer) qv_selectQV_WeiboCell->qv_audioPlayer->qv_stop();
        qv_selectQV_WeiboCell->qv_audioPlayer.reset();
        if (qv_selectQV_WeiboCell->qv_videoPlayer) qv_selectQV_WeiboCell->qv_videoPlayer->exitVideoPlayer();
        qv_selectQV_WeiboCell->qv_videoPlayer.reset();
    }
    using Request = ZPReply::Request;
    ZPServer::sharedServer().blog().QV_deleteMessageWithMsgId(
        qv_selectWeiboData->messageId,
        feedReply().onOk([this](const Request& request, const nlohmann::json&, const nlohmann::json&) {
            deleteAnswered(*request);
        }));
}

// ---- the replies --------------------------------------------------------------------------------------

void QV_WeiboViewControlle::praiseAnswered(const QV_ZPConnection& connection, bool added) {
    stopWaiting();
    // The id comes from the request that was sent, not from the current selection, since the user
    // may have tapped another post in the meantime.
    const auto post = actionPostFor(ZPStringOrEmpty(connection.postValue("messageId")));
    if (!post) return;
    const std::string me = weiboActMyId();
    const auto mine = std::find_if(post->praises.begin(), post->praises.end(),
                                   [&](const auto& like) { return like && weiboActSameId(like->userId, me); });
    if (added) {
        // The user's like goes in at the front, and just when the list doesn't hold it yet, so the
        // same name isn't shown twice. The reply area's height is worked out again because the
        // list of names has grown.
        if (mine == post->praises.end()) {
            auto like = std::make_shared<WeiboReplyData>();
            like->type = WeiboReplyData::kTypePraise;
            like->messageId = post->messageId;
            like->userId = me;
            like->userNickName = weiboActMyName();
            post->praises.insert(post->praises.begin(), like);
            post->replyHeight = static_cast<float>(post->heightForReply());
        }
        post->praiseCount += 1;
        post->isPraise = true;
    } else {
        if (mine != post->praises.end()) post->praises.erase(mine);
        // The count never goes below zero: with praiseCount at 0, max(0, -1) leaves it at 0.
        post->praiseCount = std::max(0, post->praiseCount - 1);
        post->isPraise = false;
        post->replyHeight = static_cast<float>(post->heightForReply());
    }
    refreshRowOf(post);
}

void QV_WeiboViewControlle::commentAnswered(const QV_ZPConnection& connection, const nlohmann::json& dict) {
    stopWaiting();
    const auto post = actionPostFor(ZPStringOrEmpty(connection.postValue("messageId")));
    auto comment = qv_replyDataTemp ? qv_replyDataTemp : std::make_shared<WeiboReplyData>();
    // A fresh draft replaces the sent one at once, even if the post can't be found. The comment
    // about to join the post is the same object as the old draft, so typing the next comment into
    // it would rewrite the one on display.
    qv_replyDataTemp = std::make_shared<WeiboReplyData>();
    if (!post) return;
    // In nlohmann::json, value() throws on anything but an object, so the type is checked first.
    // An answer without a commentId leaves the comment's replyId as it was.
    if (dict.is_object()) {
        const std::string id = ZPStringOrEmpty(dict.value("commentId", nlohmann::json()));
        if (!id.empty()) comment->replyId = id;
    }
    comment->setMatch();
    // Room is made before the new comment goes in front, so the list holds at most kShownComments.
    // If that were 5, a list of 6 would be cut to 4 and end at 5. commentCount counts separately
    // and still rises by one.
    if (post->replys.size() > kShownComments - 1) post->replys.resize(kShownComments - 1);
    post->replys.insert(post->replys.begin(), comment);
    post->page = 0;
    post->commentCount += 1;
    post->replyHeight = static_cast<float>(post->heightForReply());
    refreshRowOf(post);
}

void QV_WeiboViewControlle::collectAnswered(const QV_ZPConnection& connection) {
    stopWaiting();
    std::string collected;
    // The false switches off exceptions: text that doesn't parse gives a discarded value, which is
    // no array. The id then stays empty and actionPostFor falls back to the selected post.
    const auto sent = nlohmann::json::parse(ZPStringOrEmpty(connection.postValue("emoji")), nullptr, false);
    if (sent.is_array() && !sent.empty() && sent[0].is_object())
        collected = ZPStringOrEmpty(sent[0].value("collectMsgId", nlohmann::json()));
    if (const auto post = actionPostFor(collected)) {
        post->isCollect = true;
        refreshRowOf(post);
    }
    ZPServer::sharedServer().showMsgDelay(localized("ZP_CollectionSuccess"), kCollectToastSeconds);
}

void QV_WeiboViewControlle::uncollectAnswered(const QV_ZPConnection& connection) {
    stopWaiting();
    ZPServer::sharedServer().showMsgDelay(localized("ZP_weiboCancelCollect"), kCollectToastSeconds);
    if (const auto post = actionPostFor(ZPStringOrEmpty(connection.postValue("messageId")))) {
        post->isCollect = false;
        refreshRowOf(post);
    }
}

void QV_WeiboViewControlle::deleteAnswered(const QV_ZPConnection& connection) {
    stopWaiting();
    // The row is removed by the id that was sent, so a selection made while the request was under
    // way can't cost another post its place.
    removePost(ZPStringOrEmpty(connection.postValue("messageId")));
}

// Second step of a cover change, after coverImageChosen has sent the file: the address of the
// first uploaded image is taken and saved to the user's profile, and coverSaved handles that
// answer. Without an address the change stops here and the profile keeps its old cover.
void QV_WeiboViewControlle::coverUploaded(const nlohmann::json& dict) {
    stopWaiting();
    const nlohmann::json& images = ZPValueIn(dict, "images");
    const std::string address =
        images.is_array() && !images.empty() ? ZPStringOrEmpty(ZPValueIn(images[0], "oUrl")) : std::string();
    if (address.empty()) {
        ZPLOG_WARN("friend circle: the cover upload answered no address; the cover is not saved");
        return;
    }
    // The object starts out blank and carries the cover address alone, so no other profile value
    // is filled in here.
    QV_ZPUserObject change;
    change.profile().msgBackGroundUrl = address;
    ZPServer::sharedServer().users().QV_updateUser(
        change, feedReply().onOk([this](const nlohmann::json& saved) { coverSaved(saved); }));
}

void QV_WeiboViewControlle::coverSaved(const nlohmann::json& dict) {
    stopWaiting();
    const nlohmann::json& value = ZPValueIn(dict, "msgBackGroundUrl");
    std::string cover = value.is_null() ? std::string("(null)") : ZPStringOrEmpty(value);
    // A cover that fails the check becomes an empty address, and the empty value is also what gets
    // shown and, for the user's own feed, stored.
    if (!isUsableCoverUrl(cover)) cover.clear();
    topImageUrl = cover;
    showCoverUrl(cover);
    // The stored cover belongs to the signed-in user, so another user's feed must not overwrite
    // it.
    if (isMyFeed()) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.set(zpblog::kFeedCoverDefaultsKey, cover);
        defaults.synchronize();
    }
}

// ---- the cover ---------------------------------------------------------------------------------------

void QV_WeiboViewControlle::coverTapped() {
    if (!isMyFeed()) {
        showAlbum();
        return;
    }
    // The order of the titles sets the indexes actionSheet acts on: 0 picks a photo, 1 opens the
    // camera. On another user's feed a tap opens the album instead.
    showActionSheet(kCoverSheetTag, {localized("ZP_ChoosePhoto"), localized("ZP_TakePhoto")});
}

void QV_WeiboViewControlle::showActionSheet(int tag, std::vector<std::string> titles) {
    auto host = weiboActHostWindow();
    if (!host) {
        ZPLOG_WARN("friend circle: no window for the sheet {}", tag);
        return;
    }
    // The window receives the sheet's view alone, so this member keeps the controller itself until
    // actionSheet lets it go. The tag is what tells the sheets apart there, as all of them share
    // one delegate method.
    actionVC = QV_ZPActionSheet_QVVC::initWithImages({}, std::move(titles));
    actionVC->qv_tag = tag;
    actionVC->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(
        std::static_pointer_cast<QV_WeiboViewControlle>(shared_from_this()));
    host->addSubview(actionVC->view());
}

void QV_WeiboViewControlle::actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) {
    // The tag is copied first, because resetting actionVC on the next line may drop the last
    // reference to the sheet. The pointer comparison keeps a newer sheet from being dropped by an
    // older one's answer.
    const int64_t tag = sheet.qv_tag;
    if (actionVC.get() == &sheet) actionVC.reset();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    if (tag == kLinkSheetTag && index == 0) {
        // The address is copied into the delayed task, since another tapped link could change
        // urlStr before the delay is over.
        const std::string address = urlStr;
        platform::RunLoop::main().postAfter(kOpenLinkDelay, [weak, address] {
            if (auto self = std::static_pointer_cast<QV_WeiboViewControlle>(weak.lock()))
                self->openWebPage(address, localized("ZPEmoji_OpenUrl"));
        });
        return;
    }
    if (tag == kPhoneSheetTag && index == 0) {
        // The desktop has no dialler to hand the number to.
        ZPLOG_INFO("friend circle: calling a number ({} digits) is not possible on this device", qv_phoneStr.size());
        return;
    }
    if (tag != kCoverSheetTag) return;
    if (index == 0) {
        auto picker = platform::ImagePicker::make({.allowsEditing = true});
        picker->onPick = [weak](const platform::ImagePickerResult& result) {
            if (auto self = std::static_pointer_cast<QV_WeiboViewControlle>(weak.lock()))
                self->coverImageChosen(result.editedImage ? result.editedImage : result.originalImage);
        };
        picker->present();
    } else if (index == 1) {
        auto camera = std::make_shared<QV_ZPCamera_QVVC>();
        camera->setCameraDelegate(std::static_pointer_cast<QV_ZPCamera_QVVCDelegate>(
            std::static_pointer_cast<QV_WeiboViewControlle>(shared_from_this())));
        camera->setIsPhoto(true);
        camera->init();
        ZPNavigation::push(camera);
    }
}

void QV_WeiboViewControlle::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef& image) { coverImageChosen(image); }

void QV_WeiboViewControlle::coverImageChosen(const platform::ImageRef& image) {
    // The feed is checked again here because both the picker and the camera end in this method,
    // some time after the sheet was opened.
    if (!image || !isMyFeed()) return;
    const auto cover = ImageResize::imageFillSize(image, platform::Size{kCoverSide, kCoverSide});
    if (!cover) {
        ZPLOG_WARN("friend circle: the chosen cover could not be scaled");
        return;
    }
    const std::string file = FileInfo::getUUIDFileName("jpg");
    // The file name may contain a path. Its folder must exist before the image is written, so
    // everything up to the last slash is created: "covers/a.jpg" makes "covers". A bare name needs
    // no folder.
    const size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) platform::FileSystem::createDirectories(file.substr(0, slash));
    if (!ZPServer::Avatars::QV_saveImageToFileWithImage(cover, file, false)) {
        ZPLOG_WARN("friend circle: the cover could not be written");
        return;
    }
    qv_coverFile = file;
    // The new cover is shown straight away, ahead of the upload; coverSaved later sets it again
    // from the address the server returns.
    if (qv_coverImageView) qv_coverImageView->setImage(cover);
    ZPServer::sharedServer().uploads().uploadFileValidTimeMessageIdToView(
        file, std::string("-1"), std::string(),
        feedReply().onOk([this](const nlohmann::json& dict) { coverUploaded(dict); }));
}

// ---- the compose menu, the reminders, profiles --------------------------------------------------------

void QV_WeiboViewControlle::composeMenu() {
    auto host = weiboActHostWindow();
    if (!host) return;
    // The row order is tied to didMenuView, which acts on the index alone: the first four rows
    // open the composer and the fifth opens the reminders. Moving a row here means changing the
    // indexes there.
    qv_menuView = QV_ZP_SelectMenuView::initWithTitle(
        {localized("ZP_SendImage"), localized("ZP_SendVoice"), localized("ZP_SendVideo"), localized("ZP_SendFile"),
         localized("ZP_NewCommentAndPraise")},
        {}, static_cast<int64_t>(kMenuRowHeight));
    qv_menuView->delegate = std::static_pointer_cast<ZPSelectMenuViewDelegate>(
        std::static_pointer_cast<QV_WeiboViewControlle>(shared_from_this()));
    host->addSubview(qv_menuView);
}

void QV_WeiboViewControlle::didMenuView(QV_ZP_SelectMenuView&, int index) {
    qv_menuView.reset();
    if (index >= 0 && index <= 3) {
        auto composer = std::make_shared<addMsgVC>();
        // Rows 0 to 3 become data types 2 to 5: image is 2, voice 3, video 4 and file 5.
        composer->setDataType(index + 2);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // The composer runs this later from its own screen, so the feed is held weakly and the
        // scroll is skipped if the feed is gone by then.
        composer->block = [weak] {
            if (auto self = std::static_pointer_cast<QV_WeiboViewControlle>(weak.lock())) self->QV_scrollToPageUp();
        };
        ZPNavigation::push(composer);
        return;
    }
    if (index == 4) openRemindList(true);
}

void QV_WeiboViewControlle::openRemindList(bool showAll) {
    auto list = std::make_shared<ZPBlogRemindVC>();
    list->qv_remindArray = remindArray;
    list->qv_isShowAll = showAll;
    list->init();
    ZPNavigation::push(list);
}

void QV_WeiboViewControlle::reminderButtonTapped() {
    // The list is opened first, while remindArray still holds the reminders the button stood for.
    // Afterwards the unread ones are updated and fetched again, and the header and badge are
    // redone last so that they follow the new state.
    openRemindList(false);
    ZPBlogRemind::sharedInstance().updateUnread();
    remindArray = ZPBlogRemind::sharedInstance().doFetchUnread();
    buildTableHeader();
    setDiscoverBadge();
}

void QV_WeiboViewControlle::showAlbum() {
    // Without a known user there is no album to ask for, and the tap does nothing. An empty or
    // malformed answer shows a toast instead of an empty viewer.
    if (!user || user->userId.empty()) return;
    ZPServer::sharedServer().blog().QV_getUserPhotoList(
        user->userId, feedReply().onOk([](const ZPReply::Request&, const nlohmann::json&, const nlohmann::json& array) {
            if (array.is_array() && !array.empty()) photosViewController::showPhotos(array);
            else ZPServer::sharedServer().showMsgDelay(localized("ZP_AlbumEmpty"), kAlbumEmptyToastSeconds);
        }));
}

void QV_WeiboViewControlle::avatarTapped() {
    if (!user || user->userId.empty()) return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = user->userId;
    profile->qv_fromAddType = 6;
    profile->init();
    qv_openedProfiles.push_back(profile);
    ZPNavigation::push(profile);
}

// ---- links, numbers, files, shared pages, videos --------------------------------------------------------

std::string QV_WeiboViewControlle::webAddressFor(const std::string& text) {
    if (text.empty()) return {};
    // This test has to come before the scheme test, because "http:" is a scheme too and would be
    // refused there. Upper-case forms pass and are returned unchanged.
    if (weiboActStartsWithNoCase(text, "http://") || weiboActStartsWithNoCase(text, "https://")) return text;
    if (weiboActHasScheme(text) || text.find("//") == 0) return {};
    return "http://" + text;
}

void QV_WeiboViewControlle::cellTouchUrl(const std::string& url) {
    // The cleaned address is kept for the sheet's answer; actionSheet opens it when the one entry
    // is tapped. A refused link leaves urlStr empty and shows no sheet.
    urlStr = webAddressFor(url);
    if (urlStr.empty()) {
        ZPLOG_INFO("friend circle: a tapped link of another scheme is not opened");
        return;
    }
    showActionSheet(kLinkSheetTag, {localized("ZPEmoji_OpenUrl")});
}

void QV_WeiboViewControlle::cellTouchPhone(const std::string& number) {
    qv_phoneStr = number;
    showActionSheet(kPhoneSheetTag, {localized("ZPEmoji_CallPhone")});
}

void QV_WeiboViewControlle::fileAction(const std::shared_ptr<WeiboData>& post) {
    if (!post || post->files.empty()) return;
    const auto& file = post->files.front();
    std::string name = file.name;
    // A file without a name takes the last part of its address: "files/a.pdf" gives "a.pdf". With
    // no slash, find_last_of returns npos, and adding 1 wraps to 0, so the whole address serves as
    // the name.
    if (name.empty()) name = file.url.substr(file.url.find_last_of('/') + 1);
    openWebPage(file.url, name);
}

void QV_WeiboViewControlle::QV_WeiboCellShareUrlActionWithUrl(QV_WeiboCell&, const std::string& url,
                                                              const std::string& pageTitle) {
    openWebPage(url, pageTitle);
}

void QV_WeiboViewControlle::openWebPage(const std::string& url, const std::string& pageTitle) {
    // Every page opened from the feed passes this check, including shared pages and files that
    // come straight from a post. A link already cleaned by cellTouchUrl goes through unchanged, so
    // the second pass does no harm.
    const std::string address = webAddressFor(url);
    if (address.empty()) {
        ZPLOG_INFO("friend circle: a page without a web address; not opened");
        return;
    }
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->qv_isGotoBack = true;
    page->isSend = true;
    page->titleString = pageTitle;
    page->setTitle(pageTitle);
    page->url = address;
    page->init();
    ZPNavigation::push(page);
}

void QV_WeiboViewControlle::QV_WeiboCellClickVideoWithIndex(QV_WeiboCell&, int index) {
    if (index < 0 || index >= static_cast<int>(datas.size()) || !datas[static_cast<size_t>(index)]) return;
    const auto address = datas[static_cast<size_t>(index)]->getMediaURL();
    if (!address || (!weiboActStartsWithNoCase(*address, "http://") && !weiboActStartsWithNoCase(*address, "https://"))) {
        ZPLOG_INFO("friend circle: a video without a web address; not played");
        return;
    }
    qv_videoPlayer = std::make_shared<QV_ZPVideoPlayer>();
    qv_videoPlayer->setVideoFile(*address);
    qv_videoPlayer->type = 1;
    qv_videoPlayer->isShowHide = true;
    // The screen owns the player, so the player points back weakly; a strong pointer would keep
    // the two alive through each other.
    qv_videoPlayer->delegate = weak_from_this();
    qv_videoPlayer->initWithParent(view());
    videoOpened_ = true;
    qv_videoPlayer->switchAfterStartDelay();
}
