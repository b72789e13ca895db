#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// A screen that lists names, each with a numeric code, as a column of
// tappable rows with a check mark on the chosen one. In quick mode a tap
// picks and closes; otherwise the Finish button under the rows confirms.
//
// The owner makes the screen, sets values, numbers, selNumber, didSelect
// (its method and itself) and quickSelect, then calls init(), which builds
// the rows from them, and pushes it. On a pick didSelect is sent from the
// main run loop; the owner reads selValue and selNumber. Main thread only.
class QV_selectValue_QVVC : public TGBaseViewController {
public:
    static constexpr double kMargin = 9;
    static constexpr const char* kTitleKey = "Quvo_selectValue_QuvoVC_SelOne";
    static constexpr const char* kFinishKey = "ZP_Finish";
    static constexpr const char* kRowImage = "set_list_up";
    static constexpr const char* kLastRowImage = "set_list_down";
    static constexpr const char* kCheckImage = "icon_selected";
    static constexpr const char* kFinishImage = "button_orange";
    static constexpr const char* kFinishPressedImage = "button_orange_press";
    // The check image of row i carries this tag minus i, clear of the rows'
    // own tags.
    static constexpr int kCheckTagBase = -1;

    QV_selectValue_QVVC();
    ~QV_selectValue_QVVC() override;

    // ---- set before init()
    // The names, one row each.
    std::vector<std::string> values;
    // The code of each name, at the same index, in decimal. Without codes
    // the first row starts marked.
    std::optional<std::vector<std::string>> numbers;
    // Before init(): the code to mark (a code with that decimal value; no
    // value marks nothing). After a pick: the chosen code (its leading
    // integer; no value without codes).
    std::optional<int32_t> selNumber;
    ZPSelector<QV_selectValue_QVVC> didSelect;
    // A tap on a row picks at once; there is no Finish button.
    bool quickSelect = false;

    // The marked row, -1 when none.
    int32_t selected = -1;
    // After a pick: the chosen name.
    std::string selValue;
    // The row height.
    int32_t h1 = 38;

    // Builds the title and the rows.
    void init();
    // Replaces values with each record's entry under `name`, in order.
    void getValuesfromArray(const nlohmann::json& array, const std::string& name);

    // A row's tap: moves the mark there; in quick mode the pick follows.
    void onSelect(platform::Button& row);
    // With a marked row: selNumber and selValue take its code and name,
    // didSelect is sent and the screen closes; without one nothing happens.
    void onFinish();

    // ---- built by init()
    std::vector<std::shared_ptr<platform::Button>> rows;
    std::shared_ptr<platform::Button> finishButton;

private:
    std::shared_ptr<platform::Button> QV_createNoVekButton(int index, const std::string& imageName, double y);
    void showCheck(int index, bool shown);
};
