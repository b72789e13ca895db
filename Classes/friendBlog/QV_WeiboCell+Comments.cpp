// The post row's comment area: the likes line as the comment table's
// header, the rows of the loaded comments with their titles in remark
// names, a tap on a comment, and "see more comments" with its pages.
#include "QV_WeiboCell.h"

#include "QV_WeiboCellLayout.h"
#include "QV_WeiboViewControlle.h"
#include "ReplyCell.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "LabelTapActions.h"
#include "Log.h"
#include "MatchParser.h"
#include "QV_SkinManage.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TableView.h"
#include "TextLayout.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Blog.h"
#include "ZPXMPP.h"

#include <unordered_set>

using platform::Rect;

namespace {

// Id of the signed-in user, returned by reference. It decides whose comment a row is, and whether
// the names in the likes line can be tapped.
const std::string& weiboCellMe() { return QV_ZPUserObject::sharedUserInstance()->userId; }

} // namespace

// A full page of loaded comments is taken as a sign that more may follow. When the count is an
// exact multiple of the page size, the next request brings an empty page, which sets
// lastCommentPageShort and removes the footer. getHeightByContent asks this same function, so the
// row height and the drawn footer agree.
bool QV_WeiboCell::showsMoreFooter(const WeiboData& post) {
    return post.replys.size() >= static_cast<size_t>(kCommentPageSize) && !post.lastCommentPageShort;
}

// Needs weibo_ set and the media, file and share views already framed, because everything here is
// stacked below them. setWeibo calls it after those steps, and appendCommentPage calls it again
// once the comments have grown.
void QV_WeiboCell::layoutCommentArea() {
    using namespace weibocell;
    const WeiboData& P = *weibo_;
    const double W = platform::Screen::width();
    // 11.
    const bool footer = showsMoreFooter(P);
    // Set before the early return, so a reused cell does not keep the footer of the post it showed
    // before.
    qv_tableReply->setTableFooterView(footer ? moreLabel : nullptr);
    if (P.replyHeight < 0) return;
    // 12.
    buildPraiseHeader();
    // The record's replyHeight already contains an estimate for the likes line. That estimate is
    // swapped for the header height just measured, plus 5. With replyHeight 100, an estimate of 20
    // and a header of 26, H becomes 111.
    double H = P.replyHeight;
    if (P.storedHeightPraise > 0) H = H - P.storedHeightPraise + praiseHeaderHeight_ + 5;
    const double F = footer ? kMoreFooterHeight : 0;
    const double mediaBottom = qv_imageContent->frame().maxY();
    // Cards that are not shown have an empty frame and so add 0 here; hiding them without clearing
    // the frame would leave a gap above the comments.
    const double cards = fileView->frame().height() + shareView->frame().height();
    qv_replyContent->setFrame(Rect(57, mediaBottom + 5 + cards, W - 70, F + P.replyHeight + 30));
    locLabel->setFrame(Rect(57, qv_replyContent->frame().maxY() + 5, W - 70, 14));
    back->setFrame(Rect(0, 25, W - 75, F + H + 3));
    qv_tableReply->setFrame(Rect(10, 31, W - 65, F + H));
    const Rect b = back->frame();
    suSeparateLine->setFrame(Rect(b.x(), b.y() + 7, 2, b.height() - 7));
    // 13.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{suSeparateLine, back, qv_tableReply})
        view->setHidden(H <= 0);
}

