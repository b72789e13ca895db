/*
 * Holds one static table that ties message types to cell classes, and answers questions about a
 * type by searching it. The row's message type goes through entryForType(), and the entry found
 * supplies the identifier, the maker, the height and the flags. Where a type has no entry, each
 * query falls back to the base cell or to false. Heights can be asked here directly through
 * cellHeight(), or through ZPChatCellHeights once registerHeights() has run.
 */
#include "ZPChatCellTable.h"

#include "QV_ReadDelTimeCell.h"
#include "QV_ZPAVCall_QVCell.h"
#include "QV_ZPAudio_QVCell.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPCard_QVCell.h"
#include "QV_ZPFile_QVCell.h"
#include "QV_ZPGif_QVCell.h"
#include "QV_ZPImage_QVCell.h"
#include "QV_ZPLink_QVCell.h"
#include "QV_ZPLocation_QVCell.h"
#include "QV_ZPMergeRelay_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMessage_QVCell.h"
#include "QV_ZPRedPacket_QVCell.h"
#include "QV_ZPRemind_QVCell.h"
#include "QV_ZPReply_QVCell.h"
#include "QV_ZPShake_QVCell.h"
#include "QV_ZPShare_QVCell.h"
#include "QV_ZPSystemImage1_QVCell.h"
#include "QV_ZPSystemImage2_QVCell.h"
#include "QV_ZPTransfer_QVCell.h"
#include "QV_ZPVideo_QVCell.h"
#include "ZPChatCellHeights.h"

#include <algorithm>

namespace {

// Spreads the flag bits over the entry's three bools: kUnreadDot | kForwardable gives
// ownBackground false, unreadDot true and forwardable true. Entries that need a special maker or
// height call this directly.
ZPChatCellTable::Entry zpChatCellRow(std::vector<int> types, const char* className, ZPChatCellTable::Factory make,
                                     ZPChatCellTable::Height height, unsigned facts) {
    return {.types = std::move(types),
            .className = className,
            .make = std::move(make),
            .height = std::move(height),
            .ownBackground = (facts & ZPChatCellTable::kOwnBackground) != 0,
            .unreadDot = (facts & ZPChatCellTable::kUnreadDot) != 0,
            .forwardable = (facts & ZPChatCellTable::kForwardable) != 0};
}

// Binds the maker and the height to the class at compile time, so the two can't come from
// different classes. The class name is passed separately as text and must be kept equal to the
// template argument by hand, because it becomes the reuse identifier.
template <class Cell>
ZPChatCellTable::Entry zpChatCellEntry(std::vector<int> types, const char* className, unsigned facts) {
    return zpChatCellRow(
        std::move(types), className,
        [](const std::string& id) -> std::shared_ptr<QV_ZPBaseChat_QVCell> {
            return QV_ZPBaseChat_QVCell::make<Cell>(id);
        },
        [](QV_ZPMessageObject& msg) { return Cell::getChatCellHeight(msg); }, facts);
}

} // namespace

const std::vector<ZPChatCellTable::Entry>& ZPChatCellTable::entries() {
    using Msg = QV_ZPMessageObject;
    constexpr unsigned kAll = kOwnBackground | kUnreadDot | kForwardable;
    // Built on the first call and never changed afterwards, so the pointers entryForType() gives
    // out stay valid for the life of the program. The two video entries share a class name and
    // therefore a reuse identifier; their flags still differ because they are looked up by type,
    // not by class. A cell recycled between the two kinds must take its flags from the new
    // message.
    static const std::vector<Entry> table = {
        zpChatCellEntry<QV_ZPMessage_QVCell>({Msg::kTypeText}, "QV_ZPMessage_QVCell", kForwardable),
        zpChatCellEntry<QV_ZPAudio_QVCell>({Msg::kTypeVoice}, "QV_ZPAudio_QVCell", kUnreadDot | kForwardable),
        zpChatCellEntry<QV_ZPImage_QVCell>({Msg::kTypeImage}, "QV_ZPImage_QVCell", kOwnBackground | kForwardable),
        zpChatCellEntry<QV_ZPGif_QVCell>({Msg::kTypeGif}, "QV_ZPGif_QVCell", kOwnBackground | kForwardable),
        // One class for both kinds, each with its own facts.
        zpChatCellEntry<QV_ZPVideo_QVCell>({Msg::kTypeVideo}, "QV_ZPVideo_QVCell", kAll),
        zpChatCellEntry<QV_ZPVideo_QVCell>({Msg::kTypeAudio}, "QV_ZPVideo_QVCell", kForwardable),
        zpChatCellEntry<QV_ZPCard_QVCell>({Msg::kTypeCard}, "QV_ZPCard_QVCell", kAll),
        zpChatCellEntry<QV_ZPRedPacket_QVCell>({Msg::kTypeExclusiveRedPacket, Msg::kTypeRedPacket},
                                               "QV_ZPRedPacket_QVCell", kOwnBackground),
        zpChatCellEntry<QV_ZPTransfer_QVCell>({Msg::kTypeTransfer}, "QV_ZPTransfer_QVCell", kOwnBackground),
        zpChatCellEntry<QV_ZPSystemImage1_QVCell>({Msg::kTypeGraphic}, "QV_ZPSystemImage1_QVCell", kNoFacts),
        zpChatCellEntry<QV_ZPSystemImage2_QVCell>({Msg::kTypeGraphic2}, "QV_ZPSystemImage2_QVCell", kNoFacts),
        zpChatCellEntry<QV_ZPLink_QVCell>({Msg::kTypeLink}, "QV_ZPLink_QVCell", kAll),
        zpChatCellEntry<QV_ZPShare_QVCell>({Msg::kTypeShareLink}, "QV_ZPShare_QVCell", kAll),
        zpChatCellEntry<QV_ZPFile_QVCell>({Msg::kTypeFile}, "QV_ZPFile_QVCell", kAll),
        zpChatCellEntry<QV_ZPLocation_QVCell>({Msg::kTypeLocation}, "QV_ZPLocation_QVCell", kAll),
        zpChatCellEntry<QV_ZPMergeRelay_QVCell>({Msg::kTypeChatRecord}, "QV_ZPMergeRelay_QVCell",
                                                kOwnBackground | kUnreadDot),
        zpChatCellEntry<QV_ZPReply_QVCell>({Msg::kTypeReply}, "QV_ZPReply_QVCell", kForwardable),
        zpChatCellEntry<QV_ZPRemind_QVCell>({Msg::kTypeTip}, "QV_ZPRemind_QVCell", kNoFacts),
        // A plain cell the chat screen builds itself (no bubble cell to make).
        zpChatCellRow({Msg::kTypeReadDelSetting}, "QV_ReadDelTimeCell", nullptr,
                      [](QV_ZPMessageObject&) { return QV_ReadDelTimeCell::kRowHeight; }, kNoFacts),
        zpChatCellEntry<QV_ZPAVCall_QVCell>({Msg::kTypeAudioCallCancelled, Msg::kTypeAudioCallEnded,
                                             Msg::kTypeVideoCallCancelled, Msg::kTypeVideoCallEnded,
                                             Msg::kTypeVideoMeetingInvite, Msg::kTypeAudioMeetingInvite},
                                            "QV_ZPAVCall_QVCell", kNoFacts),
        zpChatCellEntry<QV_ZPShake_QVCell>({Msg::kTypeShake}, "QV_ZPShake_QVCell", kOwnBackground),
    };
    return table;
}

