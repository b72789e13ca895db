#pragma once

#include "QV_DepartObject.h"
#include "TGBaseViewController.h"
#include "TreeView.h"

#include <memory>
#include <vector>

// What the department chooser hands back.
class SelDepartDelegate {
public:
    virtual ~SelDepartDelegate() = default;
    virtual void selNewDepartmentWith(const QV_DepartRef& depart) = 0;
};

// The department chooser: the top-level nodes it is given (a company's
// root department) as a tree expanded all the way, departments only, no
// row collapsing. A tap on a department below a company closes the chooser
// and hands the department to the delegate (queued on the main thread); a
// tap on a company does nothing. Set the fields, then init(), then push.
// The organisation tree opens it to move an employee; the developer's
// `zpchat --open-screen department-chooser` shows it empty.
class QV_ZPSelDepart_QVViewController : public TGBaseViewController,
                                        public platform::TreeViewDataSource,
                                        public platform::TreeViewDelegate {
public:
    static constexpr double kRowHeight = 44;
    static constexpr const char* kCellIdentifier = "QV_Organiz_QVTableViewCell";

    QV_ZPSelDepart_QVViewController();
    ~QV_ZPSelDepart_QVViewController() override;
    void init();

    std::vector<QV_DepartRef> qv_dataArray;
    // The employee's current department; neither marked nor refused.
    QV_DepartRef qv_oldDepart;
    std::weak_ptr<SelDepartDelegate> delegate;
    std::weak_ptr<platform::TreeView> treeView;

    void setQv_dataArray(std::vector<QV_DepartRef> list) { qv_dataArray = std::move(list); }
    void setQv_oldDepart(QV_DepartRef depart) { qv_oldDepart = std::move(depart); }
    void setDelegate(std::weak_ptr<SelDepartDelegate> d) { delegate = std::move(d); }

    void chooesDepartment(const QV_DepartRef& depart);

    void viewDidLoad() override;

    int numberOfChildren(platform::TreeView&, const platform::TreeViewItemRef& item) override;
    platform::TreeViewItemRef child(platform::TreeView&, int index, const platform::TreeViewItemRef& item) override;
    std::shared_ptr<platform::TableViewCell> cellForItem(platform::TreeView& tree,
                                                         const platform::TreeViewItemRef& item) override;
    double heightForItem(platform::TreeView&, const platform::TreeViewItemRef&) override { return kRowHeight; }
    bool shouldExpandItem(platform::TreeView&, const platform::TreeViewItemRef&) override { return false; }
    bool shouldCollapseItem(platform::TreeView&, const platform::TreeViewItemRef&) override { return false; }
    void didSelectItem(platform::TreeView&, const platform::TreeViewItemRef& item) override;

private:
    std::shared_ptr<platform::TreeView> tree_;
};
