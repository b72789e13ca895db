/*
 * Builds the page that shows a join request and carries out its confirmation. init() lays the page
 * out from top to bottom; createImages() parses the notice and fills userIds and userNames, two
 * lists in step that the count line, the grid and the later confirm read. A tap runs
 * QV_confirmBtnAction(), which sends those ids, and confirmed() follows once the server agrees: it
 * stores the members, marks the notice and refreshes the button and the chat's row. The button's
 * state is read from the mark in msg, so the mark has to be set before showButtonState() runs.
 */
#include "QV_ZPVerifyDetail_QVVC.h"

#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <cmath>

using platform::Rect;

namespace {

constexpr double kVerifyAvatarTop = 50;
constexpr double kVerifyLabelHeight = 20;
constexpr double kVerifyLabelGap = 10;
constexpr double kVerifySectionGap = 20;
constexpr double kVerifyRuleInset = 20;
constexpr double kVerifyGridTop = 10;
// A name ends 52 + 5 + 10 = 67 below the top of its cell, so a kRowStep of 77 leaves 10 before the
// next row; a larger gap or label needs a larger kRowStep.
constexpr double kVerifyNameGap = 5;
constexpr double kVerifyNameHeight = 10;
constexpr double kVerifyButtonInset = 10;

// Empty text gives no parts, but empty pieces within a text are kept: "5,,7" gives "5", "" and
// "7". createImages() pairs two such lists by index, so dropping an empty piece would shift the
// ones after it.
std::vector<std::string> splitAtComma(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t at = 0;
    while (true) {
        const auto next = text.find(',', at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return parts;
}

nlohmann::json requestOf(const QV_ZPMessageObject* msg) {
    if (!msg || !msg->objectId) return nlohmann::json::object();
    // The third argument turns exceptions off: broken JSON comes back as a discarded value, which
    // is no object and takes the same way out as a valid array or number.
    auto parsed = nlohmann::json::parse(*msg->objectId, nullptr, false);
    if (!parsed.is_object()) {
        ZPLOG_WARN("join request: the notice holds no request object; shown empty");
        return nlohmann::json::object();
    }
    return parsed;
}

// The name the store knows for a user: the friend remark, the nickname,
// the member's name in the room; the id when none.
std::string storedName(const std::string& id, const std::optional<std::string>& roomId) {
    const auto userId = memberData::userIdFromText(id);
    if (userId) {
        const auto remarks = QV_ZPUserObject::remarkNamesOf({*userId});
        if (auto it = remarks.find(*userId); it != remarks.end()) return it->second;
    }
    // An empty nickname or card name counts as none, so the next source gets its turn.
    if (auto name = QV_ZPUserObject::QV_getUserNameWithUserId(id); name && !name->empty()) return *name;
    if (roomId && !roomId->empty()) {
        memberData finder;
        finder.roomId = roomId;
        if (auto member = finder.getCardNameById(id)) {
            if (member->cardName && !member->cardName->empty()) return *member->cardName;
            if (member->userNickName && !member->userNickName->empty()) return *member->userNickName;
        }
    }
    return id;
}

std::shared_ptr<platform::Label> infoLabel(double y, double width, const std::string& text) {
    auto label = std::make_shared<platform::Label>(Rect(0, y, width, kVerifyLabelHeight));
    label->setFont(platform::Font::systemFont(15));
    label->setTextColor(platform::Color::lightGrayColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setText(text);
    return label;
}

} // namespace

QV_ZPVerifyDetail_QVVC::QV_ZPVerifyDetail_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPVerifyDetail_QVVC::~QV_ZPVerifyDetail_QVVC() = default;

// The column count starts at the cells that fit without gaps and falls until the space left holds
// n + 1 gaps of kMinGap. At width 320 six cells leave 8 and five leave 60, where 105 and 90 are
// needed; four leave 112, and 75 is enough.
QV_ZPVerifyDetail_QVVC::Grid QV_ZPVerifyDetail_QVVC::gridLayout(double screenWidth, std::size_t count) {
    Grid grid;
    const int width = static_cast<int>(std::floor(screenWidth));
    const int side = static_cast<int>(kCellSide);
    int n = width / side;
    while (n > 0 && width - side * n < static_cast<int>(kMinGap) * (n + 1)) --n;
    grid.columns = n;
    // The space left is divided by six for every column count, in whole numbers: 112 / 6 gives 18
    // at width 320, and 115 / 6 gives 19 at width 375 with five columns.
    grid.gap = static_cast<double>((width - side * n) / 6);
    double x = grid.gap;
    double y = kVerifyGridTop;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            x += kCellSide + grid.gap;
            // The running x breaks the row, not grid.columns. At width 320 cells start at 18, 88,
            // 158 and 228; a fifth would start at 298 and end at 350, so it moves to x 18, one
            // kRowStep down.
            if (x + kCellSide >= screenWidth) {
                x = grid.gap;
                y += kRowStep;
            }
        }
        grid.cells.emplace_back(x, y, kCellSide, kCellSide);
    }
    // y is the top of the last row, so a single row gives 10 + 77 = 87, and so does a count of 0.
    grid.height = y + kRowStep;
    return grid;
}

void QV_ZPVerifyDetail_QVVC::init() {
    setTitle(localized("ZP_InvitingDetails"));
    // Comes before customView(), which adds its views to qv_tableBody and returns at once when
    // there is none.
    createHeadAndFoot();
    customView();
}

bool QV_ZPVerifyDetail_QVVC::isConfirmed() const { return msg && msg->fileName().value_or("") == kConfirmedMark; }

void QV_ZPVerifyDetail_QVVC::customView() {
    if (!qv_tableBody) return;
    const double width = platform::Screen::width();
    const nlohmann::json request = requestOf(msg.get());
    const std::string senderId = msg ? msg->fromUserId.value_or("") : std::string();
    const std::string senderName = msg ? msg->fromUserName.value_or("") : std::string();

    senderAvatar = std::make_shared<platform::ImageView>(
        Rect((width - kAvatarSide) / 2, kVerifyAvatarTop, kAvatarSide, kAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*senderAvatar, 0);
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(senderId, senderName, senderAvatar);
    qv_tableBody->addSubview(senderAvatar);

    // The grid first: the count line shows the people it holds.
    auto grid = createImages();
    double y = senderAvatar->frame().maxY() + kVerifyLabelGap;
    std::string countText = localized("ZP_InviteFriendsJoinGroupChat");
    // A translation without "%d" is shown as it stands, without the number.
    if (const auto at = countText.find("%d"); at != std::string::npos)
        countText.replace(at, 2, std::to_string(userIds.size()));
    for (const std::string& text : {senderName, countText, ZPTextOrJson(ZPValueIn(request, "reason"))}) {
        auto label = infoLabel(y, width, text);
        infoLabels.push_back(label);
        qv_tableBody->addSubview(label);
        y += kVerifyLabelHeight + kVerifyLabelGap;
    }
    // The loop has already added one label gap, so this tops it up to a section gap. The labels
    // start at 140, 170 and 200 and leave y at 230; the rule goes to 240, 20 below the last label,
    // and the grid to 261.
    y += kVerifySectionGap - kVerifyLabelGap;
    auto rule = std::make_shared<platform::View>(Rect(kVerifyRuleInset, y, width - 2 * kVerifyRuleInset, 1));
    rule->setBackgroundColor(platform::Color::lightGrayColor());
    qv_tableBody->addSubview(rule);
    y += 1 + kVerifySectionGap;
    grid->setFrame(Rect(0, y, width, grid->frame().height()));
    qv_tableBody->addSubview(grid);
    y += grid->frame().height() + kVerifySectionGap;

    confirmBtn = std::make_shared<platform::Button>(Rect(kVerifyButtonInset, y, width - 2 * kVerifyButtonInset,
                                                         kButtonHeight));
    confirmBtn->setTitle(localized("ZP_ConfirmationInvitations"));
    confirmBtn->setTitleColor(platform::Color::whiteColor());
    // The button belongs to this page and holds the closure, so a strong pointer in it would keep
    // the page alive for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirmBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPVerifyDetail_QVVC>(weak.lock())) self->QV_confirmBtnAction();
    });
    showButtonState();
    qv_tableBody->addSubview(confirmBtn);
    qv_tableBody->setContentSize({width, confirmBtn->frame().maxY() + kVerifySectionGap});
}

