#include "QV_ZPReadList_QVVC.h"

#include "Label.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TimeUtil.h"
#include "UIView+Frame.h"
#include "View.h"
#include "memberData.h"

#include <cstdlib>

QV_ZPReadList_QVVC::QV_ZPReadList_QVVC() = default;

QV_ZPReadList_QVVC::~QV_ZPReadList_QVVC() = default;

std::string QV_ZPReadList_QVVC::readerName(const QV_ZPUserObject& reader, const QV_RoomData* room) {
    if (!reader.userNickname.empty()) return reader.userNickname;
    if (!room) return {};
    char* end = nullptr;
    const long long id = std::strtoll(reader.userId.c_str(), &end, 10);
    if (end == reader.userId.c_str()) return {};
    for (const auto& member : room->members) {
        if (!member || member->userId != id) continue;
        if (member->lordRemarkName && !member->lordRemarkName->empty()) return *member->lordRemarkName;
        return member->userNickName.value_or(std::string());
    }
    return {};
}

std::string QV_ZPReadList_QVVC::readingTimeText(double seconds) {
    return localized("ZP_ReadingTime") + "\xEF\xBC\x9A" + TimeUtil::formatDate(seconds, "MM-dd HH:mm");
}

void QV_ZPReadList_QVVC::init() {
    qv_isGotoBack = true;
    setTitle(localized("ZP_ReadList"));
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFoot();
    getLocData();
}

void QV_ZPReadList_QVVC::getLocData() {
    array.clear();
    if (msg)
        if (auto readers = msg->fetchReadList()) array = std::move(*readers);
    for (const auto& label : nameLabels) label->removeFromSuperview();
    for (const auto& label : timeLabels) label->removeFromSuperview();
    nameLabels.clear();
    timeLabels.clear();
    const double width = platform::Screen::width();
    double y = 0;
    for (const auto& reader : array) {
        if (!reader) continue;
        auto name = UIView_Frame::createLab(platform::Rect(80, y + 9, width - 140, 20), platform::Font::systemFont(15),
                                            platform::Color::blackColor(), readerName(*reader, room.get()));
        auto time = UIView_Frame::createLab(platform::Rect(width - 220, y + 9, 200, 20), platform::Font::systemFont(11),
                                            platform::Color::lightGrayColor(),
                                            reader->timeSend ? readingTimeText(*reader->timeSend) : std::string());
        time->setTextAlignment(platform::TextAlignment::Right);
        qv_tableBody->addSubview(name);
        qv_tableBody->addSubview(time);
        nameLabels.push_back(name);
        timeLabels.push_back(time);
        y += kRowHeight;
    }
    qv_tableBody->setContentSize(platform::Size(width, y));
}
