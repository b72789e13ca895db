#pragma once

#include "ScrollView.h"
#include "TGBaseViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class EditMenu;
class Label;
class ScrollView;
class TextField;
} // namespace platform
class QV_ZPLabelObject;
class QV_ZPSetNoteAndLabel_QVVC;
class QV_ZPUserObject;
class ZPLabel;
class ZPLabelSaveChain;

// The label editor of one friend, opened by the remark screen: above, the
// friend's chosen labels as chips followed by a field for a new label's
// name; below, all of the user's labels as chips, the chosen ones
// highlighted. Choosing or dropping a label below also adds or removes the
// friend in that label's member list (in memory; the remark screen's save
// stores it). A tap on an upper chip marks it and offers "delete"; Return
// in the field chooses the label of that name or types a new one; delete
// in the empty field marks the last chip, a second delete removes it.
// Labels are matched by their id. Confirm starts the save through the
// remark screen's save chain (so that the remark screen's own Confirm
// creates nothing a second time), hands the lists back and closes.
//
// Create, set the title, delegate, didSelect, array, allArray, user,
// saveChain and shareListsWith, init(), push. Main thread only.
class QV_ZPSetLabel_QVVC : public TGBaseViewController, public platform::ScrollViewDelegate {
public:
    using LabelRef = std::shared_ptr<QV_ZPLabelObject>;
    using Labels = std::vector<LabelRef>;

    static constexpr double kChipHeight = 30;
    static constexpr double kChipGap = 10;
    static constexpr double kUpperMaxHeight = 130;
    static constexpr double kFieldMinWidth = 50;

    QV_ZPSetLabel_QVVC();
    ~QV_ZPSetLabel_QVVC() override;

    // ---- set by the opener
    std::shared_ptr<QV_ZPUserObject> user;
    Labels array;
    Labels allArray;
    std::weak_ptr<void> delegate;
    std::function<void(QV_ZPSetLabel_QVVC&)> didSelect;
    std::shared_ptr<ZPLabelSaveChain> saveChain;
    // The remark screen whose lists this editor keeps in step while they
    // were handed in filled (they are that screen's lists then).
    std::weak_ptr<QV_ZPSetNoteAndLabel_QVVC> shareListsWith;

    void init();

    // ---- views
    std::shared_ptr<ZPLabel> confirmLabel;
    std::shared_ptr<platform::ScrollView> scrollView;
    std::vector<std::shared_ptr<platform::Button>> labelsArray;
    std::shared_ptr<platform::ScrollView> allScrollView;
    std::vector<std::shared_ptr<platform::Button>> allLabelsArray;
    std::shared_ptr<platform::TextField> textField;
    std::shared_ptr<platform::EditMenu> menu;

    // ---- actions
    // Scrolling the body ends editing.
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void labelBtnAction(platform::Button& chip);
    void allLabelAction(platform::Button& chip);
    void deleteAction();
    void menuControllerWillHide();
    // The field's edits: "\n" is Return, "" a delete (also in an empty
    // field). Answers true.
    bool textFieldShouldChangeCharactersInRange(const std::string& replacement);
    void onSave();

    // Chip frames flowing from (10, top): each as wide as its name in the
    // system font 15 plus 20, 10 apart, a new line when the next one would
    // come within 10 points of the screen's right edge.
    static std::vector<platform::Rect> flowChips(const std::vector<std::string>& names, double top);

private:
    void createLabels();
    void createAllLabels();
    void styleUpper(platform::Button& chip, bool selected);
    void styleLower(platform::Button& chip, bool selected);
    void removeUpper(std::size_t index);
    void handBack();
    void keepInStep();
    bool sharesArray_ = false;
    bool sharesAllArray_ = false;
};
