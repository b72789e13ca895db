#include "QV_ZPSelFriend_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "View.h"
#include "memberData.h"

namespace {

constexpr double kZPSelFriendInset = 15;

bool zpSelFriendIsAdministrator(int role) { return role == 1 || role == 2; }

} // namespace

QV_ZPSelFriend_QVVC::QV_ZPSelFriend_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPSelFriend_QVVC::~QV_ZPSelFriend_QVVC() = default;

std::shared_ptr<memberData> QV_ZPSelFriend_QVVC::everyoneEntry(const std::string& roomJid) {
    auto everyone = std::make_shared<memberData>();
    everyone->userId = 0;
    everyone->idStr = roomJid;
    everyone->userNickName = localized("ZP_AtALL");
    everyone->cardName = everyone->userNickName;
    everyone->role = kEveryoneRole;
    return everyone;
}

std::string QV_ZPSelFriend_QVVC::shownName(const memberData& member) {
    if (member.cardName && !member.cardName->empty()) return *member.cardName;
    return member.userNickName.value_or(std::string());
}

void QV_ZPSelFriend_QVVC::init() {
    setTitle(localized("ZPSelFriend_ChooseMention"));
    createHeadAndFoot();

    array.clear();
    const std::string me = QV_ZPMessageObject::myUserId();
    if (room) {
        const auto mine = room->getMember(me);
        if (type == kTypeMention && mine && zpSelFriendIsAdministrator(mine->role))
            array.push_back(everyoneEntry(room->roomJid.value_or(std::string())));
        for (const auto& member : room->members)
            if (member && std::to_string(member->userId) != me) array.push_back(member);
    }

    for (const auto& row : rows) row->removeFromSuperview();
    rows.clear();
    const double width = platform::Screen::width();
    double y = 0;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (size_t i = 0; i < array.size(); ++i) {
        auto row = std::make_shared<platform::Button>(platform::Rect(0, y, width, kRowHeight));
        row->setBackgroundColor(platform::Color::whiteColor());
        auto name = std::make_shared<platform::Label>(
            platform::Rect(kZPSelFriendInset, 0, width - 2 * kZPSelFriendInset, kRowHeight - 0.5));
        name->setFont(platform::Font::systemFont(16));
        name->setTextColor(platform::Color::blackColor());
        name->setText(shownName(*array[i]));
        name->setUserInteractionEnabled(false);
        row->addSubview(name);
        auto line = std::make_shared<platform::View>(
            platform::Rect(kZPSelFriendInset, kRowHeight - 0.5, width - kZPSelFriendInset, 0.5));
        line->setBackgroundColor(platform::Color::white(0.9));
        row->addSubview(line);
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak, i](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPSelFriend_QVVC&>(*self).selectRow(i);
        });
        qv_tableBody->addSubview(row);
        rows.push_back(row);
        y += kRowHeight;
    }
    qv_tableBody->setContentSize(platform::Size(width, y));
}

void QV_ZPSelFriend_QVVC::selectRow(size_t index) {
    if (index >= array.size()) return;
    const auto member = array[index];
    if (auto target = delegate.lock(); target && didSelect) didSelect(*target, member);
    actionQuit();
}
