#pragma once

#include "TableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Label;
class View;
} // namespace platform
class QV_ZPRecordModel;

// One row of the transfer records with a friend: the description over its
// date on the left, the amount (two decimals, no currency sign) over the
// trade's state on the right, a thin line along the bottom. Main thread only.
class QV_ZPRecord_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPRecord_QVCell";
    static constexpr double kRowHeight = 58;
    static constexpr const char* kDateFormat = "yyyy-MM-dd";

    QV_ZPRecord_QVCell();
    ~QV_ZPRecord_QVCell() override;
    std::string className() const override { return "QV_ZPRecord_QVCell"; }

    // The text of a trade state; empty for a state without one.
    static std::string getPayType(int32_t status);

    void setData(const QV_ZPRecordModel& model);

    std::shared_ptr<platform::Label> desc, time, money, status;
    std::shared_ptr<platform::View> line;

    void layoutSubviews() override;
};
