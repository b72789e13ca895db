// The organisation tree: building the department nodes from a company's
// flat list of department records, and the tree view over them, each beside
// a reference:
//
//   Build   a company of 10, 100, 1,000 and 5,000 departments (each with
//           up to 50 employees, parents spread over the departments before
//           it) built with the index of the records by parent, made once
//           per build (QV_DepartLookup::ParentIndex) / with a scan of the
//           whole list for every department (QV_DepartLookup::Scan).
//   Chain   the same for a chain 500 departments deep.
//   Expand  the 5,000-department tree expanded with all its descendants
//           from collapsed (the rows spliced in) / the same tree, already
//           expanded, reloaded (every child asked for and the rows built
//           again).
//   Edit    100 departments inserted under the root of the expanded tree
//           and deleted again, each one spliced in and out / each change
//           followed by a reload of the whole tree.
//
// Before timing, each pair checks once that both sides give the same tree
// (or rows) and stops with a message when they do not. Each benchmark runs
// 10 interleaved repetitions by default; at the end the program prints
// each measured time over its reference.

#include "BenchRatios.h"
#include "QV_DepartObject.h"
#include "TreeView.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {10, 100, 1000, 5000};
constexpr int kChainDepth = 500;
constexpr int kLargest = 5000;
constexpr int kEdits = 100;

[[noreturn]] void orgTreeFail(const std::string& what) {
    std::fprintf(stderr, "org_tree: %s\n", what.c_str());
    std::exit(1);
}

// Department 1 is the root; department i > 1 hangs under one of the
// departments before it (under i - 1 in a chain). Employees: i % 51.
nlohmann::json orgTreeFlatList(int departments, bool chain) {
    nlohmann::json all = nlohmann::json::array();
    for (int i = 1; i <= departments; ++i) {
        nlohmann::json d = {{"id", i}, {"departName", "D" + std::to_string(i)}, {"companyId", 7},
                            {"createUserId", 10001}};
        if (i > 1) d["parentId"] = chain ? i - 1 : (i * 7919) % (i - 1) + 1;
        nlohmann::json employees = nlohmann::json::array();
        for (int e = 0; e < i % 51; ++e)
            employees.push_back({{"id", i * 100 + e}, {"userId", 20000 + e}, {"nickname", "E" + std::to_string(e)},
                                 {"departmentId", i}});
        d["employees"] = std::move(employees);
        all.push_back(std::move(d));
    }
    return all;
}

const nlohmann::json& orgTreeList(int departments, bool chain) {
    static std::vector<std::pair<std::pair<int, bool>, nlohmann::json>> made;
    for (const auto& [key, list] : made)
        if (key == std::make_pair(departments, chain)) return list;
    made.emplace_back(std::make_pair(departments, chain), orgTreeFlatList(departments, chain));
    return made.back().second;
}

// The tree as text: each department's id, its sub-departments' and its
// employees' counts, depth first.
void orgTreeDescribe(const QV_DepartObject& d, std::string& out) {
    out += *d.departId + "(" + std::to_string(d.departes().size()) + "," + std::to_string(d.employees().size()) +
           "," + std::to_string(d.children().size()) + ")";
    for (const auto& sub : d.departes()) orgTreeDescribe(*sub, out);
}

QV_DepartRef orgTreeBuild(const nlohmann::json& all, QV_DepartLookup lookup) {
    return QV_DepartObject::QV_departmentObjectWith(all[0], &all, lookup);
}

void orgTreeCheckBuild(int departments, bool chain) {
    const auto& all = orgTreeList(departments, chain);
    std::string a, b;
    orgTreeDescribe(*orgTreeBuild(all, QV_DepartLookup::ParentIndex), a);
    orgTreeDescribe(*orgTreeBuild(all, QV_DepartLookup::Scan), b);
    if (a != b) orgTreeFail("the index and the scan build different trees of " + std::to_string(departments));
}

template <QV_DepartLookup lookup, bool chain>
void orgTreeBuildBench(benchmark::State& state) {
    const int n = chain ? kChainDepth : static_cast<int>(state.range(0));
    static bool checked[2][kLargest + 1] = {};
    if (!checked[chain][n]) {
        orgTreeCheckBuild(n, chain);
        checked[chain][n] = true;
    }
    const auto& all = orgTreeList(n, chain);
    for (auto _ : state) benchmark::DoNotOptimize(orgTreeBuild(all, lookup));
}

// The departments of the nodes as the tree's items (no employees).
class OrgTreeSource : public platform::TreeViewDataSource {
public:
    QV_DepartRef root;
    int numberOfChildren(platform::TreeView&, const platform::TreeViewItemRef& item) override {
        if (!item) return 1;
        return static_cast<int>(std::static_pointer_cast<QV_DepartObject>(item)->departes().size());
    }
    platform::TreeViewItemRef child(platform::TreeView&, int index, const platform::TreeViewItemRef& item) override {
        if (!item) return root;
        return std::static_pointer_cast<QV_DepartObject>(item)->departes()[static_cast<size_t>(index)];
    }
    std::shared_ptr<platform::TableViewCell> cellForItem(platform::TreeView&, const platform::TreeViewItemRef&) override {
        return nullptr;
    }
};

