// The organisation tree's nodes as the flat department lists build them.

#include "QV_DepartObject.h"

#include "Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// "name: child, child" for every department of the tree, depth first,
// children by kind: departments by name, employees as "@nick".
void treeNodesDescribe(const QV_DepartObject& d, std::vector<std::string>& out) {
    // A missing name becomes "?", so a field that was not read shows up in the comparison instead
    // of stopping the test.
    std::string line = d.departName.value_or("?") + ":";
    // The line is made from children(), but the descent below goes through departes(). A
    // department held in just one of the two lists therefore shows as a difference.
    for (const auto& c : d.children()) {
        if (auto* sub = dynamic_cast<const QV_DepartObject*>(c.get())) line += " " + sub->departName.value_or("?");
        else if (auto* e = dynamic_cast<const QV_EmployeObject*>(c.get())) line += " @" + e->nickName.value_or("?");
    }
    // Added before the descent, so a parent's line precedes those of its children and index 0 is
    // the root. The descent has no guard of its own and ends only because the tree has no loops.
    out.push_back(line);
    for (const auto& sub : d.departes()) treeNodesDescribe(*sub, out);
}

// The root must not be null; it is dereferenced unchecked.
std::vector<std::string> treeNodesOf(const QV_DepartRef& root) {
    std::vector<std::string> out;
    treeNodesDescribe(*root, out);
    return out;
}

// One flat list and the lines treeNodesOf() should give for it. The name appears in the message
// when a case fails.
struct TreeNodesCase {
    const char* name;
    const char* flatList; // the first record is the root
    std::vector<std::string> tree;
};

TEST(TreeNodesTest, BuildsFromTheFlatListInItsOrder) {
    // In the last case "Self" has the id of its own parent, and "Back" would put the root below S.
    // Following either would never end, so S must come out without children.
    const std::vector<TreeNodesCase> cases = {
        {"a chain",
         R"([{"id": "1", "departName": "R"}, {"id": "2", "parentId": "1", "departName": "S"},
             {"id": "3", "parentId": "2", "departName": "T"}])",
         {"R: S", "S: T", "T:"}},
        {"order of the list, not of names or ids",
         R"([{"id": 1, "departName": "R"}, {"id": 9, "parentId": 1, "departName": "Zed"},
             {"id": 4, "parentId": 1, "departName": "Alpha"}])",
         {"R: Zed Alpha", "Zed:", "Alpha:"}},
        {"numeric ids against text parents",
         R"([{"id": 10, "departName": "R", "employees": [{"nickname": "Ann", "userId": 10001}]},
             {"id": "11", "parentId": 10, "departName": "S",
              "employees": [{"nickname": "Bob"}, {"nickname": "Cy"}]}])",
         {"R: S @Ann", "S: @Bob @Cy"}},
        {"a self parent and a loop back to the root are dropped",
         R"([{"id": 1, "departName": "R"}, {"id": 2, "parentId": 1, "departName": "S"},
             {"id": 2, "parentId": 2, "departName": "Self"}, {"id": 1, "parentId": 2, "departName": "Back"}])",
         {"R: S", "S:"}},
    };
    // Both ways of finding a department's children must give the same tree, so every case runs
    // with each.
    for (QV_DepartLookup lookup : {QV_DepartLookup::ParentIndex, QV_DepartLookup::Scan})
        for (const auto& c : cases) {
            Json all = Json::parse(c.flatList);
            // The root's record is passed by itself and is also the first entry of the list in
            // which its descendants are looked up.
            auto root = QV_DepartObject::QV_departmentObjectWith(all[0], &all, lookup);
            EXPECT_EQ(treeNodesOf(root), c.tree) << c.name;
        }
}

TEST(TreeNodesTest, ReadsTheRecordsFieldsAsText) {
    Json all = Json::parse(R"([{"id": 7, "departName": "Acme", "companyId": 3, "createUserId": 10000001, "empNum": "4",
        "employees": [{"id": 71, "userId": 10001, "nickname": "Ann", "role": "3", "position": "Lead",
                       "departmentId": 7, "companyId": 3}]}])");
    auto root = QV_DepartObject::QV_departmentObjectWith(all[0], &all);
    // The record has the number 7 and the node the text "7". The reverse holds for empNum and
    // role, which come as text and are read as numbers.
    EXPECT_EQ(root->departId, "7");
    EXPECT_EQ(root->companyId, "3");
    EXPECT_EQ(root->createUserId, "10000001");
    // A missing parent is no value at all, not an empty text.
    EXPECT_EQ(root->parentId, std::nullopt);
    // The server's count stands until employee nodes are set.
    EXPECT_EQ(root->empNum, 4);
    // One employee against a count of 4: reading the records does not correct the server's number.
    ASSERT_EQ(root->employees().size(), 1u);
    const auto& ann = *root->employees()[0];
    EXPECT_EQ(ann.userId, "10001");
    EXPECT_EQ(ann.employeeId, "71");
    EXPECT_EQ(ann.departmentId, "7");
    EXPECT_EQ(ann.role, 3);
    EXPECT_EQ(ann.position, "Lead");

    // Without "employees", or with an empty list: empty, the count as it came.
    for (const char* record : {R"({"id": 1, "empNum": 5})", R"({"id": 1, "empNum": 5, "employees": []})"}) {
        Json r = Json::parse(record);
        // The list holds nothing but the record itself, so there is no sub-department and children
        // could come from employees alone.
        Json list = Json::array({r});
        auto d = QV_DepartObject::QV_departmentObjectWith(r, &list);
        EXPECT_TRUE(d->employees().empty());
        EXPECT_TRUE(d->children().empty());
        EXPECT_EQ(d->empNum, 5);
    }
    // Without a flat list: no sub-departments and no children, even with
    // employees.
    Json single = Json::parse(R"({"id": 1, "employees": [{"nickname": "Ann"}]})");
    // The employees are read into their own list, but children() is filled only when there is a
    // flat list to build from.
    auto lone = QV_DepartObject::QV_departmentObjectWith(single, nullptr);
    EXPECT_TRUE(lone->departes().empty());
    EXPECT_TRUE(lone->children().empty());
    EXPECT_EQ(lone->employees().size(), 1u);
}