// Rebuilds the likes line from nothing on each layout and leaves its height in praiseHeaderHeight_
// for layoutCommentArea. Without likes the header is removed and the height is 0, so nothing from
// an earlier post stays behind.
void QV_WeiboCell::buildPraiseHeader() {
    using namespace weibocell;
    const WeiboData& P = *weibo_;
    praiseHeaderHeight_ = 0;
    praiseLabel.reset();
    if (P.praises.empty()) {
        qv_tableReply->setTableHeaderView(nullptr);
        return;
    }
    const std::vector<std::string> names = P.praiseNames();
    const std::string line = P.getAllPraiseUsers().value_or(std::string());

    const double tableWidth = qv_tableReply->frame().width();
    const platform::Font font = platform::Font::systemFont(kPraiseFontSize);
    // Measured at the width the label gets below; a different width would wrap the names
    // differently and cut off or pad the line. On a 375-wide screen the table is 310 wide and the
    // text 270.
    const double textHeight = platform::TextLayout::measure(line, font, tableWidth - 40).height;
    // The fraction is dropped: a text height of 17.9 gives 27, not 27.9.
    praiseHeaderHeight_ = static_cast<int>(textHeight + 10);

    auto header = std::make_shared<platform::View>(Rect(0, 0, tableWidth, praiseHeaderHeight_));
    auto label = std::make_shared<platform::Label>(Rect(32, 4, tableWidth - 40, textHeight + 5));
    label->setBackgroundColor(platform::Color::clearColor());
    label->setNumberOfLines(0);
    label->setFont(font);
    label->setTextColor(kNameColor);
    label->setText(line);
    // The names react to taps just on the user's own posts. The tap reports the position of the
    // name in this list, and openLikerProfile uses it as an index into praises, so both must keep
    // the same order. The capture is weak because the cell holds the label, which holds the
    // handler.
    if (P.userId == weiboCellMe()) {
        std::weak_ptr<QV_WeiboCell> weak = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
        platform::addAttributeTapAction(*label, names, [weak](platform::Label&, const platform::LabelTap& tap) {
            if (auto self = weak.lock()) self->openLikerProfile(tap.index);
        });
    }
    header->addSubview(label);
    // The hairline divides likes from comments, so it is left out when no comments follow.
    if (!P.replys.empty()) {
        auto rule = std::make_shared<platform::View>(Rect(0, praiseHeaderHeight_ - 0.5, tableWidth, 0.5));
        rule->setBackgroundColor(kPraiseRuleColor);
        header->addSubview(rule);
    }
    auto heart = std::make_shared<platform::ImageView>(Rect(10, 7, 15, 15));
    heart->setImage(QV_SkinManage::imageNamed("heart_praise"));
    header->addSubview(heart);
    praiseLabel = label;
    qv_tableReply->setTableHeaderView(header);
}

void QV_WeiboCell::openLikerProfile(size_t index) {
    // The list may have changed since the label was built, so the index and the entry are checked
    // again before use.
    if (!weibo_ || index >= weibo_->praises.size() || !weibo_->praises[index]) return;
    const auto& userId = weibo_->praises[index]->userId;
    if (!userId || userId->empty()) return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    // The user id and the origin are filled in before init runs and before the page is pushed.
    profile->qv_userId = *userId;
    profile->qv_fromAddType = weibocell::kProfileFromFeed;
    profile->init();
    ZPNavigation::push(profile);
}

// ---- comment rows --------------------------------------------------------------------------------

std::string QV_WeiboCell::displayName(const std::optional<std::string>& userId,
                                      const std::optional<std::string>& carried) const {
    // Order of preference: the remark name, then the friend's own nickname, then the name carried
    // by the comment, then an empty string. A friend row with both names blank falls through to
    // the carried one.
    if (userId && weibo_) {
        if (const auto row = weibo_->friendOf(*userId)) {
            if (!row->remarkName.empty()) return row->remarkName;
            if (!row->userNickname.empty()) return row->userNickname;
        }
    }
    return carried.value_or("");
}