// A linear search in table order: the first entry that lists the type wins, so a type belongs in
// one entry only. The result points into the static table and is not the caller's to free.
const ZPChatCellTable::Entry* ZPChatCellTable::entryForType(int type) {
    for (const auto& entry : entries())
        if (std::find(entry.types.begin(), entry.types.end(), type) != entry.types.end()) return &entry;
    return nullptr;
}

// This and the next two queries search the table anew at each call and treat an unlisted type as
// having the flag off.
bool ZPChatCellTable::drawsOwnBackground(int type) {
    const Entry* entry = entryForType(type);
    return entry && entry->ownBackground;
}

bool ZPChatCellTable::keepsUnreadDot(int type) {
    const Entry* entry = entryForType(type);
    return entry && entry->unreadDot;
}

bool ZPChatCellTable::isForwardable(int type) {
    const Entry* entry = entryForType(type);
    return entry && entry->forwardable;
}

// The row matters only for a read-once text: at row 12 it gets "QV_ZPMessage_QVCell_12", while an
// ordinary text at any row gets "QV_ZPMessage_QVCell" and shares its cells. Other read-once types
// keep the plain class name. The suffix follows the row number, not the message, so a message that
// moves to another row gets another identifier.
std::string ZPChatCellTable::reuseIdentifier(const QV_ZPMessageObject& msg, long row) {
    const Entry* entry = entryForType(msg.typeValue());
    std::string id = entry ? entry->className : kBaseClassName;
    if (msg.typeValue() == QV_ZPMessageObject::kTypeText && QV_ZPBaseChat_QVCell::isBurnMessage(msg))
        id += "_" + std::to_string(row);
    return id;
}

std::shared_ptr<QV_ZPBaseChat_QVCell> ZPChatCellTable::makeCell(int type, const std::string& reuseIdentifier) {
    // Both tests are needed: the entry may be missing, or present with an empty maker, and calling
    // an empty std::function throws. Either way the base cell below is made under the identifier
    // the caller passed.
    if (const Entry* entry = entryForType(type); entry && entry->make) return entry->make(reuseIdentifier);
    return QV_ZPBaseChat_QVCell::make<QV_ZPBaseChat_QVCell>(reuseIdentifier);
}

double ZPChatCellTable::cellHeight(QV_ZPMessageObject& msg) {
    // Unlike the maker, the height is called without a test, so every entry must supply one.
    if (const Entry* entry = entryForType(msg.typeValue())) return entry->height(msg);
    return QV_ZPBaseChat_QVCell::getChatCellHeight(msg);
}

// An entry with several types registers its height once for each of them, so all the call types,
// for example, answer through the same function. Must run before a height is asked of
// ZPChatCellHeights; cellHeight() reads the table itself and doesn't depend on it.
void ZPChatCellTable::registerHeights() {
    auto& heights = ZPChatCellHeights::shared();
    for (const auto& entry : entries())
        for (const int type : entry.types) heights.registerHeight(type, entry.height);
    heights.registerDefaultHeight(&QV_ZPBaseChat_QVCell::getChatCellHeight);
}
