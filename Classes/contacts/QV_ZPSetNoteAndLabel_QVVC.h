#pragma once

#include "ScrollView.h"
#include "TGBaseViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
class TextView;
class View;
} // namespace platform
class QV_ZPLabelObject;
class QV_ZPSetLabel_QVVC;
class QV_ZPUserObject;
class ZPLabel;
class ZPLabelSaveChain;

// The remark-and-labels screen of one friend: the remark name (cut to 30
// UTF-16 units while typing), the friend's labels (a row that opens the
// label editor, QV_ZPSetLabel_QVVC) and a free description. Confirm saves
// the labels (ZPLabelSaveChain) and, once the friend's label set is
// accepted, writes the remark and the description into `user` and hands
// `user` back to the opener (didSelect, from the main run loop), which
// sends them; then the screen closes. Confirm before the editor was ever
// opened keeps the friend's stored labels; a list the editor returned,
// even an empty one, is what is saved. Back saves and hands back nothing.
//
// Create, set the title, delegate, didSelect and user, init(), push.
// Main thread only.
class QV_ZPSetNoteAndLabel_QVVC : public TGBaseViewController, public platform::ScrollViewDelegate {
public:
    using LabelRef = std::shared_ptr<QV_ZPLabelObject>;
    using Labels = std::vector<LabelRef>;

    static constexpr unsigned kRemarkMaxLength = 30;
    static constexpr double kCardHeight = 54;
    static constexpr double kDescribeHeight = 135;
    static constexpr double kCardGap = 16;

    QV_ZPSetNoteAndLabel_QVVC();
    ~QV_ZPSetNoteAndLabel_QVVC() override;

    // ---- set by the opener
    // The friend's record as the opener holds it (not a copy).
    std::shared_ptr<QV_ZPUserObject> user;
    std::weak_ptr<void> delegate;
    std::function<void(const std::shared_ptr<QV_ZPUserObject>&)> didSelect;

    void init();

    // Opens the screen for a friend, pushed animated, under the opener's
    // title key (the profile pages' one when none is given).
    static void open(const std::shared_ptr<QV_ZPUserObject>& user, std::weak_ptr<void> delegate,
                     std::function<void(const std::shared_ptr<QV_ZPUserObject>&)> didSelect,
                     const std::string& titleKey = "ZPLabels_SetRemarkAndLabel");
    // The header's Confirm: white on red, rounded, at the header's right.
    static std::shared_ptr<ZPLabel> makeConfirmLabel();

    // ---- the lists the label editor left (empty until it returned once)
    Labels array;
    Labels allArray;

    // ---- views
    std::shared_ptr<ZPLabel> confirmLabel;
    std::shared_ptr<platform::View> remarkCard;
    std::shared_ptr<platform::View> labelCard;
    std::shared_ptr<platform::TextField> name;
    std::shared_ptr<platform::Button> labelButton;
    std::shared_ptr<platform::Label> labContLab;
    std::shared_ptr<platform::View> describeView;
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::TextView> detail;
    std::shared_ptr<platform::Label> watermarkLab;

    // ---- actions
    // Scrolling the body ends editing.
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void onSave();
    void onLabel();
    // The label editor's hand-back: its lists (copied; the labels shared).
    void QV_refreshLabel(QV_ZPSetLabel_QVVC& editor);
    void textFieldEditChanged();
    void textViewDidChange();
    // A tap on the description's link: opens "tel://" with the whole text
    // when that is a mobile number. Answers true.
    bool textViewShouldInteractWithURL(const std::string& url);

    // ---- helpers the screen's steps use
    // The last run of exactly 11 digits in the text, or "".
    static std::string getNumber(const std::string& text);
    static bool QV_validateCellPhoneNumber(const std::string& text);
    // Names joined by ",".
    static std::string joinedNames(const Labels& labels);
    // The summary shown: the stored labels' names, or the hint.
    void getLab();

    // The save chain the screen and its label editor share.
    std::shared_ptr<ZPLabelSaveChain> saveChain;
    // Whether the label editor has handed its lists back.
    bool editorReturned = false;

private:
    void showSummary(const std::string& names);
    std::shared_ptr<platform::View> createCommonViewWithOrginY(double y, double height, const std::string& key);
    void linkPhoneNumber();
    void labelsSaved();
};