// Builds the row's text and, where a remark name applies, also rewrites comment.title in place.
// Calling it again is harmless: the title then equals the rewritten one and is left alone.
std::string QV_WeiboCell::getLabelText(WeiboReplyData& comment) const {
    const std::string titleText = comment.title ? comment.title->string() : comment.userNickName.value_or("");
    std::string layoutText;
    if (const auto match = comment.getMatch())
        layoutText = match->attrString.string();
    else
        layoutText = titleText + WeiboReplyData::kTitleSeparator + comment.body.value_or("");

    const auto& me = weiboCellMe();
    const std::string& myName = QV_ZPUserObject::sharedUserInstance()->userNickname;
    std::optional<std::string> rewritten;
    const bool answersNobody = !comment.toNickName || comment.toNickName->empty();
    const std::string reply = weibocell::kChineseReplyWord;
    // The reply word marks a title of the form "A replies to B", where either side may need
    // another name. The user's own side uses the account nickname, while the other side goes
    // through displayName.
    if (layoutText.find(reply) != std::string::npos) {
        const bool mine = comment.userId && *comment.userId == me;
        const bool toMe = comment.toUserId && *comment.toUserId == me;
        if (mine) {
            rewritten = WeiboReplyData::replyTitle(myName, displayName(comment.toUserId, comment.toNickName));
        } else if (toMe) {
            rewritten = WeiboReplyData::replyTitle(displayName(comment.userId, comment.userNickName), myName);
        } else if (weibo_) {
            const auto from = comment.userId ? weibo_->friendOf(*comment.userId) : std::nullopt;
            const auto to = comment.toUserId ? weibo_->friendOf(*comment.toUserId) : std::nullopt;
            // Between two other people the title is rebuilt when at least one of them has a remark
            // name; otherwise it stays as it came.
            if ((from && !from->remarkName.empty()) || (to && !to->remarkName.empty()))
                rewritten = WeiboReplyData::replyTitle(displayName(comment.userId, comment.userNickName),
                                                       displayName(comment.toUserId, comment.toNickName));
        }
    } else if (answersNobody && weibo_ && comment.userId && *comment.userId != me) {
        // Only a comment that answers nobody: a reply titled in another
        // language keeps its title.
        if (const auto row = weibo_->friendOf(*comment.userId); row && !row->remarkName.empty())
            rewritten = row->remarkName;
    }
    if (rewritten && *rewritten != titleText) {
        platform::TextAttributes attributes;
        // The new title takes over the attributes of the old title's first character, since ranges
        // made for the old text would not fit one of another length.
        if (comment.title && comment.title->length() > 0) attributes = comment.title->attributesAt(0);
        comment.title = platform::AttributedString(*rewritten, attributes);
    }
    // The body comes last and unchanged. cellForRow depends on this when it finds the start of the
    // body by counting back from the end of the text.
    return (rewritten ? *rewritten : titleText) + WeiboReplyData::kTitleSeparator + comment.body.value_or("");
}