std::shared_ptr<platform::View> QV_ZPVerifyDetail_QVVC::createImages() {
    const nlohmann::json request = requestOf(msg.get());
    const auto ids = splitAtComma(ZPTextOrJson(ZPValueIn(request, "userIds")));
    const auto names = splitAtComma(ZPTextOrJson(ZPValueIn(request, "userNames")));
    // A name list of another length (a nickname holding a comma) pairs
    // with nothing: each id shows its stored name.
    const bool paired = names.size() == ids.size();
    const auto roomId = room ? room->roomId : std::nullopt;
    userIds.clear();
    userNames.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!memberData::userIdFromText(ids[i])) {
            ZPLOG_WARN("join request: an id that names no user; left out");
            continue;
        }
        userIds.push_back(ids[i]);
        // names[i] uses the index in the request, not in userIds, so an id left out above does not
        // shift the names of those after it.
        userNames.push_back(paired ? names[i] : storedName(ids[i], roomId));
    }
    const double width = platform::Screen::width();
    // Laid out after the filtering, so there is one cell for each entry of userIds and the index
    // below stays in range.
    const Grid layout = gridLayout(width, userIds.size());
    auto grid = std::make_shared<platform::View>(Rect(0, 0, width, layout.height));
    gridAvatars.clear();
    for (std::size_t i = 0; i < userIds.size(); ++i) {
        const Rect& cell = layout.cells[i];
        auto avatar = std::make_shared<platform::ImageView>(cell);
        UIView_QV_HeaderRadius::headRadiusWithAngle(*avatar, 0);
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(userIds[i], userNames[i], avatar);
        grid->addSubview(avatar);
        gridAvatars.push_back(avatar);
        auto name = std::make_shared<platform::Label>(
            Rect(cell.x(), cell.maxY() + kVerifyNameGap, kCellSide, kVerifyNameHeight));
        name->setFont(platform::Font::systemFont(9));
        name->setTextAlignment(platform::TextAlignment::Center);
        name->setText(userNames[i]);
        grid->addSubview(name);
    }
    return grid;
}

