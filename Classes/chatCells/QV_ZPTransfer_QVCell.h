#pragma once

// The chat screen's transfer bubble (a transfer from one friend to another,
// type 29); the payment notices' card is QV_ZPTransferNotice_QVCell (wallet/).

#include "QV_ZPBaseChat_QVCell.h"

#include "ZPMoneyAmount.h"

#include <memory>
#include <optional>
#include <string>

class QV_ZPImageView;

// The bubble of a money transfer to one friend (type 29): the packet
// picture with the payer's note (fileName) or a line naming the payee, the
// amount and the caption; a received transfer (fileSize 2) is dimmed. The
// amount in the message (content) is only what the sender claims: the first
// bubble that shows a transfer id asks the server for the transfer
// ("zinTransfer/getTransferInfo"), once per id, and from its answer on every
// bubble of that id shows the server's amount, its caption naming the claim
// when the claim differs. A tap posts kTransferDidTouchNotification with the message, whose
// index is then the cell's row. Rows take no room unless the server shows
// red packets. Main thread only.
class QV_ZPTransfer_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr const char* kIconImage = "ic_transfer_money";

    explicit QV_ZPTransfer_QVCell(std::string reuseIdentifier);
    ~QV_ZPTransfer_QVCell() override;
    std::string className() const override { return "QV_ZPTransfer_QVCell"; }

    std::shared_ptr<QV_ZPImageView> imageBackground;
    std::shared_ptr<platform::ImageView> headImageView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Label> title;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button&) override;
    static double getChatCellHeight(Msg& msg);

    // The note line: the note when there is one; else, for my transfer,
    // "ZP_TransferTo" and the payee's remark or nickname; for a received
    // one "ZP_TransferToYou".
    static std::string noteLine(const Msg& msg);

    // The server's amount for a transfer id, once it has answered; nullopt
    // while unknown.
    static std::optional<ZPMoneyAmount> knownAmount(const std::string& transferId);
    // Forgets every answer and drops the questions still out.
    static void resetAmountsForTesting();

private:
    void showAmount();
    void askAmount(const std::string& transferId);
};
