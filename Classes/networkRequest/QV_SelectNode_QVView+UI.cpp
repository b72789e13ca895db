/*
 * Shows the configured XMPP nodes as a list over a dimmed backdrop and reports the one tapped.
 * initWithFrame builds the view and its table, then makes the view the table's data source and
 * delegate. The row count, the cells and the tap handler each read the node list afresh through
 * currentNodes, so it can change between two calls and row numbers are checked against it. A tap
 * removes the overlay first and then passes the node to the stored block.
 */
#include "QV_SelectNode_QVView.h"

#include "Font.h"
#include "QV_VersionManageTool.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPServer.h"

namespace {

// The cell's constructor, the registration and the dequeue call must use the same identifier, or
// cells are not reused.
constexpr const char* kCellIdentifier = "QV_SelectNode_QVCell";
// The table starts 24 lower when the status bar is higher than 20.
constexpr double kTableTop = 141;
constexpr double kTableTopUnderTallStatusBar = 165;

// A node row: the name, and a line along the bottom in the list's
// background colour.
class NodeCell : public platform::TableViewCell {
public:
    // The built-in separator is off because the cell draws its own line.
    NodeCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kCellIdentifier) {
        setShowsSeparator(false);
    }

    void layoutSubviews() override {
        platform::TableViewCell::layoutSubviews();
        auto& factory = UIFactory::sharedUIFactory();
        // Layout can run many times for a cell, so the line is created once and afterwards only
        // recoloured and placed. It takes no touches, which leaves them to the row.
        if (!line_) {
            line_ = std::make_shared<platform::View>();
            line_->setUserInteractionEnabled(false);
            addSubview(line_);
        }
        line_->setBackgroundColor(factory.globalBgColor);
        // With a border width of 1, a row 45 high has its line at y 44.
        const auto b = bounds();
        line_->setFrame(platform::Rect(0, b.height() - factory.cardBorderWithd, b.width(),
                                       factory.cardBorderWithd));
    }

private:
    std::shared_ptr<platform::View> line_;
};

} // namespace

QV_SelectNode_QVView::QV_SelectNode_QVView(const platform::Rect& frame) : platform::View(frame) {
    setBackgroundColor(platform::Color::blackColor().withAlpha(0.3));
}

QV_SelectNode_QVView::~QV_SelectNode_QVView() = default;

// The table is wired here and not in the constructor because it needs a shared pointer to the
// view, which exists only once make_shared has returned.
std::shared_ptr<QV_SelectNode_QVView> QV_SelectNode_QVView::initWithFrame(const platform::Rect& frame) {
    auto view = std::make_shared<QV_SelectNode_QVView>(frame);
    auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    const double top =
        platform::Screen::statusBarHeight() > 20 ? kTableTopUnderTallStatusBar : kTableTop;
    // The table is exactly as high as its rows: four nodes give 180. The height is set once and
    // does not follow later changes of the list.
    const double height = kRowHeight * static_cast<double>(currentNodes().size());
    auto table = std::make_shared<platform::TableView>(
        platform::Rect(inset, top, platform::Screen::width() - 2 * inset, height));
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setRowHeight(kRowHeight);
    table->setCornerRadius(factory.cardCornerRadius);
    table->setBorderColor(factory.cardBorderColor);
    table->setBorderWidth(factory.cardBorderWithd);
    table->setClipsToBounds(true);
    table->registerCellClass(kCellIdentifier, [] { return std::make_shared<NodeCell>(); });
    table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(view));
    table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(view));
    view->qv_listTable = table;
    view->addSubview(table);
    return view;
}

// Returns a copy, so a caller's list stays intact if the configuration is replaced meanwhile.
nlohmann::json QV_SelectNode_QVView::currentNodes() {
    const auto& config = ZPServer::sharedServer().config;
    if (!config || !config->nodesInfoList.is_array()) return nlohmann::json::array();
    return config->nodesInfoList;
}

void QV_SelectNode_QVView::setQv_SelectNodeBlock(std::function<void(const nlohmann::json& node)> block) {
    qv_SelectNodeBlock = std::move(block);
}

void QV_SelectNode_QVView::hide() { removeFromSuperview(); }

int QV_SelectNode_QVView::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(currentNodes().size());
}

std::shared_ptr<platform::TableViewCell> QV_SelectNode_QVView::cellForRow(platform::TableView& tableView,
                                                                          const platform::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<NodeCell>();
    const auto nodes = currentNodes();
    // A negative row turns into a huge unsigned number and fails the bounds check below.
    const auto row = static_cast<size_t>(indexPath.row);
    std::string name;
    // A row past the end, or an entry that is no object, still gets a cell, with an empty name.
    if (row < nodes.size() && nodes[row].is_object())
        name = QV_VersionManageTool::textOf(nodes[row].value("nodeName", nlohmann::json()));
    auto label = cell->textLabel();
    label->setText(name);
    label->setTextColor(platform::Color::rgba(0.2, 0.2, 0.2));
    label->setFont(platform::Font::named("PingFangSC-Regular", 14));
    return cell;
}

double QV_SelectNode_QVView::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

void QV_SelectNode_QVView::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // Without a block the tap does nothing and the overlay stays.
    if (!qv_SelectNodeBlock) return;
    const auto nodes = currentNodes();
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= nodes.size()) return;
    const nlohmann::json node = nodes[row];
    // The block may drop the last reference to the overlay.
    auto keepAlive = shared_from_this();
    // Calling a copy keeps the function alive even if the block replaces or clears
    // qv_SelectNodeBlock while it runs.
    auto block = qv_SelectNodeBlock;
    hide();
    block(node);
}