int QV_WeiboCell::numberOfRows(platform::TableView&, int) {
    return weibo_ ? static_cast<int>(weibo_->replys.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> QV_WeiboCell::cellForRow(platform::TableView& tableView,
                                                                 const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ReplyCell>(tableView.dequeueReusableCell(kReplyCellIdentifier));
    if (!cell) cell = std::make_shared<ReplyCell>(kReplyCellIdentifier);
    cell->setBackgroundColor(platform::Color::clearColor());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // A row outside the list, or one with a null comment, gets a cell without new text instead of
    // an invalid access.
    if (!weibo_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(weibo_->replys.size())) return cell;
    auto& comment = weibo_->replys[static_cast<size_t>(indexPath.row)];
    if (!comment) return cell;
    const std::string text = getLabelText(*comment);
    const double width = platform::Screen::width() - 80;
    const auto& label = cell->label();
    label->setNumberOfLines(0);
    label->setFont(platform::Font::systemFont(weibocell::kCommentFontSize));
    label->setTextColor(weibocell::kNameColor);
    label->setText(text);
    // Only the body in the body colour; emoticon codes stay as typed.
    if (comment->body && !comment->body->empty()) {
        // This is a byte offset into UTF-8, while the attributed string counts UTF-16 units, so it
        // is converted below. Three Chinese characters in front of the body are 9 bytes but 3
        // units; using 9 would start the body colour too late.
        const size_t colon = text.size() - comment->body->size();
        platform::AttributedString coloured = label->attributedText();
        platform::TextAttributes body;
        body.foregroundColor = weibocell::kCommentBodyColor;
        const size_t from = platform::utf16Length(std::string_view(text).substr(0, colon));
        coloured.addAttributes(body, platform::TextRange{from, coloured.length() - from});
        label->setAttributedText(std::move(coloured));
    }
    // Measured with the same text, width and font size as the label above, so the frame fits the
    // wrapped lines; 3 more are added below.
    const double textHeight = ZPXMPP::getLabelHeightWithContent(text, width, weibocell::kCommentFontSize);
    Rect frame = label->frame();
    frame.size.width = width;
    frame.size.height = textHeight + 3;
    label->setFrame(frame);
    return cell;
}

// The same sum is added to replyHeight for each comment in appendCommentPage, so a change to one
// must be made in the other. A missing comment takes no height.
double QV_WeiboCell::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (!weibo_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(weibo_->replys.size())) return 0;
    auto& comment = weibo_->replys[static_cast<size_t>(indexPath.row)];
    if (!comment) return 0;
    // As the post's reply height counts the row, so the table, sized from
    // it, holds every loaded comment and the footer below them.
    return comment->height + weibocell::kCommentRowGap;
}

// Called from the tap recognizer that init puts on the table.
void QV_WeiboCell::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    didSelectCommentRow(indexPath.row);
}

void QV_WeiboCell::didSelectCommentRow(int row) {
    if (!weibo_ || row < 0 || row >= static_cast<int>(weibo_->replys.size()) || !weibo_->replys[row]) return;
    const auto comment = weibo_->replys[static_cast<size_t>(row)];
    auto host = controller.lock();
    if (host) {
        std::shared_ptr<QV_WeiboCell> selected;
        // The cell is looked up in the feed table by this cell's tag, which serves as its row
        // number. If the table has no such cell at hand, this one stands in.
        if (auto table = qv_tableViewP.lock())
            selected = std::dynamic_pointer_cast<QV_WeiboCell>(table->cellForRowAtIndexPath({0, tag()}));
        if (!selected) selected = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
        // The host learns of the selection before the check for the user's own comment, so that
        // case updates it too.
        host->qv_selectQV_WeiboCell = selected;
        host->qv_selectWeiboData = selected->weibo();
    }
    const auto& me = weiboCellMe();
    if (comment->userId.value_or("") == me) {
        ZPMyTools::showTipView(localized("ZP_NoReplyMyself"));
        return;
    }
    if (!host) return;
    // A draft addressed to the comment's author. It is handed to the host before the input opens,
    // and its text is entered later, so the body is not set here.
    auto reply = std::make_shared<WeiboReplyData>();
    reply->type = WeiboReplyData::kTypeComment;
    reply->messageId = weibo_->messageId;
    reply->userId = me;
    reply->userNickName = QV_ZPUserObject::sharedUserInstance()->userNickname;
    reply->toUserId = comment->userId;
    reply->toNickName = comment->userNickName;
    host->qv_replyDataTemp = reply;
    host->QV_doShowAddMyCustomComment(localized("Quvo_WeiboCell_Reply") + comment->userNickName.value_or(""));
}

// ---- further comment pages -----------------------------------------------------------------------

