#pragma once

#include "TableViewCell.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
class View;
} // namespace platform

// The rows of the coin withdrawal's three screens. None shows a selection.

// The amount: the title, the field under it and the unit at its right; every
// edit calls onInputTFEditChanged with the field.
class NoVek_InputCoinNum_NoVekCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "NoVek_InputCoinNum_NoVekCell";
    NoVek_InputCoinNum_NoVekCell();

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::TextField> inputTF;
    std::shared_ptr<platform::Label> unitLabel;
    std::function<void(platform::TextField&)> onInputTFEditChanged;

    void layoutSubviews() override;
};

// The address: the title, the grey field under it and the prompt under the
// field; every edit calls onInpuTFEditChanged with the field.
class NoVek_InputCoinAddress_NoVekCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "NoVek_InputCoinAddress_NoVekCell";
    NoVek_InputCoinAddress_NoVekCell();

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::TextField> inputTF;
    std::shared_ptr<platform::Label> promptLabel;
    std::function<void(platform::TextField&)> onInpuTFEditChanged;

    // The prompt with its line spacing.
    void setPrompt(const std::string& text);
    void layoutSubviews() override;
};

// A summary line: the title at the left, the content at the right, a thin
// line along the bottom.
class NoVek_TitleWithContent_NoVekCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "NoVek_TitleWithContent_NoVekCell";
    NoVek_TitleWithContent_NoVekCell();

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> contentLabel;
    std::shared_ptr<platform::View> lineView;

    // A summary line's "title" and "content".
    void showItem(const nlohmann::json& item);
    void layoutSubviews() override;
};

// A round blue button across the row; a tap calls onClickButton.
class NoVek_BtnInCenter_NoVekCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "NoVek_BtnInCenter_NoVekCell";
    static constexpr double kButtonHeight = 44;
    NoVek_BtnInCenter_NoVekCell();

    std::shared_ptr<platform::Button> button;
    std::function<void(NoVek_BtnInCenter_NoVekCell&, platform::Button&)> onClickButton;

    void layoutSubviews() override;
};

// A detail line with, when isShowCopy, a copy button that puts copiedStr on
// the general pasteboard and toasts "ZPCoin_Copied".
class NoVek_WithdrawInfo_NoVekCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "NoVek_WithdrawInfo_NoVekCell";
    static constexpr const char* kCopyImage = "NV_MyWallet_Copy";
    static constexpr double kCopySide = 20;
    NoVek_WithdrawInfo_NoVekCell();

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Button> copiedBtn;
    std::string copiedStr;

    bool isShowCopy() const { return isShowCopy_; }
    void setIsShowCopy(bool show);
    void copyAction();
    void layoutSubviews() override;

private:
    bool isShowCopy_ = false;
};

// The withdrawal's state: the state label and the contact button at the
// right (its icon over its title), whose tap calls onClickContactBtn.
class NoVek_WithdrawStatus_NoVekCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "NoVek_WithdrawStatus_NoVekCell";
    static constexpr const char* kContactImage = "NV_MyWallet_Contact";
    static constexpr double kContactWidth = 50;
    static constexpr double kContactHeight = 40;
    NoVek_WithdrawStatus_NoVekCell();

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Button> contactBtn;
    std::shared_ptr<platform::ImageView> contactIcon;
    std::shared_ptr<platform::Label> contactTitle;
    std::function<void(platform::Button&)> onClickContactBtn;

    // The state text and, when not empty, the note after it.
    void setState(const std::string& state, const std::string& note);
    void layoutSubviews() override;
};
