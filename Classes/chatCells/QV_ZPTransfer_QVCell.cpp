// The chat screen's transfer bubble (a transfer from one friend to another,
// type 29); the payment notices' card is QV_ZPTransferNotice_QVCell (wallet/).

#include "QV_ZPTransfer_QVCell.h"

#include "Font.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRedPacket_QVCell.h"
#include "QV_ZPUserObject.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPReply.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

using platform::Color;
using platform::Rect;

namespace {

const Color kTransferCellCaptionGrey = ZPHouseStyle::kCaptionGrey;
// The caption naming a claim the server does not bear out.
const Color kTransferCellClaimWarning = Color::rgba(0.86, 0.24, 0.2);

// The server's amounts by transfer id, and the bubbles waiting for an
// answer still out. The replies belong to `owner`: a reset drops them.
struct TransferCellAmounts {
    // Holds successful answers only. A failed id stays absent, which is what lets a later bubble
    // ask again.
    std::map<std::string, ZPMoneyAmount> known;
    // An entry's presence means that a question for the id is out. The pointers are weak so that
    // waiting does not keep a cell alive; a cell filled twice in the meantime may be listed twice,
    // which merely redraws it twice.
    std::map<std::string, std::vector<std::weak_ptr<QV_ZPTransfer_QVCell>>> waiting;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
};

// One state shared by every transfer cell, built on first use. No lock guards it, so it has to
// stay on one thread.
TransferCellAmounts& transferCellAmounts() {
    static TransferCellAmounts amounts;
    return amounts;
}

} // namespace

std::optional<ZPMoneyAmount> QV_ZPTransfer_QVCell::knownAmount(const std::string& transferId) {
    const auto& known = transferCellAmounts().known;
    const auto it = known.find(transferId);
    if (it == known.end()) return std::nullopt;
    return it->second;
}

// Assigning a fresh struct empties both maps and lets go of the old owner in one step.
void QV_ZPTransfer_QVCell::resetAmountsForTesting() { transferCellAmounts() = TransferCellAmounts{}; }

// Joins the cell to those waiting for the id and sends the request if it is the first of them.
// Three bubbles showing the same transfer make one request, and its answer redraws all three
// through showAmount.
void QV_ZPTransfer_QVCell::askAmount(const std::string& transferId) {
    auto& amounts = transferCellAmounts();
    auto self = std::static_pointer_cast<QV_ZPTransfer_QVCell>(shared_from_this());
    // try_emplace leaves an existing entry alone and reports false in `first`, which marks a
    // question already on its way.
    auto [waiting, first] = amounts.waiting.try_emplace(transferId);
    waiting->second.push_back(self);
    if (!first) return;
    // Whoever waits hears the answer; a failed question is asked again by
    // the next bubble that shows the transfer. A bubble shows no toasts.
    const auto answered = [transferId](std::optional<ZPMoneyAmount> amount) {
        auto& all = transferCellAmounts();
        const auto it = all.waiting.find(transferId);
        if (it == all.waiting.end()) return;
        // The list is taken out and its entry erased before a cell is redrawn, because showAmount
        // can call askAmount, which changes `waiting`. Erasing it on failure too is what allows
        // the next question.
        const auto cells = std::move(it->second);
        all.waiting.erase(it);
        // Nothing to redraw after a failure: showAmount had already drawn the claimed amount
        // before it asked.
        if (!amount) return;
        // Must be stored before the loop: showAmount looks the amount up here, and on finding none
        // it would send the question again.
        all.known.insert_or_assign(transferId, *amount);
        // A cell may have been refilled with another message while the question was out; comparing
        // the transfer id skips it.
        for (const auto& weak : cells)
            if (auto cell = weak.lock(); cell && cell->msg && cell->msg->objectId == transferId) cell->showAmount();
    };
    ZPServer::sharedServer().wallet().QV_transferDetailWithTransId(
        transferId, zpreply(amounts.owner)
                        .onOk([answered](const nlohmann::json& dict) {
                            // A reply without a readable "money" is handled like a failure:
                            // logged, not stored, and open to being asked again.
                            const auto amount = dict.is_object() && dict.contains("money")
                                                    ? ZPMoneyAmount::fromServer(dict["money"])
                                                    : std::nullopt;
                            if (!amount) ZPLOG_WARN("transfer bubble: a transfer reply without its amount");
                            answered(amount);
                        })
                        .onFail([answered] {
                            answered(std::nullopt);
                            return 0;
                        })
                        .onError([answered] {
                            answered(std::nullopt);
                            return 0;
                        }));
}

