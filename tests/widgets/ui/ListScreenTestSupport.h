#pragma once

// Shared by the list screen tests: a list screen of numbered rows that
// records the pages it was asked to load and, when told to, pages
// automatically and carries a button in every row.

#include "Button.h"
#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RowsListScreen : public QV_ZPTableViewController {
public:
    // Rows shown; the page asked for by each load, in order.
    int rows = 0;
    std::vector<int32_t> loads;
    // cellForRow asks for automatic paging.
    bool autoScroll = false;
    // Every row carries a button; its taps are counted.
    bool rowButtons = false;
    int buttonTaps = 0;
    int selections = 0;
    std::vector<std::shared_ptr<platform::Button>> buttons;

    // Made with isFrom, laid out with a back button and no footer.
    static std::shared_ptr<RowsListScreen> make(int32_t from, int rowCount = 0) {
        auto screen = std::make_shared<RowsListScreen>();
        screen->isFrom = from;
        screen->rows = rowCount;
        screen->qv_isGotoBack = true;
        screen->qv_heightFooter = 0;
        screen->setTitle("好友");
        screen->QV_createHeadAndFoot();
        return screen;
    }

    void QV_getServerData() override { loads.push_back(_page); }

    int numberOfRows(platform::TableView&, int) override { return rows; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override {
        auto cell = std::make_shared<platform::TableViewCell>();
        cell->textLabel()->setText("行 " + std::to_string(indexPath.row));
        if (rowButtons) {
            auto button = std::make_shared<platform::Button>(platform::Rect(table.bounds().width() - 100, 6, 80, 32));
            button->setTitle("关注");
            button->setBackgroundColor(platform::Color::fromRgb(0x2F7BF5));
            button->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { ++buttonTaps; });
            cell->contentView()->addSubview(button);
            buttons.push_back(button);
        }
        if (autoScroll) QV_doAutoScroll(indexPath);
        return cell;
    }
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override {
        QV_ZPTableViewController::didSelectRow(table, indexPath);
        ++selections;
    }
};
