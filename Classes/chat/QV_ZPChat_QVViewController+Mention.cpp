// @-mentions in a group's input: a typed "@" opens the room's member
// picker, a chosen member is written as "@nickname " and joins the
// mention list the send pipeline turns into the message's objectId, and a
// deletion into a mention takes the whole mention and its list entry.
// Also the head images' gestures: a long press mentions the sender, a tap
// opens the person's profile outside groups.
//
// Each mention's text carries a mark naming its member (the run's link
// value), so that deleting one of two mentions with the same nickname
// takes the list entry of the one deleted.

#include "QV_ZPChat_QVViewController.h"

#include "ZPGroupMuteAll.h"
#include "AppDelegateHooks.h"

#include "Font.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPSelFriend_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "TextChecking.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "memberData.h"

#include <algorithm>
#include <any>

namespace {

constexpr const char* kZPChatMentionPattern = R"(@[\u4e00-\u9fa5\w\-\_]+ )";
constexpr const char* kZPChatMentionMark = "zpchat-mention:";
constexpr double kZPChatMentionFontSize = 18;
constexpr const char* kZPChatMentionMutedKey = "ZPChatMention_MutedNoMention";
// System senders whose heads open no profile.
constexpr int64_t kZPChatMentionSystemSender = 10005;
constexpr const char* kZPChatMentionServiceSender = "10000";

// The picker's debounce, shared by every chat screen: set while a picker
// is on its way. Each typed "@" clears it again 0.4 s later; a flag whose
// clearing timers were all dropped (the run loop was reset) counts as
// clear.
struct ZPChatMentionDebounce {
    bool set = false;
    std::vector<platform::TimerRef> clearings;
    bool isSet() {
        std::erase_if(clearings, [](const platform::TimerRef& t) { return !t || !t->isValid(); });
        if (clearings.empty()) set = false;
        return set;
    }
};

ZPChatMentionDebounce& zpChatMentionDebounce() {
    static ZPChatMentionDebounce debounce;
    return debounce;
}

bool zpChatMentionIsEveryone(const memberData& m) { return m.userId == 0 && m.idStr && !m.idStr->empty(); }

// The mark a member's mention text carries.
std::string zpChatMentionMarkOf(const memberData& m) {
    return std::string(kZPChatMentionMark) + (zpChatMentionIsEveryone(m) ? "all:" + *m.idStr : std::to_string(m.userId));
}

std::string zpChatMentionText(const memberData& m) { return "@" + m.userNickName.value_or(std::string()); }

const platform::RegularExpression* zpChatMentionRegex() {
    static const auto compiled =
        platform::RegularExpression::make(kZPChatMentionPattern, platform::RegularExpression::kCaseInsensitive);
    return compiled ? &*compiled : nullptr;
}

// Where the cursor goes when `removed` leaves the text.
size_t zpChatMentionCursorAfter(size_t cursor, platform::TextRange removed) {
    if (cursor <= removed.location) return cursor;
    if (cursor >= removed.end()) return cursor - removed.length;
    return removed.location;
}

} // namespace

// ---- the list

bool QV_ZPChat_QVViewController::hasMember(const std::string& userId) const {
    const auto id = ZPWholeNumberOfText(userId);
    if (!id) return false;
    return std::any_of(atMemberArray.begin(), atMemberArray.end(),
                       [&](const std::shared_ptr<memberData>& m) { return m && m->userId == *id; });
}

std::vector<platform::TextRange> QV_ZPChat_QVViewController::findAllAt() const {
    const auto& input = composer_->messageText;
    const auto* regex = zpChatMentionRegex();
    if (!input || !regex) return {};
    return regex->matchesInString(input->text());
}

void QV_ZPChat_QVViewController::removeAtTextString(const memberData& member) {
    auto input = composer().messageText;
    if (!input) return;
    const std::string needle = zpChatMentionText(member);
    const std::string& plain = input->text();
    const std::string mark = zpChatMentionMarkOf(member);
    auto text = input->attributedText();
    // The member's own mention first, else the first text that reads so.
    std::optional<platform::TextRange> found;
    for (size_t byte = plain.find(needle); byte != std::string::npos; byte = plain.find(needle, byte + 1)) {
        const platform::TextRange range{platform::utf16OffsetForUtf8(plain, byte), platform::utf16Length(needle)};
        if (!found) found = range;
        if (text.attributesAt(range.location).link == mark) {
            found = range;
            break;
        }
    }
    if (!found) return;
    const size_t cursor = zpChatMentionCursorAfter(input->selectedRange().location, *found);
    text.deleteCharacters(*found);
    input->setAttributedText(std::move(text));
    input->setSelectedRange(platform::TextRange{cursor, 0});
}

void QV_ZPChat_QVViewController::removeAllAt() {
    const auto mentioned = atMemberArray;
    for (const auto& m : mentioned)
        if (m) removeAtTextString(*m);
    atMemberArray.clear();
}

// ---- the picker

void QV_ZPChat_QVViewController::atTyped(platform::TextRange range) {
    const auto& input = composer().messageText;
    if (!isGroup() || !input) return;
    if (range.location + 1 < platform::utf16Length(input->text())) return;
    auto& debounce = zpChatMentionDebounce();
    auto& loop = platform::RunLoop::main();
    if (!debounce.isSet()) {
        debounce.set = true;
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        loop.postAfter(kAtPickerDelay, [weak] {
            if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).QV_showAtSelectMemberView();
        });
    }
    debounce.clearings.push_back(loop.postAfter(kAtDebounce, [] { zpChatMentionDebounce().set = false; }));
}