// Draws the server's amount when it is known, else the sender's claim while the question goes out.
// Runs from setCellData and again from askAmount's answer; both check msg first, as it is
// dereferenced here unchecked.
void QV_ZPTransfer_QVCell::showAmount() {
    const std::string claimText = msg->content.value_or("");
    const auto claim = ZPMoneyAmount::fromDecimalText(claimText);
    // A claim that cannot be read as an amount is shown as it came, with the currency sign before
    // it.
    const std::string claimShown = claim ? claim->display() : "¥" + claimText;
    const std::string transferId = msg->objectId.value_or("");
    const auto real = transferId.empty() ? std::nullopt : knownAmount(transferId);
    // Caption and colour are reset first, since a reused cell may still carry the warning of an
    // earlier transfer.
    title->setText(localized("ZP_Transfer"));
    title->setTextColor(kTransferCellCaptionGrey);
    if (!real) {
        moneyLabel->setText(claimShown);
        // Without a transfer id there is nothing to ask for, and the claim stays on show with the
        // plain caption.
        if (!transferId.empty()) askAmount(transferId);
        return;
    }
    moneyLabel->setText(real->display());
    // Compares two optionals: a claim that could not be read is empty while `real` holds a value,
    // so it counts as different and gets the warning.
    if (claim == real) return;
    std::string line = localized("ZP_TransferClaimed%@");
    // Only the first placeholder is replaced; a translation without one is shown as it is, without
    // the claim.
    if (const size_t at = line.find("%@"); at != std::string::npos) line.replace(at, 2, claimShown);
    title->setText(line);
    title->setTextColor(kTransferCellClaimWarning);
}

QV_ZPTransfer_QVCell::QV_ZPTransfer_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPTransfer_QVCell::~QV_ZPTransfer_QVCell() = default;

void QV_ZPTransfer_QVCell::creatUI() {
    imageBackground = QV_ZPRedPacket_QVCell::makePacketCard(*bubbleBg);

    headImageView = std::make_shared<platform::ImageView>(Rect(12, 11, 36, 36));
    headImageView->setImage(QV_SkinManage::imageNamed(kIconImage));
    imageBackground->addSubview(headImageView);

    nameLabel = std::make_shared<platform::Label>(Rect(56, 8, 160, 23));
    nameLabel->setFont(platform::Font::systemFont(16));
    nameLabel->setTextColor(Color::whiteColor());
    nameLabel->setNumberOfLines(0);
    imageBackground->addSubview(nameLabel);

    moneyLabel = std::make_shared<platform::Label>(Rect(56, nameLabel->frame().maxY() + 3, 160, 20));
    moneyLabel->setFont(platform::Font::systemFont(15));
    moneyLabel->setTextColor(Color::whiteColor());
    imageBackground->addSubview(moneyLabel);

    // Gets no frame yet, because setCellData places it from the card's final height.
    title = std::make_shared<platform::Label>();
    title->setText(localized("ZP_Transfer"));
    title->setFont(platform::Font::systemFont(12));
    title->setTextColor(kTransferCellCaptionGrey);
    imageBackground->addSubview(title);
}

// Picks the first line that applies: the note, then the received wording, then the payee's name,
// where a non-empty remark wins over the nickname. If the payee is not found, the name is empty
// and just the localized prefix remains.
std::string QV_ZPTransfer_QVCell::noteLine(const Msg& m) {
    const std::string note = m.fileName().value_or("");
    if (!note.empty()) return note;
    if (!m.getIsMySend()) return localized("ZP_TransferToYou");
    std::string payee;
    if (m.toUserId) {
        if (auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(*m.toUserId))
            payee = row->remarkName && !row->remarkName->empty() ? *row->remarkName : row->userNickname;
    }
    return localized("ZP_TransferTo") + payee;
}

void QV_ZPTransfer_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    bubbleBg->setFrame(Rect(bubbleOrigin(QV_ZPRedPacket_QVCell::kPacketWidth),
                            platform::Size{QV_ZPRedPacket_QVCell::kPacketWidth, QV_ZPRedPacket_QVCell::kPacketHeight}));
    // Follows the bubble's frame, as it copies the bounds; the caption below is in turn placed
    // from this height, 4 above the bottom edge.
    imageBackground->setFrame(bubbleBg->bounds());
    title->setFrame(Rect(13, imageBackground->frame().height() - 4 - 17, 194, 17));
    nameLabel->setText(noteLine(*msg));
    showAmount();
    // Set in both cases, so that a reused cell that was dimmed becomes opaque again. A missing
    // fileSize counts as 0.
    imageBackground->setAlpha(msg->fileSize.value_or(0) == 2 ? QV_ZPRedPacket_QVCell::kOpenedAlpha : 1);
}

void QV_ZPTransfer_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    // Written before posting so that the receivers, who get the message and not the cell, find the
    // row in it.
    msg->index = indexNum;
    platform::post(zpchatcells::kTransferDidTouchNotification, msg);
}

double QV_ZPTransfer_QVCell::getChatCellHeight(Msg& m) { return QV_ZPRedPacket_QVCell::packetRowHeight(m); }
