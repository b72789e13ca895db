/*
 * Shows one long text as a table with a row for each piece, so that labels are made only for the
 * rows the table asks for and are reused. init() cuts the text with pieces() and builds the table,
 * which then calls back for heights and cells. Each height is measured once and kept in heights_,
 * which runs parallel to textPieces. Measuring and drawing must use the same shown text, font and
 * width, or rows would clip their text or leave gaps.
 */
#include "ZPLongTextViewController.h"

#include "Graphemes.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TableViewCell.h"
#include "TextLayout.h"
#include "ZPHouseStyle.h"

#include <cmath>

namespace {

// Points: the text's inset from the sides, the gap under each row.
constexpr double kSideInset = 12;
constexpr double kPieceGap = 4;
// Finds the label again in a recycled cell.
constexpr int kPieceLabelTag = 1;
constexpr const char* kTitleKey = "ZPLongText_Title";
constexpr const char* kCellIdentifier = "ZPLongTextPiece";

platform::Font longTextFont() { return platform::Font::systemFont(16); }

// A piece as its row shows it: the line break it ends with is the row's end.
std::string_view shownPiece(std::string_view piece) {
    // Removes a single line break, "\n" or "\r\n", which is why the '\n' is tested first. A piece
    // that ends in two breaks keeps one of them and so still shows the blank line.
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    return piece;
}

} // namespace

ZPLongTextViewController::ZPLongTextViewController() : TGBaseViewController(kScreenDefaults) {}

ZPLongTextViewController::~ZPLongTextViewController() = default;

// Joined together, the pieces give back the whole text, breaks and spaces included. Each round
// takes at least one byte, so the loop ends; an empty text gives no pieces and thus no rows.
std::vector<std::string> ZPLongTextViewController::pieces(const std::string& whole) {
    std::vector<std::string> out;
    std::string_view rest = whole;
    while (!rest.empty()) {
        std::string_view piece = platform::graphemePrefix(rest, kPieceCodePoints);
        // Bad UTF-8 at the start: the byte on its own (it is shown as the
        // layout shows such bytes).
        if (piece.empty()) piece = rest.substr(0, 1);
        // A piece that reaches the end of the text is kept as it is, since nothing follows that a
        // better cut could help.
        if (piece.size() < rest.size()) {
            // A row ends after a line break in its second half, else after
            // the last space there, so that no word is split across rows.
            size_t end = piece.rfind('\n');
            // Positions are in bytes. In a piece of 100 bytes with a line break at 20 and its last
            // space at 80, the break is too early, so the piece ends after the space, at 81 bytes.
            // If that last space were at 30, all 100 bytes would stay. The half limit keeps an
            // early break from producing very short rows.
            if (end == std::string_view::npos || end < piece.size() / 2) end = piece.find_last_of(" \t");
            if (end != std::string_view::npos && end >= piece.size() / 2) piece = piece.substr(0, end + 1);
        }
        out.emplace_back(piece);
        rest.remove_prefix(piece.size());
    }
    return out;
}

double ZPLongTextViewController::labelWidth() const { return platform::Screen::width() - 2 * kSideInset; }

// The text must be set before this call, as it is cut here once. The object must already be owned
// by a shared_ptr, because shared_from_this() is used below.
void ZPLongTextViewController::init() {
    setTitle(localized(kTitleKey));
    qv_isNotCreateqv_tableBody = true;
    createHeadAndFoot();
    textPieces = pieces(text);
    // Zero marks a row not yet measured. The size must match textPieces before the table loads,
    // since heightForRow() checks the row against textPieces alone.
    heights_.assign(textPieces.size(), 0);

    const double width = platform::Screen::width();
    const double top = qv_heightHeader;
    tableView = std::make_shared<platform::TableView>(
        platform::Rect(0, top, width, platform::Screen::height() - top), platform::TableViewStyle::Plain);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(platform::Color::whiteColor());
    auto self = std::static_pointer_cast<ZPLongTextViewController>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    view()->addSubview(tableView);
    tableView->reloadData();
}

int ZPLongTextViewController::numberOfRows(platform::TableView&, int) { return static_cast<int>(textPieces.size()); }

double ZPLongTextViewController::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= textPieces.size()) return 0;
    if (heights_[row] <= 0) {
        const std::string shown(shownPiece(textPieces[row]));
        const double height = platform::TextLayout::measure(shown, longTextFont(), labelWidth()).height;
        // Rounded up so that a fraction of a point can't cut off the last line: a text 57.3 points
        // high gives a row of 62. The gap also keeps the stored height above zero, so it is not
        // measured again.
        heights_[row] = std::ceil(height) + kPieceGap;
    }
    return heights_[row];
}

std::shared_ptr<platform::TableViewCell> ZPLongTextViewController::cellForRow(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        auto label = std::make_shared<platform::Label>(platform::Rect(kSideInset, 0, labelWidth(), 0));
        label->setTag(kPieceLabelTag);
        label->setNumberOfLines(0);
        label->setLineBreakMode(platform::LineBreakMode::WordWrap);
        label->setFont(longTextFont());
        label->setTextColor(ZPHouseStyle::kBodyText);
        cell->contentView()->addSubview(label);
    }
    // Uses the kept height, or measures it now if the table asks for the cell first. The label
    // gets the height without the gap, which leaves the space under the text.
    const double height = heightForRow(table, indexPath);
    if (auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(kPieceLabelTag))) {
        label->setFrame(platform::Rect(kSideInset, 0, labelWidth(), height - kPieceGap));
        label->setText(std::string(shownPiece(textPieces.at(static_cast<size_t>(indexPath.row)))));
    }
    return cell;
}