struct OrgTreeWorld {
    std::shared_ptr<OrgTreeSource> source = std::make_shared<OrgTreeSource>();
    std::shared_ptr<platform::TreeView> tree = std::make_shared<platform::TreeView>(platform::Rect{0, 0, 375, 600});
    OrgTreeWorld() {
        source->root = orgTreeBuild(orgTreeList(kLargest, false), QV_DepartLookup::ParentIndex);
        tree->setDataSource(source);
        tree->reloadData();
    }
};

std::vector<platform::TreeViewItemRef> orgTreeRows(platform::TreeView& tree) {
    std::vector<platform::TreeViewItemRef> rows;
    for (int i = 0; i < tree.numberOfRows(); ++i) rows.push_back(tree.itemForRow(i));
    return rows;
}

void orgTreeExpandSplice(benchmark::State& state) {
    OrgTreeWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        world.tree->reloadData();
        world.tree->collapseItem(world.source->root);
        state.ResumeTiming();
        world.tree->expandItem(world.source->root, true);
    }
    if (world.tree->numberOfRows() != kLargest) orgTreeFail("expand-all shows the wrong number of rows");
}

void orgTreeExpandReload(benchmark::State& state) {
    OrgTreeWorld world;
    world.tree->expandItem(world.source->root, true);
    const auto expected = orgTreeRows(*world.tree);
    for (auto _ : state) world.tree->reloadData();
    if (orgTreeRows(*world.tree) != expected) orgTreeFail("a reload changes the expanded rows");
}

// Inserts kEdits departments at the front of the root's list and deletes
// them again, telling the tree after each change.
template <bool splice>
void orgTreeEdit(benchmark::State& state) {
    OrgTreeWorld world;
    world.tree->expandItem(world.source->root, true);
    const auto expected = orgTreeRows(*world.tree);
    auto& root = *world.source->root;
    std::vector<QV_DepartRef> added;
    for (int i = 0; i < kEdits; ++i)
        added.push_back(QV_DepartObject::QV_departmentObjectWith({{"id", 900000 + i}, {"parentId", 1}}, nullptr));
    const auto anim = platform::TreeViewRowAnimation::Left;
    for (auto _ : state) {
        for (const auto& d : added) {
            root.QV_addChild(d);
            if (splice) world.tree->insertItems({0}, world.source->root, anim);
            else world.tree->reloadData();
        }
        if (world.tree->numberOfRows() != kLargest + kEdits) orgTreeFail("an insertion lost a row");
        for (const auto& d : added) {
            root.QV_removeChild(d);
            if (splice) world.tree->deleteItems({0}, world.source->root, anim);
            else world.tree->reloadData();
        }
    }
    if (orgTreeRows(*world.tree) != expected) orgTreeFail("inserting and deleting again changes the rows");
}

} // namespace

int main(int argc, char** argv) {
    for (auto* b : {benchmark::RegisterBenchmark("Build/index", orgTreeBuildBench<QV_DepartLookup::ParentIndex, false>),
                    benchmark::RegisterBenchmark("Build/scan", orgTreeBuildBench<QV_DepartLookup::Scan, false>)}) {
        for (const int n : kSizes) b->Arg(n);
        b->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    }
    for (auto* b : {benchmark::RegisterBenchmark("Chain/index", orgTreeBuildBench<QV_DepartLookup::ParentIndex, true>),
                    benchmark::RegisterBenchmark("Chain/scan", orgTreeBuildBench<QV_DepartLookup::Scan, true>),
                    benchmark::RegisterBenchmark("Expand/splice", orgTreeExpandSplice),
                    benchmark::RegisterBenchmark("Expand/reload", orgTreeExpandReload),
                    benchmark::RegisterBenchmark("Edit/splice", orgTreeEdit<true>),
                    benchmark::RegisterBenchmark("Edit/reload", orgTreeEdit<false>)})
        b->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    std::vector<bench::Ratio> ratios;
    for (const int n : kSizes)
        ratios.push_back({"Build " + std::to_string(n), "Build/index/" + std::to_string(n),
                          "Build/scan/" + std::to_string(n)});
    ratios.push_back({"Chain 500", "Chain/index", "Chain/scan"});
    ratios.push_back({"Expand-all 5000", "Expand/splice", "Expand/reload"});
    ratios.push_back({"100 inserts and deletes", "Edit/splice", "Edit/reload"});
    bench::RatioReporter reporter("index or splice / scan or reload", "", std::move(ratios));
    return bench::runRepeated(argc, argv, reporter);
}