TEST(TreeNodesTest, AddAndRemoveKeepTheListsAndTheCount) {
    Json all = Json::parse(R"([{"id": 1, "departName": "R", "employees": [{"nickname": "Old"}]},
        {"id": 2, "parentId": 1, "departName": "S1"}, {"id": 3, "parentId": 1, "departName": "S2"}])");
    auto root = QV_DepartObject::QV_departmentObjectWith(all[0], &all);
    auto added = QV_EmployeObject::employWithDict(Json::parse(R"({"nickname": "New"})"));
    root->QV_addChild(added);
    // A new employee goes to the front of the employees, yet still behind the departments.
    EXPECT_EQ(treeNodesOf(root)[0], "R: S1 S2 @New @Old");
    // The record brought no count; 2 is the length of the employee list, Old and New.
    EXPECT_EQ(root->empNum, 2);

    // Built without a list, so S0 arrives as a single node with no children.
    auto sub = QV_DepartObject::QV_departmentObjectWith(Json::parse(R"({"id": 4, "departName": "S0"})"), nullptr);
    root->QV_addChild(sub);
    // A new department goes to the front of everything, and the employees keep their order.
    EXPECT_EQ(treeNodesOf(root)[0], "R: S0 S1 S2 @New @Old");
    root->QV_addChild(std::make_shared<platform::TreeViewItem>()); // no node of the tree
    // Three departments and two employees; the plain item was ignored.
    EXPECT_EQ(root->children().size(), 5u);

    // One removal of each kind. With New gone, index 0 of the employees is Old, so the last call
    // empties the list.
    root->QV_removeChild(sub);
    root->QV_removeChild(added);
    root->QV_removeChild(root->employees()[0]);
    EXPECT_TRUE(root->employees().empty());
    EXPECT_EQ(root->empNum, 0);
    // Equal lengths first, because the loop below indexes both lists by the same number.
    ASSERT_EQ(root->children().size(), root->departes().size());
    // Compares the nodes themselves: with no employees left, children() has to hold the very same
    // departments in the same order.
    for (size_t i = 0; i < root->departes().size(); ++i) EXPECT_EQ(root->children()[i], root->departes()[i]);

    // Nodes set as a list rebuild the children and the count; an empty
    // list of records or nodes leaves them.
    root->setEmployees(std::vector<QV_EmployeRef>{added});
    EXPECT_EQ(treeNodesOf(root)[0], "R: S1 S2 @New");
    EXPECT_EQ(root->empNum, 1);
    // An empty list does not clear: S1, S2 and New stay, and the count remains 1. To empty a
    // department, remove its employees one by one.
    root->setEmployees(std::vector<QV_EmployeRef>{});
    EXPECT_EQ(root->children().size(), 3u);
    EXPECT_EQ(root->empNum, 1);
    root->setChildren({std::make_shared<platform::TreeViewItem>()}); // ignored
    EXPECT_EQ(root->children().size(), 3u);
}

TEST(TreeNodesTest, ALoopIsRefusedWithALogLine) {
    // The capture is shared beyond this test, so it is cleared before use, or older lines could
    // satisfy the check, and switched off at the end.
    platform::setLogCapture(true);
    platform::clearCapturedLog();
    // Two records naming each other below a root.
    Json all = Json::parse(R"([{"id": "r", "departName": "R"}, {"id": "a", "parentId": "r", "departName": "A"},
        {"id": "b", "parentId": "a", "departName": "B"}, {"id": "a", "parentId": "b", "departName": "A again"}])");
    // Going down from r reaches a, then b, and below b the id a again. That second a is already on
    // the path from the root, so it is dropped and B ends the branch.
    auto root = QV_DepartObject::QV_departmentObjectWith(all[0], &all);
    EXPECT_EQ(treeNodesOf(root), (std::vector<std::string>{"R: A", "A: B", "B:"}));
    // The log line names the id of the refused department, which lets the bad record be found.
    EXPECT_NE(platform::capturedLog().find("organisation tree: department a"), std::string::npos);
    platform::setLogCapture(false);
}

TEST(TreeNodesTest, TheGenericNodeTakesRecordsOrNodes) {
    auto node = QV_Organiz_QVObject::QV_organizObjectWithDict(Json::parse(R"({"nickname": "Ann", "userId": 10001})"));
    // The nickname is taken as the node's name.
    EXPECT_EQ(node->nodeName, "Ann");
    EXPECT_EQ(node->userId, 10001); // as it came, not as text
    // Given records, the node makes its own children from them, in their order.
    node->setChildren(Json::parse(R"([{"nickname": "B"}, {"nickname": "C"}])"));
    ASSERT_EQ(node->children().size(), 2u);
    auto first = std::make_shared<QV_Organiz_QVObject>();
    node->QV_addChild(first);
    // As with departments, a new child goes to the front.
    EXPECT_EQ(node->children()[0], first);
    node->QV_removeChild(first);
    // Removing it brings B back to the front; the children made from records were left alone.
    EXPECT_EQ(node->children()[0]->nodeName, "B");
}

} // namespace