void QV_ZPChat_QVViewController::QV_showAtSelectMemberView() {
    hideKeyboard(false);
    if (!room || room->members.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NoGetMemberList"));
        return;
    }
    room->roomJid = roomJid;
    auto picker = std::make_shared<QV_ZPSelFriend_QVVC>();
    picker->room = room;
    picker->type = QV_ZPSelFriend_QVVC::kTypeMention;
    picker->delegate = std::static_pointer_cast<ZPSelectorTarget>(sharedSelf());
    picker->didSelect = [](ZPSelectorTarget& target, const std::shared_ptr<memberData>& member) {
        if (auto* chat = dynamic_cast<QV_ZPChat_QVViewController*>(&target)) chat->atSelectMemberDelegate(member);
    };
    picker->init();
    ZPNavigation::push(picker);
}

// ---- adding and deleting mentions

void QV_ZPChat_QVViewController::atSelectMemberDelegate(const std::shared_ptr<memberData>& member) {
    auto input = composer().messageText;
    if (!member || !input) return;
    auto typedAtBeforeCursor = [&input] {
        const size_t cursor = input->selectedRange().location;
        return cursor > 0 && platform::utf16Substring(input->text(), {cursor - 1, 1}) == "@";
    };
    auto deleteTypedAt = [&input] {
        const size_t cursor = input->selectedRange().location;
        auto text = input->attributedText();
        text.deleteCharacters({cursor - 1, 1});
        input->setAttributedText(std::move(text));
        input->setSelectedRange(platform::TextRange{cursor - 1, 0});
    };
    if (zpChatMentionIsEveryone(*member)) {
        removeAllAt();
    } else if (hasMember(std::to_string(member->userId))) {
        if (typedAtBeforeCursor()) deleteTypedAt();
        return;
    } else if (std::any_of(atMemberArray.begin(), atMemberArray.end(),
                           [](const std::shared_ptr<memberData>& m) { return m && zpChatMentionIsEveryone(*m); })) {
        removeAllAt();
    }
    atMemberArray.push_back(member);
    if (typedAtBeforeCursor()) deleteTypedAt();

    platform::TextAttributes attributes;
    attributes.font = platform::Font::systemFont(kZPChatMentionFontSize);
    attributes.foregroundColor = input->textColor();
    attributes.link = zpChatMentionMarkOf(*member);
    const std::string written = zpChatMentionText(*member) + " ";
    auto text = input->attributedText();
    const size_t cursor = input->selectedRange().location;
    text.insert(cursor, platform::AttributedString(written, attributes));
    input->setAttributedText(std::move(text));
    input->setSelectedRange(platform::TextRange{cursor + platform::utf16Length(written), 0});

    composer().setTableFooterFrame(*input);
    input->setFont(platform::Font::systemFont(kZPChatMentionFontSize));
    std::weak_ptr<platform::TextView> weakInput = input;
    platform::RunLoop::main().postAfter(kAtFocusDelay, [weakInput] {
        if (auto shown = weakInput.lock()) shown->becomeFirstResponder();
    });
}

bool QV_ZPChat_QVViewController::atDeletionTakesMention(platform::TextRange range) {
    auto input = composer().messageText;
    if (!input || input->selectedRange().length > 0) return false;
    const size_t p = range.location;
    for (const auto& match : findAllAt()) {
        if (!(match.location + 1 <= p && p < match.end())) continue;
        auto text = input->attributedText();
        const auto mark = text.attributesAt(match.location).link;
        // The entry of the member this mention names; a mention typed by
        // hand names nobody on the list.
        if (mark) {
            std::erase_if(atMemberArray, [&](const std::shared_ptr<memberData>& m) {
                return m && zpChatMentionMarkOf(*m) == *mark;
            });
        }
        text.deleteCharacters(match);
        input->setAttributedText(std::move(text));
        input->setSelectedRange(platform::TextRange{match.location, 0});
        composer().setTableFooterFrame(*input);
        return true;
    }
    return false;
}

// ---- head images

void QV_ZPChat_QVViewController::QV_longGesHeadImageNotification(const MsgRef& msg) {
    if (!isGroup()) return;
    if (!msg) return;
    if (chatPerson_ && ZPGroupMuteAll::isInForce(ZPJsonOf(chatPerson_->talkTime))) {
        AppDelegateHooks::shared().showAlert(localized(kZPChatMentionMutedKey));
        return;
    }
    if (!room) return;
    if (auto sender = room->getMember(msg->fromUserId.value_or(std::string()))) atSelectMemberDelegate(sender);
}

void QV_ZPChat_QVViewController::QV_onDidHeadImage(const MsgRef& msg) {
    if (recording || isGroup()) return;
    if (!msg) return;
    const std::string me = QV_ZPMessageObject::myUserId();
    if (chatPerson_ && !me.empty() && chatPerson_->userId.find(me) != std::string::npos) return;
    const std::string sender = msg->fromUserId.value_or(std::string());
    if (sender == kZPChatMentionServiceSender || ZPWholeNumberOfText(sender) == kZPChatMentionSystemSender) return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = sender;
    profile->qv_isJustShow = !courseId.empty();
    profile->qv_fromAddType = 3;
    profile->init();
    ZPNavigation::push(profile);
}
