#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <memory>
#include <string>
#include <vector>

// The whole of a text too long for its bubble: the standard header with its
// title and back button over a list of the text's pieces, each of at most
// kPieceCodePoints code points (ending after a line break where one lies in
// the piece's second half, else after the last space there, else where a
// character ends), so that no word is split across rows and no row's
// layout costs more than a bounded piece. Create it with std::make_shared,
// set `text`, init(), push. Main thread only.
class ZPLongTextViewController : public TGBaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
public:
    // The most code points of a row.
    static constexpr size_t kPieceCodePoints = 800;

    ZPLongTextViewController();
    ~ZPLongTextViewController() override;

    std::string text;

    void init();
    // The pieces a text is shown in, in order; joined they are the text.
    static std::vector<std::string> pieces(const std::string& text);

    std::vector<std::string> textPieces;
    std::shared_ptr<platform::TableView> tableView;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    double labelWidth() const;
    // Each piece's row height once measured (0 until then).
    std::vector<double> heights_;
};
