#pragma once

#include "Color.h"
#include "Geometry.h"
#include "IndexPath.h"
#include "TableViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Canvas;
class TableView;
} // namespace platform

// A table cell that draws its section as one rounded card: the cells of a
// section share a shape 10 points in from both sides, the first rounds its
// top corners, the last its bottom ones, a lone cell all four and middle
// cells none; a border of the style factory's card colour and width runs
// round the outside of the whole section, with no lines between the cells.
// The radius, border width and colour are the factory's card values, read
// at each layout.
//
// The cell itself shows no background: backgroundColor() is the card's
// fill. Main thread only.
class QV_RoundCornerCell : public platform::TableViewCell {
public:
    // cellType: the cell's place in its section.
    static constexpr uint64_t kLone = 0;
    static constexpr uint64_t kFirst = 1;
    static constexpr uint64_t kLast = 2;
    static constexpr uint64_t kMiddle = 3;
    // Inset of the card from each side of the table.
    static constexpr double kSideInset = 10;

    // One step of a card path, in the cell's own coordinates. An arc turns
    // clockwise as seen on screen (y down) unless `clockwise` is false.
    struct PathStep {
        enum class Kind { Move, Line, Arc, Close };
        Kind kind = Kind::Move;
        platform::Point point; // the end of a move or line, the centre of an arc
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        bool clockwise = true;
        bool operator==(const PathStep&) const = default;
    };
    using Path = std::vector<PathStep>;

    // A default-style cell of the table's row: it derives its type from the
    // row count of its section, calls setUpCellProperties() (a subclass's
    // own, as `Cell` is made) and fills with the factory's globalBgColor.
    template <class Cell = QV_RoundCornerCell>
    static std::shared_ptr<Cell> initWithReuseIdentifier(const std::string& reuseIdentifier,
                                                         const std::shared_ptr<platform::TableView>& tableView,
                                                         const platform::IndexPath& indexPath) {
        auto cell = std::make_shared<Cell>(platform::TableViewCellStyle::Default, reuseIdentifier);
        static_cast<QV_RoundCornerCell&>(*cell).setUpWithTable(tableView, indexPath);
        return cell;
    }
    // A cell without table or index path: a lone card filled white.
    static std::shared_ptr<QV_RoundCornerCell> initWithStyle(platform::TableViewCellStyle style,
                                                             const std::string& reuseIdentifier);

    QV_RoundCornerCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_RoundCornerCell() override;
    std::string className() const override { return "QV_RoundCornerCell"; }

    // The table whose row count the type is derived from (not owned).
    std::weak_ptr<platform::TableView> cellTable;
    const std::optional<platform::IndexPath>& cellIndexPath() const { return cellIndexPath_; }
    // Stores the row, derives the type again and redraws (at the next
    // layout); an owner that reuses a cell for another row calls it.
    void setCellIndexPath(const platform::IndexPath& indexPath);
    uint64_t cellType = kLone;
    // The card's fill; white when none was set.
    std::optional<platform::Color> fillColor;
    // Spare, for subclasses.
    std::shared_ptr<platform::View> backView;

    // The view drawing the border over the content, made on first use.
    const std::shared_ptr<platform::View>& strokeLayer();

    // A subclass's hook, run once while the cell is made with a table.
    virtual void setUpCellProperties() {}
    // n rows in the section: lone for 1, else first, last or middle by row.
    void autoSetCellType();

    // The card shape of a type for a cell of that size: the rectangle
    // (10, 0, width - 20, height) rounded on the type's corners.
    static Path bezierPathWithCellType(uint64_t type, double width, double height);
    // The border of a type, half the border width inside the shape; empty
    // when the factory's border width is 0 or less. Lone cells get a
    // closed rounded rectangle; first and last cells open paths without
    // their bottom or top edge; middle cells only the two side lines.
    static Path strokePathWithCellType(uint64_t type, double width, double height);
    // Adds a path to the canvas's current path.
    static void addPath(platform::Canvas& canvas, const Path& path);
    // A closed rectangle with its top corners, its bottom corners, both or
    // neither rounded at the radius: the card outline the shapes above are
    // made of, for other card views.
    static Path roundedCardPath(const platform::Rect& rect, double radius, bool roundTop, bool roundBottom);

    // The card's fill instead of the cell's background.
    void setBackgroundColor(std::optional<platform::Color> color);
    std::optional<platform::Color> backgroundColor() const { return fillColor; }

    void layoutSubviews() override;
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    void setUpWithTable(const std::shared_ptr<platform::TableView>& tableView, const platform::IndexPath& indexPath);

    std::optional<platform::IndexPath> cellIndexPath_;
    std::shared_ptr<platform::View> strokeLayer_;
    Path fillPath_;
    Path strokePath_;
};
