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

template <class Cell>
ZPChatCellTable::Entry zpChatCellEntry(std::vector<int> types, const char* className) {
    return {std::move(types), className,
            [](const std::string& id) -> std::shared_ptr<QV_ZPBaseChat_QVCell> {
                return QV_ZPBaseChat_QVCell::make<Cell>(id);
            },
            [](QV_ZPMessageObject& msg) { return Cell::getChatCellHeight(msg); }};
}

} // namespace

const std::vector<ZPChatCellTable::Entry>& ZPChatCellTable::entries() {
    static const std::vector<Entry> table = {
        zpChatCellEntry<QV_ZPMessage_QVCell>({QV_ZPMessageObject::kTypeText}, "QV_ZPMessage_QVCell"),
        zpChatCellEntry<QV_ZPAudio_QVCell>({QV_ZPMessageObject::kTypeVoice}, "QV_ZPAudio_QVCell"),
        zpChatCellEntry<QV_ZPImage_QVCell>({QV_ZPMessageObject::kTypeImage}, "QV_ZPImage_QVCell"),
        zpChatCellEntry<QV_ZPGif_QVCell>({QV_ZPMessageObject::kTypeGif}, "QV_ZPGif_QVCell"),
        zpChatCellEntry<QV_ZPVideo_QVCell>({QV_ZPMessageObject::kTypeVideo, QV_ZPMessageObject::kTypeAudio},
                                           "QV_ZPVideo_QVCell"),
        zpChatCellEntry<QV_ZPCard_QVCell>({QV_ZPMessageObject::kTypeCard}, "QV_ZPCard_QVCell"),
        zpChatCellEntry<QV_ZPRedPacket_QVCell>(
            {QV_ZPMessageObject::kTypeExclusiveRedPacket, QV_ZPMessageObject::kTypeRedPacket}, "QV_ZPRedPacket_QVCell"),
        zpChatCellEntry<QV_ZPTransfer_QVCell>({QV_ZPMessageObject::kTypeTransfer}, "QV_ZPTransfer_QVCell"),
        zpChatCellEntry<QV_ZPSystemImage1_QVCell>({QV_ZPMessageObject::kTypeGraphic}, "QV_ZPSystemImage1_QVCell"),
        zpChatCellEntry<QV_ZPSystemImage2_QVCell>({QV_ZPMessageObject::kTypeGraphic2}, "QV_ZPSystemImage2_QVCell"),
        zpChatCellEntry<QV_ZPLink_QVCell>({QV_ZPMessageObject::kTypeLink}, "QV_ZPLink_QVCell"),
        zpChatCellEntry<QV_ZPShare_QVCell>({QV_ZPMessageObject::kTypeShareLink}, "QV_ZPShare_QVCell"),
        zpChatCellEntry<QV_ZPFile_QVCell>({QV_ZPMessageObject::kTypeFile}, "QV_ZPFile_QVCell"),
        zpChatCellEntry<QV_ZPLocation_QVCell>({QV_ZPMessageObject::kTypeLocation}, "QV_ZPLocation_QVCell"),
        zpChatCellEntry<QV_ZPMergeRelay_QVCell>({QV_ZPMessageObject::kTypeChatRecord}, "QV_ZPMergeRelay_QVCell"),
        zpChatCellEntry<QV_ZPReply_QVCell>({QV_ZPMessageObject::kTypeReply}, "QV_ZPReply_QVCell"),
        zpChatCellEntry<QV_ZPRemind_QVCell>({QV_ZPMessageObject::kTypeTip}, "QV_ZPRemind_QVCell"),
        // A plain cell the chat screen builds itself (no bubble cell to make).
        {{QV_ZPMessageObject::kTypeReadDelSetting}, "QV_ReadDelTimeCell", nullptr,
         [](QV_ZPMessageObject&) { return QV_ReadDelTimeCell::kRowHeight; }},
        zpChatCellEntry<QV_ZPAVCall_QVCell>(
            {QV_ZPMessageObject::kTypeAudioCallCancelled, QV_ZPMessageObject::kTypeAudioCallEnded,
             QV_ZPMessageObject::kTypeVideoCallCancelled, QV_ZPMessageObject::kTypeVideoCallEnded,
             QV_ZPMessageObject::kTypeVideoMeetingInvite, QV_ZPMessageObject::kTypeAudioMeetingInvite},
            "QV_ZPAVCall_QVCell"),
        zpChatCellEntry<QV_ZPShake_QVCell>({QV_ZPMessageObject::kTypeShake}, "QV_ZPShake_QVCell"),
    };
    return table;
}

const ZPChatCellTable::Entry* ZPChatCellTable::entryForType(int type) {
    for (const auto& entry : entries())
        if (std::find(entry.types.begin(), entry.types.end(), type) != entry.types.end()) return &entry;
    return nullptr;
}

std::string ZPChatCellTable::reuseIdentifier(const QV_ZPMessageObject& msg, long row) {
    const Entry* entry = entryForType(msg.typeValue());
    std::string id = entry ? entry->className : kBaseClassName;
    if (msg.typeValue() == QV_ZPMessageObject::kTypeText && QV_ZPBaseChat_QVCell::isBurnMessage(msg))
        id += "_" + std::to_string(row);
    return id;
}

std::shared_ptr<QV_ZPBaseChat_QVCell> ZPChatCellTable::makeCell(int type, const std::string& reuseIdentifier) {
    if (const Entry* entry = entryForType(type); entry && entry->make) return entry->make(reuseIdentifier);
    return QV_ZPBaseChat_QVCell::make<QV_ZPBaseChat_QVCell>(reuseIdentifier);
}

double ZPChatCellTable::cellHeight(QV_ZPMessageObject& msg) {
    if (const Entry* entry = entryForType(msg.typeValue())) return entry->height(msg);
    return QV_ZPBaseChat_QVCell::getChatCellHeight(msg);
}

void ZPChatCellTable::registerHeights() {
    auto& heights = ZPChatCellHeights::shared();
    for (const auto& entry : entries())
        for (const int type : entry.types) heights.registerHeight(type, entry.height);
    heights.registerDefaultHeight(&QV_ZPBaseChat_QVCell::getChatCellHeight);
}