void QV_WeiboCell::getMoreData() {
    if (!weibo_ || weibo_->messageId.empty()) return;
    // One page at a time.
    if (pagePost_.lock()) return;
    // Counted up before the request and taken back by commentPageFailed. From page 1 the request
    // asks for 2; after a failure the page is 1 again and the next tap asks for 2 once more.
    weibo_->page += 1;
    pagePost_ = weibo_;
    pagePage_ = weibo_->page;
    using Request = ZPReply::Request;
    const auto failed = [this](const Request& request) {
        QV_ZPProgressIndicator::sharedInstance()->stop();
        commentPageFailed(request);
        return 1;
    };
    ZPServer::sharedServer().blog().QV_listCommentWithMsgId(
        weibo_->messageId, weibo_->page, kCommentPageSize, std::nullopt,
        zpreply(weak_from_this())
            .onStart([] { QV_ZPProgressIndicator::sharedInstance()->start(); })
            .onOk([this](const Request& request, const nlohmann::json&, const nlohmann::json& array) {
                commentPageArrived(request, array);
            })
            .onFail([failed](const Request& request, const nlohmann::json&) { return failed(request); })
            .onError([failed](const Request& request, const ZPConnectionError&) { return failed(request); }));
}

// The post the running request belongs to, or null when it is gone or the row now shows another
// one.
std::shared_ptr<WeiboData> QV_WeiboCell::pagePostShown() const {
    auto post = pagePost_.lock();
    return post && post == weibo_ ? post : nullptr;
}

// The caller must have checked that pagePostShown gives a post, as it is used here without a test.
void QV_WeiboCell::appendCommentPage(const nlohmann::json& array) {
    auto post = pagePostShown();
    WeiboData& P = *post;
    std::unordered_set<std::string> shown;
    // Pages can overlap when new comments arrive between two requests and push older ones along.
    // Known ids are collected so that such a comment is not listed twice; comments without an id
    // are always appended.
    for (const auto& c : P.replys)
        if (c && c->replyId) shown.insert(*c->replyId);
    const bool footerBefore = showsMoreFooter(P);
    float sum = 0;
    for (const auto& item : array) {
        if (!item.is_object()) {
            ZPLOG_WARN("feed row: a comment of post " + P.messageId + " is no object; left out");
            continue;
        }
        auto comment = std::make_shared<WeiboReplyData>();
        comment->type = WeiboReplyData::kTypeComment;
        comment->QV_getDataFromDict(item);
        if (comment->replyId && !shown.insert(*comment->replyId).second) continue;
        P.replys.push_back(comment);
        sum += static_cast<float>(comment->height + weibocell::kCommentRowGap);
    }
    // Counts the items as received, including skipped ones. A full page with two duplicates is
    // still full and does not end the list.
    if (array.size() < static_cast<size_t>(kCommentPageSize)) P.lastCommentPageShort = true;
    const bool footerAfter = showsMoreFooter(P);
    // Must precede layoutCommentArea, which reads replyHeight to size the table.
    P.replyHeight += sum;
    layoutCommentArea();
    qv_tableReply->reloadData();
    // The footer's share of the change: plus its height when it appears, minus when it goes, 0
    // when it stays. New rows totalling 90 with the footer vanishing grow the feed row by 90 less
    // the footer height.
    const float footerChange = static_cast<float>(kMoreFooterHeight) * (float(footerAfter) - float(footerBefore));
    if (auto host = controller.lock()) host->setupTableViewHeight(sum + footerChange, tag());
}

void QV_WeiboCell::commentPageFailed(const std::shared_ptr<QV_ZPConnection>&) {
    // Works on the post that was asked for, even if the row shows another by now, so the right
    // record gets its page back.
    auto post = pagePost_.lock();
    pagePost_.reset();
    // If the page has been changed since the request, it is not this request's to take back.
    if (post && post->page == pagePage_) post->page -= 1;
}

void QV_WeiboCell::commentPageArrived(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& array) {
    QV_ZPProgressIndicator::sharedInstance()->stop();
    if (!pagePostShown() || !array.is_array()) {
        // Another post shows in the row by now, or the reply holds no list:
        // the page counts as not loaded.
        if (!array.is_array()) ZPLOG_WARN("feed row: a comment page came without a list; dropped");
        commentPageFailed(aDownload);
        return;
    }
    appendCommentPage(array);
    // Cleared last, because appendCommentPage still finds the post through it. From here on
    // another page can be requested.
    pagePost_.reset();
}