// Keeps no state of its own: customView() calls it for a notice that may have been confirmed
// earlier, confirmed() after setting the mark.
void QV_ZPVerifyDetail_QVVC::showButtonState() {
    if (!confirmBtn) return;
    const bool open = !isConfirmed();
    confirmBtn->setEnabled(open);
    confirmBtn->setBackgroundColor(open ? QV_SkinManage::sharedInstance().themeColor()
                                        : platform::Color::lightGrayColor());
}

// The id held by `room` wins; without one the request's "roomJid" is looked up in the store. An
// empty result means the room is unknown, and QV_confirmBtnAction() then sends nothing.
std::string QV_ZPVerifyDetail_QVVC::requestRoomId() const {
    if (room && room->roomId && !room->roomId->empty()) return *room->roomId;
    // The room the request names, as stored.
    const std::string jid = ZPTextOrJson(ZPValueIn(requestOf(msg.get()), "roomJid"));
    if (jid.empty()) return {};
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    return row && row->roomId ? *row->roomId : std::string();
}

void QV_ZPVerifyDetail_QVVC::QV_confirmBtnAction() {
    if (isConfirmed()) return;
    const std::string roomId = requestRoomId();
    if (roomId.empty()) {
        ZPLOG_WARN("join request: no room id for the request; nothing sent");
        return;
    }
    ZPServer::sharedServer().rooms().QV_addRoomMemberWithRoomIdUserArrayToView(
        roomId, nlohmann::json(userIds),
        reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json&, const nlohmann::json&) {
            stopWaiting();
            // Members are stored and the notice is marked only after the server's yes, so a
            // request that fails leaves the notice unconfirmed.
            confirmed();
        }));
}

void QV_ZPVerifyDetail_QVVC::confirmed() {
    const std::string roomId = requestRoomId();
    const double now = platform::wallNow();
    for (std::size_t i = 0; i < userIds.size(); ++i) {
        auto member = std::make_shared<memberData>();
        // createImages() kept only ids that this same call can read, so the 0 is a mere fallback.
        member->userId = memberData::userIdFromText(userIds[i]).value_or(0);
        member->userNickName = userNames[i];
        member->cardName = userNames[i];
        member->roomId = roomId;
        member->role = zpmember::kMember;
        member->createTime = now;
        // One already stored keeps its row.
        if (!member->insert()) ZPLOG_INFO("join request: a member was stored already");
        if (room) room->members.push_back(member);
    }
    if (msg) {
        // isConfirmed() reads this mark, so it has to be in place before showButtonState() below.
        msg->setFileName(std::string(kConfirmedMark));
        std::string content = msg->content.value_or("");
        const std::string open = localized("ZP_ToConfirm");
        const std::string done = localized("ZP_VerifyConfirmed");
        // An empty search text would match at every position, hence the check. Stepping past the
        // inserted text keeps the loop finite even if the new wording contains the old one, as
        // "joined" contains "join".
        for (auto at = content.find(open); !open.empty() && at != std::string::npos; at = content.find(open, at)) {
            content.replace(at, open.size(), done);
            at += done.size();
        }
        msg->content = content;
        // A failed write is only logged: msg already carries the mark, so the button is disabled
        // all the same.
        if (!msg->updateNeedVerifyFileName() || !msg->update())
            ZPLOG_WARN("join request: the confirmed notice could not be stored");
    }
    showButtonState();
    auto chat = chatVC.lock();
    // What follows only redraws the chat, so leaving here skips no storing. A notice without a
    // messageId has to stop here, as two missing ids would compare equal in the loop.
    if (!chat || !msg || !msg->messageId || !chat->tableView) return;
    // Counts down from the last entry; testing before the decrement keeps the unsigned index from
    // wrapping when the array is empty.
    for (std::size_t i = chat->array.size(); i-- > 0;) {
        const auto& shown = chat->array[i];
        if (!shown || shown->messageId != msg->messageId) continue;
        // The table may hold fewer rows than the array, and a row it does not have must not be
        // reloaded.
        if (static_cast<int>(i) < chat->tableView->numberOfRows(0)) chat->tableView->QV_reloadRow(static_cast<int>(i), 0);
        break;
    }
}
